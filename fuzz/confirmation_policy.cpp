// Fuzz target: reading which confirmations count per award from arbitrary
// bytes, then writing the result and reading it back unchanged.

#include "awards/confirmationpolicy.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> problems;
    vellum::ConfirmationPolicy policy = vellum::ParseConfirmationPolicy(text, &problems);
    std::vector<std::string> again;
    if (!(vellum::ParseConfirmationPolicy(vellum::FormatConfirmationPolicy(policy), &again) == policy) ||
        !again.empty())
        __builtin_trap(); // what is written reads back the same, without complaint
    for (int kind = 0; kind < vellum::AwardKindCount; ++kind) {
        auto award = static_cast<vellum::AwardKind>(kind);
        if ((policy.Accepted(award) & ~policy.Wanted()) != 0 || policy.Accepted(award) == 0)
            __builtin_trap(); // every award accepts something, and readers look at it
    }
    return 0;
}
