#pragma once
// The settings a new configuration starts with on this system.

#include "config/configrecord.h"
#include "config/systemlocale.h"

#include <cstdint>
#include <string_view>

namespace vellum {

/// fontconfig's names for the desktop's proportional and fixed-width fonts; they
/// exist on every desktop and fit the record's font names.
inline constexpr std::string_view DesktopTextFont = "Sans Serif";
inline constexpr std::string_view DesktopFixedFont = "Monospace";

/// The configuration of a new installation: the built-in image (BuiltInConfig)
/// with what fits this system instead of another platform's names: the date form
/// and distance unit of formats; the screen defaults for pixelsPerInch with the
/// desktop's fonts (fixed text in DesktopFixedFont); the report and label fonts
/// likewise; the program directory's EXTDATA folder as the address data path; no
/// rotator program reached by window name (the rotator daemon on this machine);
/// DXCC counting 30, 17 and 12 m for its mixed and mode standings.
TConfigRecord NewConfig(const LocaleFormats &formats, std::int32_t pixelsPerInch);

/// NewConfig with the formats of the environment's locale (EnvironmentLocaleNames).
TConfigRecord NewConfig(std::int32_t pixelsPerInch);

} // namespace vellum
