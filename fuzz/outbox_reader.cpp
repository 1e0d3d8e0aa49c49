// Fuzz target: reading an online logbook's outbox file from arbitrary bytes,
// then writing back the lines of every entry it gave and reading those again.

#include "online/outboxfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vellum::OutboxContents contents =
        vellum::ReadOutboxText(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!contents.isOutbox)
        return 0;
    std::string text = vellum::OutboxHeaderLine(vellum::OnlineService::ClubLog, contents.sentDropped, contents.nextId);
    for (const auto &[id, entry] : contents.entries)
        text += vellum::OutboxEntryLines(entry);
    vellum::OutboxContents again = vellum::ReadOutboxText(text);
    // What was read is written whole: it reads back clean and complete.
    if (!again.Clean() || again.entries.size() != contents.entries.size())
        std::abort();
    return 0;
}
