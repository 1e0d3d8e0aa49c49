#pragma once
// The settings a new configuration starts with on this system.

#include "config/configrecord.h"
#include "config/configrules.h"
#include "config/systemlocale.h"

#include <cstdint>
#include <string_view>

namespace vellum {

/// The configuration of a new installation: the built-in image (BuiltInConfig)
/// with what fits this system instead of another platform's names: the date form
/// and distance unit of formats; the home locator and position of a place in
/// homeTerritory (HomePlaceOf; the built-in home for an empty or unknown
/// territory); the screen defaults for pixelsPerInch; the desktop's fonts for
/// reports (DesktopFixedFont) and labels (DesktopTextFont); the program
/// directory's EXTDATA folder as the address data path; no rotator program
/// reached by window name (the rotator daemon on this machine); DXCC counting
/// 30, 17 and 12 m for its mixed and mode standings.
TConfigRecord NewConfig(const LocaleFormats &formats, std::int32_t pixelsPerInch, std::string_view homeTerritory = {});

/// NewConfig with the formats and the home territory of the environment's locale
/// (EnvironmentLocaleNames).
TConfigRecord NewConfig(std::int32_t pixelsPerInch);

} // namespace vellum
