#include "config/systemlocale.h"

#include "logstore/daytime.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vellum {

namespace {

// Territories whose dates are written month first (ISO 3166 codes).
constexpr std::array<std::string_view, 12> MonthFirst = {"US", "PR", "GU", "AS", "VI", "UM",
                                                         "MP", "PH", "FM", "MH", "PW", "BZ"};
// Territories whose dates are written year first.
constexpr std::array<std::string_view, 12> YearFirst = {"CN", "JP", "KR", "KP", "TW", "HU",
                                                        "LT", "SE", "MN", "IR", "BT", "CA"};
// Territories that write day-first dates with dots (dd.mm.yyyy).
constexpr std::array<std::string_view, 36> DottedDays = {
    "DE", "AT", "CH", "LI", "RU", "UA", "BY", "KZ", "KG", "UZ", "TJ", "TM", "AZ", "AM", "GE", "MD", "PL", "CZ",
    "SK", "FI", "NO", "DK", "IS", "EE", "LV", "TR", "RO", "BG", "HR", "SI", "RS", "BA", "ME", "MK", "AL", "FO"};
// Territories that measure distances in miles.
constexpr std::array<std::string_view, 9> Miles = {"US", "PR", "GU", "AS", "VI", "UM", "MP", "LR", "MM"};

bool listed(auto const &list, std::string_view territory)
{
    return std::find(list.begin(), list.end(), territory) != list.end();
}

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

/// What a locale category resolves to: LC_ALL, then the category, then LANG.
std::string categoryLocale(const char *category)
{
    for (const char *name : {"LC_ALL", category, "LANG"}) {
        std::string value = variable(name);
        if (!value.empty())
            return value;
    }
    return {};
}

} // namespace

std::string LocaleTerritory(std::string_view localeName)
{
    const std::size_t end = localeName.find_first_of(".@");
    const std::string_view name = localeName.substr(0, end);
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos)
        return {};
    std::string territory(name.substr(underscore + 1));
    for (char &c : territory)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return territory;
}

LocaleFormats LocaleFormatsOf(const LocaleNames &names)
{
    LocaleFormats formats; // without a territory: the built-in forms
    if (const std::string dates = LocaleTerritory(names.time); !dates.empty())
    {
        formats.dateFormat = listed(MonthFirst, dates) ? 1 : listed(YearFirst, dates) ? 3 : 2;
        formats.daySeparator = listed(DottedDays, dates) ? '.' : '/';
    }
    if (const std::string units = LocaleTerritory(names.measurement); !units.empty())
        formats.unitFormat = listed(Miles, units) ? 1 : 2;
    return formats;
}

std::string HomeTerritory(const LocaleNames &names)
{
    std::string territory = LocaleTerritory(names.measurement);
    return territory.empty() ? LocaleTerritory(names.time) : territory;
}

void UseLocaleDateSeparator() { SetDayFirstSeparator(LocaleFormatsOf(EnvironmentLocaleNames()).daySeparator); }

LocaleNames EnvironmentLocaleNames() { return {categoryLocale("LC_TIME"), categoryLocale("LC_MEASUREMENT")}; }

} // namespace vellum
