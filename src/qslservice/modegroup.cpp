#include "modegroup.h"

#include "exchange/adifmodes.h"
#include "logstore/compare.h"
#include "logstore/qsotables.h"
#include "logstore/trim.h"

#include <array>

namespace vellum {

namespace {

constexpr int ModeCw = 4;
constexpr std::array<int, 3> ImageModes = {2, 6, 15}; // ATV, FSTV, SSTV

bool isAnyOf(std::string_view text, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        if (CompareNoCase(text, name) == 0)
            return true;
    return false;
}

} // namespace

ModeGroup ModeGroupOfMode(int mode)
{
    if (!IsMode(mode))
        return ModeGroup::None;
    if (mode == ModeCw)
        return ModeGroup::Cw;
    for (int image : ImageModes)
        if (mode == image)
            return ModeGroup::Image;
    return ModeInfoOf(mode).group == 1 ? ModeGroup::Phone : ModeGroup::Data;
}

ModeGroup ModeGroupOfAdif(std::string_view mode, std::string_view submode)
{
    mode = Trim(mode);
    submode = Trim(submode);
    if (mode.empty() && submode.empty())
        return ModeGroup::None;
    if (isAnyOf(mode, {"FAX", "SSTV", "ATV"}))
        return ModeGroup::Image;
    if (isAnyOf(mode, {"PHONE", "SSB", "AM", "FM", "DIGITALVOICE", "USB", "LSB"}))
        return ModeGroup::Phone;
    if (isAnyOf(mode, {"DATA", "DIGITAL"}))
        return ModeGroup::Data;
    if (int known = ModeOfAdif(mode, submode))
        return ModeGroupOfMode(known);
    return ModeGroup::Data;
}

ModeGroup ParseModeGroup(std::string_view text)
{
    text = Trim(text);
    for (ModeGroup group : {ModeGroup::Cw, ModeGroup::Phone, ModeGroup::Data, ModeGroup::Image})
        if (CompareNoCase(text, ModeGroupName(group)) == 0)
            return group;
    return ModeGroup::None;
}

std::string_view ModeGroupName(ModeGroup group)
{
    switch (group) {
    case ModeGroup::Cw: return "CW";
    case ModeGroup::Phone: return "PHONE";
    case ModeGroup::Data: return "DATA";
    case ModeGroup::Image: return "IMAGE";
    case ModeGroup::None: break;
    }
    return "";
}

} // namespace vellum
