#include "qsochecks.h"

#include "country/iota.h"
#include "logstore/daytime.h"
#include "logstore/qsoextra.h"
#include "logstore/qsotables.h"
#include "logstore/report.h"
#include "logstore/trim.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace vellum {

bool MaritimeOrAirborne(std::string_view call)
{
    return call.ends_with("/MM") || call.ends_with("/AM");
}

bool ValidCallsign(std::string_view call)
{
    if (call.size() < 3 || call.front() == '/' || call.back() == '/')
        return false;
    bool letter = false;
    char previous = 0;
    for (char c : call) {
        bool isLetter = (c >= 'A' && c <= 'Z') || c == '?';
        bool isDigit = c >= '0' && c <= '9';
        if (!isLetter && !isDigit && c != '/')
            return false;
        if (c == '/' && previous == '/')
            return false;
        letter = letter || isLetter;
        previous = c;
    }
    return letter;
}

CheckedReports CheckReports(std::string_view sent, std::string_view received, int mode)
{
    CheckedReports result;
    auto s = EncodeRst(sent);
    auto r = EncodeRst(received);
    if (!s || !r) {
        result.problem = ReportProblem::BadValue;
        result.receivedAtFault = s.has_value();
        return result;
    }
    result.sent = *s;
    result.received = *r;
    if (*s != 0 && !ReportInRange(*s, mode)) {
        result.problem = ReportProblem::BadCombination;
    } else if (*r != 0 && !ReportInRange(*r, mode)) {
        result.problem = ReportProblem::BadCombination;
        result.receivedAtFault = true;
    }
    return result;
}

const char *ReportProblemText(ReportProblem problem)
{
    switch (problem) {
    case ReportProblem::BadValue: return BadRstText;
    case ReportProblem::BadCombination: return BadCombinationText;
    default: return "";
    }
}

std::optional<int> ParseWholeNumber(std::string_view text)
{
    text = Trim(text);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> TypedFrequencyHz(std::string_view typed)
{
    std::optional<std::uint64_t> kHzReading = ParseFrequencyKHz(typed);
    if (!kHzReading || typed.find_first_of(".,") == std::string_view::npos)
        return kHzReading;
    auto inBand = [](std::uint64_t hz) { return BandOfFreq(static_cast<std::int64_t>(hz / 1000)) != 0; };
    std::optional<std::uint64_t> mHzReading = ParseFrequencyMHz(typed);
    return !inBand(*kHzReading) && mHzReading && inBand(*mHzReading) ? mHzReading : kHzReading;
}

std::string NoBandText(std::string_view typed)
{
    return "The frequency " + std::string(Trim(typed)) +
           " kHz lies in no amateur band: type it in kHz (14025) or MHz (14.025)";
}

std::optional<std::int32_t> ParseTimeText(std::string_view text)
{
    text = Trim(text);
    // Paper logs write the time as four digits ("2105"), with seconds six.
    if (text.find(':') == std::string_view::npos) {
        bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || (text.size() != 4 && text.size() != 6))
            return std::nullopt;
        auto two = [text](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
        return TimeOfDay(two(0), two(2), text.size() == 6 ? two(4) : 0);
    }
    std::vector<std::optional<int>> parts;
    for (std::size_t start = 0;;) {
        std::size_t colon = text.find(':', start);
        parts.push_back(ParseWholeNumber(text.substr(start, colon == std::string_view::npos ? colon : colon - start)));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3 || !std::all_of(parts.begin(), parts.end(), [](auto &p) { return p.has_value(); }))
        return std::nullopt;
    return TimeOfDay(*parts[0], *parts[1], parts.size() == 3 ? *parts[2] : 0);
}

std::string IotaKey(std::string_view typed)
{
    if (std::string stored = NormalizeTypedIota(Trim(typed)); IsIotaReference(stored))
        return stored;
    std::string key;
    for (char c : Trim(typed))
        if (c != '-')
            key += c;
    return key;
}

std::string ShownTypedIota(std::string_view typed)
{
    std::string stored = NormalizeTypedIota(Trim(typed));
    return IsIotaReference(stored) ? ShownIota(stored) : std::string(Trim(typed));
}

} // namespace vellum
