#include "report.h"

#include "qsotables.h"

namespace vellum {

namespace {

/// The number of 1 to maxDigits decimal digits; nothing for any other text.
std::optional<int> digitsValue(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

/// "-12", "+05", "+0": a sign and one or two digits.
std::optional<std::uint16_t> encodeDb(std::string_view text)
{
    std::optional<int> dB = digitsValue(text.substr(1), 2);
    if (!dB)
        return std::nullopt;
    return static_cast<std::uint16_t>(DbReportZero + (text.front() == '-' ? -*dB : *dB));
}

} // namespace

std::optional<std::uint16_t> EncodeRst(std::string_view text)
{
    if (text.empty())
        return 0;
    if (text.front() == '+' || text.front() == '-')
        return encodeDb(text);
    if (text.size() == 1)
        return text == "0" ? std::optional<std::uint16_t>(0) : std::nullopt;
    bool aurora = false;
    if (text.back() == 'A' || text.back() == 'a') {
        aurora = true;
        text.remove_suffix(1);
    }
    std::optional<int> value = digitsValue(text, 3);
    if (!value)
        return std::nullopt;
    return static_cast<std::uint16_t>(aurora ? *value + 1000 : *value);
}

std::optional<std::uint16_t> RecordedReport(std::string_view text)
{
    if (text.size() == 3 && (text.substr(1) == "NN" || text.substr(1) == "nn") && text[0] == '5')
        return 599;
    if (std::optional<std::uint16_t> report = EncodeRst(text))
        return report;
    if (text.size() < 3)
        return std::nullopt;
    char letter = text.back();
    bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    std::optional<int> digits = isLetter ? digitsValue(text.substr(0, text.size() - 1), 3) : std::nullopt;
    if (!digits || *digits < 11)
        return std::nullopt;
    return static_cast<std::uint16_t>(*digits);
}

std::string DecodeRst(std::uint16_t value)
{
    if (value == 0 || value == DbReportGiven)
        return {}; // the empty report, and a dB report without a figure
    if (IsDbReport(value)) {
        int dB = DbOfReport(value);
        std::string digits = std::to_string(dB < 0 ? -dB : dB);
        return (dB < 0 ? "-" : "+") + std::string(digits.size() < 2 ? "0" : "") + digits;
    }
    if (value >= 1000)
        return std::to_string(value % 1000) + static_cast<char>(value / 1000 + 64);
    return std::to_string(value);
}

bool ReportInRange(std::uint16_t value, int mode)
{
    const ModeInfo &info = ModeInfoOf(mode);
    if (info.dbReport || IsDbReport(value))
        return info.dbReport && IsDbReport(value) &&
               (value == DbReportGiven || (DbOfReport(value) >= -DbReportLimit && DbOfReport(value) <= DbReportLimit));
    // An aurora report "57A" (RS 57, tone A) counts as 579 in a mode of three-digit
    // reports and as 57 in one of two; "579A" is 579.
    unsigned digits = value >= 1000 ? value % 1000u : value;
    unsigned v = value >= 1000 && digits < 100 && info.threeDigitReport ? digits * 10 + 9 : digits;
    return info.threeDigitReport ? (v >= 111 && v <= 599) : (v >= 11 && v <= 59);
}

std::uint16_t KeptReport(std::uint16_t before, std::uint16_t typed, int mode)
{
    return typed == 0 && before == DbReportGiven && ModeInfoOf(mode).dbReport ? DbReportGiven : typed;
}

} // namespace vellum
