#include "rigkeyer.h"

#include "logstore/trim.h"

#include <algorithm>
#include <charconv>

namespace vellum {

namespace {

/// A line longer than this is no answer of the daemon: it is cut.
constexpr std::size_t MaxAnswerLine = 256;

} // namespace

std::string RigMorseText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f && c != '<' && c != '>')
            out += c;
    }
    return std::string(Trim(out)).empty() ? std::string() : out;
}

std::string RigSendMorseCommand(std::string_view keyedText) { return "\\send_morse " + std::string(keyedText) + "\n"; }
std::string RigStopMorseCommand() { return "\\stop_morse\n"; }
std::string RigWaitMorseCommand() { return "\\wait_morse\n"; }
std::string RigKeyerSpeedCommand(int wpm) { return "L KEYSPD " + std::to_string(std::clamp(wpm, 5, 60)) + "\n"; }
std::string RigKeyerSpeedQuery() { return "l KEYSPD\n"; }

std::optional<int> RigReportCode(std::string_view line)
{
    line = Trim(line);
    if (!line.starts_with("RPRT "))
        return std::nullopt;
    std::string_view digits = line.substr(5);
    int code = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return code;
}

bool RigFunctionMissing(int code) { return code == -11 || code == -4; }

std::string RigKeyerProblem(std::string_view what, int code)
{
    const std::string report = "(RPRT " + std::to_string(code) + ")";
    if (RigFunctionMissing(code))
        return "The radio's keyer: " + std::string(what) + " is not available on this radio " + report;
    return "The radio's keyer: the rig daemon refused " + std::string(what) + " " + report;
}

std::chrono::milliseconds RigMorseDuration(std::size_t characters, int wpm)
{
    const long long unitMs = 1200 / std::clamp(wpm, 5, 60);
    return std::chrono::milliseconds(static_cast<long long>(characters) * 10 * unitMs);
}

std::vector<std::string> RigAnswerLines::Add(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (char c : bytes) {
        if (c == '\n') {
            lines.emplace_back(TrimRight(m_pending));
            m_pending.clear();
        } else if (m_pending.size() < MaxAnswerLine) {
            m_pending += c;
        }
    }
    return lines;
}

} // namespace vellum
