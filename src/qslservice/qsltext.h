#pragma once
// Small text helpers the QSL service readers share.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace vellum {

/// The text with A..Z made a..z (for matching words in a service's or tqsl's messages).
inline std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace vellum
