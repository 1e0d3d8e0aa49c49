#include "printsettings.h"

#include "config/inifile.h"
#include "logstore/compare.h"
#include "logstore/paths.h"

#include <array>

namespace vellum {

namespace {

constexpr const char *Section = "Report Setup";
constexpr const char *WideKey = "WideTables";
constexpr std::array<WideTable, 3> Choices = {WideTable::Fit, WideTable::Landscape, WideTable::Cut};

} // namespace

std::string PrintSettingsFileName() { return SaveDir() + "/PRINTING.INI"; }

const char *WideTableName(WideTable wide)
{
    switch (wide) {
    case WideTable::Landscape: return "Landscape";
    case WideTable::Cut: return "Cut";
    case WideTable::Fit: break;
    }
    return "Fit";
}

std::optional<WideTable> WideTableOfName(std::string_view name)
{
    for (WideTable wide : Choices)
        if (CompareNoCase(name, WideTableName(wide)) == 0)
            return wide;
    return std::nullopt;
}

WideTable LoadWideTable(const std::string &fileName)
{
    try {
        TIniFile ini(fileName);
        return WideTableOfName(ini.ReadString(Section, WideKey, "")).value_or(WideTable::Fit);
    } catch (const std::exception &) {
        return WideTable::Fit; // an unreadable file keeps the default
    }
}

void StoreWideTable(const std::string &fileName, WideTable wide)
{
    TIniFile ini(fileName);
    ini.WriteString(Section, WideKey, WideTableName(wide));
    ini.UpdateFile();
}

} // namespace vellum
