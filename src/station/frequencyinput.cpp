#include "frequencyinput.h"

#include "logstore/qsotables.h"
#include "logstore/trim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vellum {

namespace {

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// "7,030" or "1,296,100": one to three digits, then groups of three, each after a comma.
bool groupedThousands(std::string_view whole)
{
    std::size_t comma = whole.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma > 3 || !allDigits(whole.substr(0, comma)))
        return false;
    for (std::string_view rest = whole.substr(comma); !rest.empty(); rest.remove_prefix(4))
        if (rest.size() < 4 || rest[0] != ',' || !allDigits(rest.substr(1, 3)))
            return false;
    return true;
}

/// The text with a point as the decimal mark and no separators; empty when it is no number.
std::string plainNumber(std::string_view text)
{
    std::size_t point = text.find('.');
    std::string whole(text.substr(0, point));
    std::string fraction = point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
    if (groupedThousands(whole)) {
        std::erase(whole, ',');
    } else if (std::size_t comma = whole.find(','); comma != std::string::npos && point == std::string_view::npos) {
        fraction = whole.substr(comma + 1); // a decimal comma
        whole.erase(comma);
        if (fraction.empty())
            return {};
    }
    if (!allDigits(whole) || (!fraction.empty() && !allDigits(fraction)))
        return {};
    return fraction.empty() ? whole : whole + "." + fraction;
}

} // namespace

std::optional<double> ParseTypedKiloHertz(std::string_view text)
{
    std::string number = plainNumber(Trim(text));
    if (number.empty())
        return std::nullopt;
    double kHz = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(kHz) || kHz > 1e9 || BandOfFreq(std::llround(kHz)) == 0)
        return std::nullopt;
    return kHz;
}

} // namespace vellum
