#pragma once
// The print choices the configuration record has no field for, kept in a small
// INI file beside it (SAVE/PRINTING.INI): what a table wider than the page does
// (section "Report Setup", key "WideTables": "Fit", "Landscape" or "Cut").

#include "printengine.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellum {

/// SAVE/PRINTING.INI of the program directory.
std::string PrintSettingsFileName();

/// "Fit", "Landscape", "Cut".
const char *WideTableName(WideTable wide);
/// The choice of a name (any letter case), or nothing.
std::optional<WideTable> WideTableOfName(std::string_view name);

/// The stored choice; Fit when the file, the key or a known value is missing.
WideTable LoadWideTable(const std::string &fileName);
/// Stores the choice; throws EFileError when the file cannot be written.
void StoreWideTable(const std::string &fileName, WideTable wide);

} // namespace vellum
