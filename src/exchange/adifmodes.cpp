#include "adifmodes.h"

#include "detail/text.h"

#include "logstore/compare.h"
#include "logstore/qsotables.h"
#include "logstore/trim.h"

#include <array>

namespace vellum {

namespace {

struct AdifName {
    std::string_view name;
    int mode;
};

// The ADIF MODE and SUBMODE of each mode, by mode index.
constexpr std::array<AdifModeName, AllModeCount> ExportNames = {{
    {"", ""},          {"AM", ""},         {"ATV", ""},        {"CLO", ""},        {"CW", ""},
    {"FM", ""},        {"ATV", "", false}, {"TOR", "GTOR"},    {"TOR", "AMTORFEC"}, {"PKT", ""},
    {"PSK", ""},       {"PSK", "PSK31"},   {"PAC", ""},        {"RTTY", ""},       {"SSB", ""},
    {"SSTV", ""},      {"FT8", ""},        {"MFSK", "FT4"},    {"JT65", ""},       {"JT9", ""},
    {"MFSK", "JS8"},   {"MSK144", ""},     {"MFSK", "Q65"},    {"MFSK", "FST4"},   {"MFSK", ""},
    {"OLIVIA", ""},    {"CONTESTI", ""},   {"HELL", ""},       {"THOR", ""},       {"DOMINO", ""},
    {"DIGITALVOICE", ""},
}};

// Submodes that name a mode of their own; the others fall back to their MODE.
constexpr std::array<AdifName, 17> Submodes = {{
    {"USB", 14}, {"LSB", 14},  {"GTOR", 7},  {"AMTORFEC", 8}, {"PSK31", 11}, {"BPSK31", 11},
    {"PAC2", 12}, {"PAC3", 12}, {"PAC4", 12}, {"FT4", 17},     {"JS8", 20},    {"Q65", 22},
    {"FST4", 23}, {"FST4W", 23}, {"C4FM", 30}, {"DMR", 30},     {"DSTAR", 30},
}};

// ADIF MODE values whose name is not the program's own mode name.
constexpr std::array<AdifName, 7> Modes = {{
    {"CLO", 3}, {"PKT", 9}, {"PAC", 12}, {"TOR", 12}, {"DIGITALVOICE", 30}, {"DSTAR", 30}, {"C4FM", 30},
}};

// The MODE values of ADIF 3 the program has no mode of its own for, each with the
// program's nearest mode: the weak-signal modes to a dB mode of their kind, the
// other digital modes to MFSK, PSK, RTTY or packet, voice to SSB, fax to SSTV.
struct AdifFamily {
    std::string_view name;
    std::string_view mode; ///< the program's mode name
};
constexpr std::array<AdifFamily, 26> FamilyModes = {{
    {"ARDOP", "PACK"}, {"CHIP", "PSK"},   {"DYNAMIC", "PACK"}, {"FAX", "SSTV"},     {"FSK441", "MSK144"},
    {"FSK", "RTTY"},   {"MTONE", "MFSK"}, {"OFDM", "PACK"},    {"ISCAT", "MSK144"}, {"JT4", "JT65"},
    {"JT44", "JT65"},  {"JT6M", "JT65"},  {"MT63", "MFSK"},    {"OPERA", "FST4"},   {"PAX", "PACK"},
    {"PSK2K", "PSK"},  {"Q15", "JT65"},   {"QRA64", "Q65"},    {"ROS", "MFSK"},     {"RTTYM", "RTTY"},
    {"T10", "JT65"},   {"THRB", "MFSK"},  {"V4", "PACK"},      {"VOI", "SSB"},      {"WINMOR", "PACK"},
    {"WSPR", "FST4"},
}};

// The SUBMODE values of ADIF 3 (and the former MODE values that became them, which
// files still carry as MODE), each with its MODE. A submode without a mode of the
// program's own takes the mode of its MODE.
struct AdifSubmode {
    std::string_view submode;
    std::string_view mode;
};
constexpr AdifSubmode SubmodeFamilies[] = {
    {"CHIP64", "CHIP"},
    {"CHIP128", "CHIP"},
    {"PCW", "CW"},
    {"FREEDV", "DIGITALVOICE"},
    {"M17", "DIGITALVOICE"},
    {"DOM-M", "DOMINO"},
    {"DOM4", "DOMINO"},
    {"DOM5", "DOMINO"},
    {"DOM8", "DOMINO"},
    {"DOM11", "DOMINO"},
    {"DOM16", "DOMINO"},
    {"DOM22", "DOMINO"},
    {"DOM44", "DOMINO"},
    {"DOM88", "DOMINO"},
    {"DOMINOEX", "DOMINO"},
    {"DOMINOF", "DOMINO"},
    {"VARA HF", "DYNAMIC"},
    {"VARA SATELLITE", "DYNAMIC"},
    {"VARA FM 1200", "DYNAMIC"},
    {"VARA FM 9600", "DYNAMIC"},
    {"FMHELL", "HELL"},
    {"FSKHELL", "HELL"},
    {"HELL80", "HELL"},
    {"HELLX5", "HELL"},
    {"HELLX9", "HELL"},
    {"HFSK", "HELL"},
    {"PSKHELL", "HELL"},
    {"SLOWHELL", "HELL"},
    {"ISCAT-A", "ISCAT"},
    {"ISCAT-B", "ISCAT"},
    {"JT4A", "JT4"},
    {"JT4B", "JT4"},
    {"JT4C", "JT4"},
    {"JT4D", "JT4"},
    {"JT4E", "JT4"},
    {"JT4F", "JT4"},
    {"JT4G", "JT4"},
    {"JT9-1", "JT9"},
    {"JT9-2", "JT9"},
    {"JT9-5", "JT9"},
    {"JT9-10", "JT9"},
    {"JT9-30", "JT9"},
    {"JT9A", "JT9"},
    {"JT9B", "JT9"},
    {"JT9C", "JT9"},
    {"JT9D", "JT9"},
    {"JT9E", "JT9"},
    {"JT9E FAST", "JT9"},
    {"JT9F", "JT9"},
    {"JT9F FAST", "JT9"},
    {"JT9G", "JT9"},
    {"JT9G FAST", "JT9"},
    {"JT9H", "JT9"},
    {"JT9H FAST", "JT9"},
    {"JT65A", "JT65"},
    {"JT65B", "JT65"},
    {"JT65B2", "JT65"},
    {"JT65C", "JT65"},
    {"JT65C2", "JT65"},
    {"FSQCALL", "MFSK"},
    {"FT2", "MFSK"},
    {"JTMS", "MFSK"},
    {"MFSK4", "MFSK"},
    {"MFSK8", "MFSK"},
    {"MFSK11", "MFSK"},
    {"MFSK16", "MFSK"},
    {"MFSK22", "MFSK"},
    {"MFSK31", "MFSK"},
    {"MFSK32", "MFSK"},
    {"MFSK64", "MFSK"},
    {"MFSK64L", "MFSK"},
    {"MFSK128", "MFSK"},
    {"MFSK128L", "MFSK"},
    {"OLIVIA 4/125", "OLIVIA"},
    {"OLIVIA 4/250", "OLIVIA"},
    {"OLIVIA 8/250", "OLIVIA"},
    {"OLIVIA 8/500", "OLIVIA"},
    {"OLIVIA 16/500", "OLIVIA"},
    {"OLIVIA 16/1000", "OLIVIA"},
    {"OLIVIA 32/1000", "OLIVIA"},
    {"OPERA-BEACON", "OPERA"},
    {"OPERA-QSO", "OPERA"},
    {"PAX2", "PAX"},
    {"8PSK125", "PSK"},
    {"8PSK125F", "PSK"},
    {"8PSK125FL", "PSK"},
    {"8PSK250", "PSK"},
    {"8PSK250F", "PSK"},
    {"8PSK250FL", "PSK"},
    {"8PSK500", "PSK"},
    {"8PSK500F", "PSK"},
    {"8PSK1000", "PSK"},
    {"8PSK1000F", "PSK"},
    {"8PSK1200F", "PSK"},
    {"FSK31", "PSK"},
    {"PSK10", "PSK"},
    {"PSK63", "PSK"},
    {"PSK63F", "PSK"},
    {"PSK63RC4", "PSK"},
    {"PSK63RC5", "PSK"},
    {"PSK63RC10", "PSK"},
    {"PSK63RC20", "PSK"},
    {"PSK63RC32", "PSK"},
    {"PSK125", "PSK"},
    {"PSK125C12", "PSK"},
    {"PSK125R", "PSK"},
    {"PSK125RC10", "PSK"},
    {"PSK125RC12", "PSK"},
    {"PSK125RC16", "PSK"},
    {"PSK125RC4", "PSK"},
    {"PSK125RC5", "PSK"},
    {"PSK250", "PSK"},
    {"PSK250C6", "PSK"},
    {"PSK250R", "PSK"},
    {"PSK250RC2", "PSK"},
    {"PSK250RC3", "PSK"},
    {"PSK250RC5", "PSK"},
    {"PSK250RC6", "PSK"},
    {"PSK250RC7", "PSK"},
    {"PSK500", "PSK"},
    {"PSK500C2", "PSK"},
    {"PSK500C4", "PSK"},
    {"PSK500R", "PSK"},
    {"PSK500RC2", "PSK"},
    {"PSK500RC3", "PSK"},
    {"PSK500RC4", "PSK"},
    {"PSK800C2", "PSK"},
    {"PSK800RC2", "PSK"},
    {"PSK1000", "PSK"},
    {"PSK1000C2", "PSK"},
    {"PSK1000R", "PSK"},
    {"PSK1000RC2", "PSK"},
    {"PSKAM10", "PSK"},
    {"PSKAM31", "PSK"},
    {"PSKAM50", "PSK"},
    {"PSKFEC31", "PSK"},
    {"QPSK31", "PSK"},
    {"QPSK63", "PSK"},
    {"QPSK125", "PSK"},
    {"QPSK250", "PSK"},
    {"QPSK500", "PSK"},
    {"SIM31", "PSK"},
    {"QRA64A", "QRA64"},
    {"QRA64B", "QRA64"},
    {"QRA64C", "QRA64"},
    {"QRA64D", "QRA64"},
    {"QRA64E", "QRA64"},
    {"ROS-EME", "ROS"},
    {"ROS-HF", "ROS"},
    {"ROS-MF", "ROS"},
    {"ASCI", "RTTY"},
    {"THOR-M", "THOR"},
    {"THOR4", "THOR"},
    {"THOR5", "THOR"},
    {"THOR8", "THOR"},
    {"THOR11", "THOR"},
    {"THOR16", "THOR"},
    {"THOR22", "THOR"},
    {"THOR25X4", "THOR"},
    {"THOR50X1", "THOR"},
    {"THOR50X2", "THOR"},
    {"THOR100", "THOR"},
    {"THRBX", "THRB"},
    {"THRBX1", "THRB"},
    {"THRBX2", "THRB"},
    {"THRBX4", "THRB"},
    {"THROB1", "THRB"},
    {"THROB2", "THRB"},
    {"THROB4", "THRB"},
    {"NAVTEX", "TOR"},
    {"SITORB", "TOR"},
    // Added by ADIF 3.1.5 and 3.1.6.
    {"SCAMP_FAST", "FSK"},
    {"SCAMP_SLOW", "FSK"},
    {"SCAMP_VSLOW", "FSK"},
    {"SCAMP_OO", "MTONE"},
    {"SCAMP_OO_SLW", "MTONE"},
    {"FSKH105", "HELL"},
    {"FSKH245", "HELL"},
    {"RIBBIT_PIX", "OFDM"},
    {"RIBBIT_SMS", "OFDM"},
};

template <std::size_t N>
int lookUp(const std::array<AdifName, N> &names, std::string_view text)
{
    for (const AdifName &entry : names)
        if (CompareNoCase(entry.name, text) == 0)
            return entry.mode;
    return 0;
}

/// The program's mode of an ADIF MODE it has no mode of its own for; 0 for none.
int familyMode(std::string_view mode)
{
    for (const AdifFamily &entry : FamilyModes)
        if (CompareNoCase(entry.name, mode) == 0)
            return ModeOfName(entry.mode);
    return 0;
}

/// The ADIF MODE a SUBMODE belongs to; empty for an unknown submode.
std::string_view modeOfSubmode(std::string_view submode)
{
    for (const AdifSubmode &entry : SubmodeFamilies)
        if (CompareNoCase(entry.submode, submode) == 0)
            return entry.mode;
    return {};
}

/// A MODE value by the known modes, the program's names and the families.
int modeByName(std::string_view mode)
{
    if (int found = lookUp(Modes, mode))
        return found;
    if (int found = ModeOfName(mode))
        return found;
    return familyMode(mode);
}

} // namespace

AdifModeName AdifModeOf(int mode)
{
    return IsMode(mode) ? ExportNames[static_cast<std::size_t>(mode)] : AdifModeName{};
}

int ModeOfAdif(std::string_view mode, std::string_view submode)
{
    mode = Trim(mode);
    submode = Trim(submode);
    if (int found = lookUp(Submodes, submode))
        return found;
    if (int found = modeByName(mode.empty() ? submode : mode))
        return found;
    // A former MODE value that is a SUBMODE now (PSK63, MFSK16), or a SUBMODE alone.
    std::string_view family = modeOfSubmode(mode.empty() ? submode : mode);
    if (family.empty() && !mode.empty())
        family = modeOfSubmode(submode);
    return family.empty() ? 0 : modeByName(family);
}

int ModeOfLotwGroup(std::string_view group)
{
    static constexpr std::array<AdifFamily, 4> Groups = {
        {{"CW", "CW"}, {"PHONE", "SSB"}, {"DATA", "RTTY"}, {"IMAGE", "SSTV"}}};
    for (const AdifFamily &entry : Groups)
        if (CompareNoCase(entry.name, Trim(group)) == 0)
            return ModeOfName(entry.mode);
    return 0;
}

int ModeOfAdifName(std::string_view name) { return ModeOfAdif(name, name); }

int ModeOfAdifNameStart(std::string_view start)
{
    start = Trim(start);
    if (start.empty())
        return 0;
    int found = 0;
    auto take = [&](std::string_view name, int mode) {
        if (!text::StartsWithNoCase(name, start) || mode == found)
            return true;
        if (found != 0)
            return false; // two modes begin so
        found = mode;
        return true;
    };
    bool unique = true;
    for (const AdifName &entry : Submodes)
        unique = unique && take(entry.name, entry.mode);
    for (const AdifName &entry : Modes)
        unique = unique && take(entry.name, entry.mode);
    for (int mode = 1; mode < AllModeCount; ++mode)
        unique = unique && take(ModeName(mode), mode);
    return unique ? found : 0;
}

std::string_view AdifBandName(int band)
{
    if (band == 12)
        return "1.25m";
    return IsBand(band) ? BandInfoOf(band).name : "";
}

} // namespace vellum
