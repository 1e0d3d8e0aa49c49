#pragma once
// The date form and distance unit a new configuration starts with, taken from the
// user's locale settings (LC_ALL, LC_TIME, LC_MEASUREMENT, LANG), the way the C
// library picks a locale category: LC_ALL wins, then the category's own variable,
// then LANG.

#include <cstdint>
#include <string>
#include <string_view>

namespace vellum {

/// The two Personal settings a locale decides, as wheel indexes of the record.
struct LocaleFormats {
    std::uint8_t dateFormat = 1; ///< 1 mm/dd/yyyy, 2 dd/mm/yyyy, 3 yyyy-mm-dd
    std::uint8_t unitFormat = 1; ///< 1 miles, 2 kilometres
    char daySeparator = '/';     ///< of day-first dates: '/' or '.' (dd.mm.yyyy)
    friend bool operator==(const LocaleFormats &, const LocaleFormats &) = default;
};

/// The locale names that decide dates and measurements.
struct LocaleNames {
    std::string time;        ///< what LC_TIME resolves to
    std::string measurement; ///< what LC_MEASUREMENT resolves to
};

/// The territory of a locale name ("de_DE.UTF-8@euro" gives "DE"); empty for
/// "C", "POSIX", an empty name or a name without territory.
std::string LocaleTerritory(std::string_view localeName);

/// The date form and unit of the named locales: month first in the United States
/// and the territories that write dates that way, year first where the ISO order
/// is the custom, day first elsewhere; miles only where distances are measured in
/// miles (the United States, Liberia, Myanmar), kilometres elsewhere. A locale
/// without territory ("C", "POSIX", none at all) names no custom: the built-in
/// image's mm/dd/yyyy and miles stay, as scripts and batch jobs expect them.
LocaleFormats LocaleFormatsOf(const LocaleNames &names);

/// The territory where the user lives, as the locales tell it: that of the
/// measurement locale, else that of the time locale; empty when neither names one.
std::string HomeTerritory(const LocaleNames &names);

/// Day-first dates written with the separator of the environment's locale
/// (dd.mm.yyyy in Germany, Russia, Poland, ...; dd/mm/yyyy elsewhere). Called once at
/// start-up by the program and by the command line alike.
void UseLocaleDateSeparator();

/// The locale names of the process environment (LC_ALL, then LC_TIME or
/// LC_MEASUREMENT, then LANG; unset and empty variables are skipped).
LocaleNames EnvironmentLocaleNames();

} // namespace vellum
