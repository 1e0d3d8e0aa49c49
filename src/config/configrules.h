#pragma once
// Rules applied to a configuration record as a whole: the screen-dependent
// defaults, the checks after loading, and the own-call substitution.

#include "config/configrecord.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vellum {

/// fontconfig's names of the desktop's proportional and fixed-width fonts: they
/// exist on every desktop and fit the record's font names.
inline constexpr std::string_view DesktopTextFont = "Sans Serif";
inline constexpr std::string_view DesktopFixedFont = "Monospace";

/// The screen resolution the windows were designed for (F_FormScale 100).
inline constexpr std::int32_t DesignPixelsPerInch = 120;

/// The CW keyer's weight, a dash in percent of three dots (dash = dot x weight x 3 / 100,
/// rounded to whole milliseconds): from 35 on a dash is longer than a dot at every speed,
/// down to the shortest dot of 20 ms at 60 WPM (34 would give 20.4, a dash of 20 ms).
inline constexpr std::int32_t MinCwWeight = 35;
inline constexpr std::int32_t MaxCwWeight = 1000;

/// Sets the scale and the three screen fonts for a screen of pixelsPerInch:
/// F_FormScale = 100 * pixelsPerInch / 120 (rounded down, kept within 25..255;
/// an unknown resolution, 0 or less, counts as 120); "Heading" font the
/// desktop's (DesktopTextFont) 9; "Input" and "Listbox" fonts the desktop's
/// fixed-width font (DesktopFixedFont), size round(F_FormScale * 11 / 100); none
/// bold.
void ResetScreenDefaults(TConfigRecord &record, std::int32_t pixelsPerInch);

/// Cuts every string whose length byte exceeds its capacity to the capacity, so
/// that reading a string never runs past its field.
void ClampStringLengths(TConfigRecord &record);

/// Replaces settings that would divide by zero, index out of range or make no
/// sense (wheel indexes, list indexes, speeds, tones, poll rates, tries, list
/// limits, splitter positions, non-finite positions) by their built-in
/// defaults. The built-in image passes unchanged.
void ClampSettings(TConfigRecord &record);

/// After the own callsign was entered or changed: each "~" of the three label
/// greetings and the four warning patterns becomes Personal_Callsign (cut to the
/// field's capacity), and so does each whole word that is previousCall (the
/// callsign before the change, in any letter case), so that texts made from an
/// earlier call follow the new one. Nothing changes while the callsign is empty,
/// so that the placeholders survive. The caller tells the country data about the
/// own country.
void ApplyOwnCall(TConfigRecord &record, std::string_view previousCall = {});

/// Text with each "~" replaced by call; unchanged while call is empty. For texts
/// that still hold the placeholder when they are used (a greeting kept from
/// before the own call was set).
std::string FillOwnCall(std::string_view text, std::string_view call);

} // namespace vellum
