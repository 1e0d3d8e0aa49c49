/*
 * Builds the expected 8672-byte binary settings image for configuration tests from one table of
 * fields. Adder functions fill a LayoutBuilder in a fixed order, and DocumentedLayout runs them
 * once and keeps the resulting vector. Each entry holds a dotted or indexed path, a byte offset, a
 * kind, a string capacity and two sample values, built-in and foreign. BuildImage walks that table
 * and lets PutValue encode one of the two values of every field into a buffer pre-filled with a
 * single byte, so bytes no field covers keep that byte. width gives each field's span, which
 * together with its offset tells where the next field may begin.
 */
#include "configtestutil.h"

#include "logstore/bytes.h"

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vellum::test {

// Bytes a field occupies in the image; a Str field spans a length byte plus capacity text bytes,
// so Personal_Callsign with capacity 12 covers 584..596.
std::size_t LayoutField::width() const
{
    switch (kind) {
    case Kind::U8:
    case Kind::Flag: return 1;
    case Kind::U16: return 2;
    case Kind::I32: return 4;
    case Kind::F64: return 8;
    case Kind::Str: return capacity + 1;
    }
    // Reached only for a kind value outside the enumerators listed above; a zero width then claims
    // no bytes.
    return 0;
}

// Encodes one value at offset without bounds checks, so offset plus the field's width must lie
// inside image. The alternative read from value must match kind: integers and flags use
// std::int64_t, F64 uses double and Str uses std::string, otherwise std::get throws
// std::bad_variant_access.
void PutValue(std::vector<std::uint8_t> &image, std::size_t offset, Kind kind, const Value &value)
{
    std::uint8_t *p = image.data() + offset;
    switch (kind) {
    case Kind::U8:
    // The cast keeps the low eight bits; a flag's bool arrives as 0 or 1 from LayoutBuilder::flag.
    case Kind::Flag: *p = static_cast<std::uint8_t>(std::get<std::int64_t>(value)); break;
    case Kind::U16: storeU16(p, static_cast<std::uint16_t>(std::get<std::int64_t>(value))); break;
    // A negative setting such as the foreign -200 of WindowPos[0].Left is stored as its 32-bit
    // two's-complement pattern through the unsigned cast.
    case Kind::I32: storeU32(p, static_cast<std::uint32_t>(std::get<std::int64_t>(value))); break;
    case Kind::F64: {
        // The double's raw IEEE bits are split into halves: the low 32 bits go at p and the high
        // 32 bits at p + 4, each written by storeU32.
        const auto bits = std::bit_cast<std::uint64_t>(std::get<double>(value));
        storeU32(p, static_cast<std::uint32_t>(bits));
        storeU32(p + 4, static_cast<std::uint32_t>(bits >> 32));
        break;
    }
    case Kind::Str: {
        // The length byte comes first, then the characters; bytes after the text up to the
        // capacity are not written, so they keep whatever the image held. For QQ0ABC at 584, byte
        // 584 holds 6, the text fills 585..590, and 591..596 are untouched.
        const std::string &text = std::get<std::string>(value);
        *p = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), p + 1);
        break;
    }
    }
}

std::vector<std::uint8_t> BuildImage(bool useForeign, std::uint8_t fill)
{
    // 8672 is exactly where the last field ends: PSK31KEYS starts at 7456 and its 16 entries of 76
    // bytes add 1216. Gaps such as bytes 9..11, between magic (0..8) and ScreenPpi (12), keep
    // fill, so images built with two different fill values differ only in bytes no field claims.
    std::vector<std::uint8_t> image(8672, fill);
    for (const LayoutField &field : DocumentedLayout()) {
        if (field.kind == Kind::Str) // the unused end of a string field keeps the fill
            image[field.offset] = 0;
        // Fields are written in table order, so if two ever overlapped, the later one would win;
        // useForeign picks the second sample set for every field at once.
        PutValue(image, field.offset, field.kind, useForeign ? field.foreign : field.builtIn);
    }
    return image;
}

namespace {

// The layout as documented, one adder per kind of setting.
class LayoutBuilder {
public:
    // Accumulates fields in call order; DocumentedLayout copies this vector out once all adders
    // have run. Each push_back below aggregate-initialises LayoutField as path, offset, kind,
    // capacity, built-in value and foreign value, with capacity 0 for every kind but Str.
    std::vector<LayoutField> fields;

    void u8(const std::string &path, std::size_t offset, std::int64_t builtIn, std::int64_t foreign)
    {
        fields.push_back({path, offset, Kind::U8, 0, builtIn, foreign});
    }
    void flag(const std::string &path, std::size_t offset, bool builtIn, bool foreign)
    {
        // The bools are widened to std::int64_t so flags share the integer alternative that
        // PutValue reads.
        fields.push_back({path, offset, Kind::Flag, 0, std::int64_t{builtIn}, std::int64_t{foreign}});
    }
    void u16(const std::string &path, std::size_t offset, std::int64_t builtIn, std::int64_t foreign)
    {
        fields.push_back({path, offset, Kind::U16, 0, builtIn, foreign});
    }
    void i32(const std::string &path, std::size_t offset, std::int64_t builtIn, std::int64_t foreign)
    {
        fields.push_back({path, offset, Kind::I32, 0, builtIn, foreign});
    }
    void f64(const std::string &path, std::size_t offset, double builtIn, double foreign)
    {
        // The double parameters make the stored alternative a double even when a call passes 0,
        // which PutValue's F64 branch needs.
        fields.push_back({path, offset, Kind::F64, 0, builtIn, foreign});
    }
    void str(const std::string &path, std::size_t offset, std::size_t capacity, std::string builtIn,
             std::string foreign)
    {
        fields.push_back({path, offset, Kind::Str, capacity, std::move(builtIn), std::move(foreign)});
    }
    // Adds 16 strings of capacity 75 placed 76 bytes apart, so the block spans 1216 bytes with no
    // gaps. Entries past the built-in list get an empty built-in text; every foreign text is the
    // name's first three letters plus the slot number, so TNCKEYS[0] gets TNC F1|%M.
    void keys(const std::string &name, std::size_t offset, const std::vector<std::string> &builtIn)
    {
        for (std::size_t n = 0; n < 16; ++n)
            str(name + "[" + std::to_string(n) + "]", offset + 76 * n, 75, n < builtIn.size() ? builtIn[n] : "",
                name.substr(0, 3) + " F" + std::to_string(n + 1) + "|%M");
    }
};

// Forms an indexed path such as WindowPos[3]; addAwardSetup nests two of them, as in
// AwardSetup[0].ValidBands[1].
std::string at(const std::string &name, std::size_t index) { return name + "[" + std::to_string(index) + "]"; }

// Linear membership test; each int is cast to std::size_t before the comparison, and an empty list
// gives false.
bool contains(std::initializer_list<int> list, std::size_t value)
{
    for (int v : list)
        if (static_cast<std::size_t>(v) == value)
            return true;
    return false;
}

// Header block at offsets 0..583; apart from magic, its built-in values are empty or zero and its
// foreign values are not.
void addHeader(LayoutBuilder &b)
{
    // Both images carry the same text here, stored as length byte 8 followed by eight characters
    // at 1..8.
    b.str("magic", 0, 8, "ZAPHCFGI", "ZAPHCFGI");
    b.i32("ScreenPpi", 12, 0, 96);
    b.i32("ScreenWidth", 16, 0, 1920);
    b.u8("QsoWindowSize", 20, 0, 3);
    b.str("LASTLOG", 21, 128, "", "/home/op/logs/QQ0ABC.VLL");
    for (std::size_t k = 0; k < 21; ++k) {
        const std::string w = at("WindowPos", k);
        // Each window record is 20 bytes: four i32 values at +0, +4, +8 and +12, and the Open flag
        // at +16. Record 20 starts at 552, so the records end before MainWidth at 572.
        const std::size_t o = 152 + 20 * k;
        // Foreign values depend on k, so two swapped records would read back different numbers;
        // Open is true only for odd k.
        const auto n = static_cast<std::int64_t>(k);
        b.i32(w + ".Top", o, 0, 100 + n);
        b.i32(w + ".Left", o + 4, 0, -200 - n);
        b.i32(w + ".Height", o + 8, 0, 300 + n);
        b.i32(w + ".Width", o + 12, 0, 400 + n);
        b.flag(w + ".Open", o + 16, false, k % 2 == 1);
    }
    b.i32("MainWidth", 572, 0, 1600);
    b.i32("MainTop", 576, 0, 10);
    b.i32("MainLeft", 580, 0, 20);
}

void addPersonal(LayoutBuilder &b)
{
    b.str("Personal_Callsign", 584, 12, "", "QQ0ABC");
    b.u8("Personal_UserLevel", 605, 1, 3);
    // Four address lines of capacity 40 placed 41 bytes apart fill 606..769, so grid follows at
    // 770.
    for (std::size_t n = 0; n < 4; ++n)
        b.str("Personal_Addr" + std::to_string(n + 1), 606 + 41 * n, 40, "", "Address line " + std::to_string(n + 1));
    // The home position is the program's own choice (Berlin).
    b.str("Personal_grid", 770, 6, "JO62qm", "FN31pr");
    b.f64("Personal_Longitude", 784, 13.405, -72.5);
    b.f64("Personal_Latitude", 792, 52.52, 41.75);
    b.u8("Personal_DateFormat", 800, 1, 3);
    b.u8("Personal_UnitFormat", 801, 1, 2);
    const double cutoffs[] = {1840, 3750, 7150, 10500, 14150, 18110, 21200, 24930,
                              28300, 50100, 144100, 220000, 420000, 1240000, 9999000};
    // Band numbers run 1..15 while the array index is band - 1. Offsets start at 816 for band 1,
    // and the last one, at 928, ends at 936, where WorkedCutoff begins. Foreign adds 5.5, so band
    // 1 holds 1845.5.
    for (std::size_t band = 1; band <= 15; ++band)
        b.f64(at("Personal_CWcutoff", band), 808 + 8 * band, cutoffs[band - 1], cutoffs[band - 1] + 5.5);
    b.u16("WorkedCutoff", 936, 10000, 365);
    b.u16("MailedCutoff", 938, 10000, 730);
}

void addQso(LayoutBuilder &b)
{
    b.u8("DefQSO_Mode", 944, 14, 4);
    b.u8("DefQSO_band", 945, 5, 3);
    b.u8("DefQSO_Method", 946, 1, 3);
    b.u8("DefQSO_Label", 947, 1, 2);
    b.u8("DefQSO_Group", 948, 0, 7);
    b.u16("DefQSO_BackupInterval", 950, 2, 15);
    // In this block each flag's built-in and foreign values are opposite, so every flag differs
    // between the two images.
    b.flag("DefQSO_Cycle", 952, true, false);
    b.flag("DefQSO_ShowSecs", 953, false, true);
    b.u8("DefQSO_CallSearch", 954, 2, 4);
    b.u8("DefQSO_DateSearch", 955, 2, 3);
    b.flag("DefQSO_ShowHints", 956, true, false);
    // Offset 957 belongs to no field and keeps the fill byte.
    b.flag("DefQSO_CallUpdate", 958, false, true);
    b.flag("DefQSO_WarnOnMove", 959, true, false);
    b.flag("DefQSO_CheckCalendar", 960, true, false);
    b.flag("DefQSO_ShowBandMHz", 961, false, true);
    // The built-in image holds the screen defaults of a 120 pixels-per-inch screen.
    b.u8("F_FormScale", 962, 100, 80);
    b.flag("F_KeepPosition", 963, false, true);
    // A 40-character name takes 41 bytes, which is why the matching size sits at 1005 = 964 + 41.
    b.str("F_FontLName", 964, 40, "Sans Serif", "Tahoma");
    b.u8("F_FontLSize", 1005, 9, 8);
    b.flag("F_FontLBold", 1006, false, true);
    b.str("F_FontIName", 1007, 40, "Monospace", "Courier");
    b.u8("F_FontISize", 1048, 11, 10);
    b.flag("F_FontIBold", 1049, false, true);
    b.str("F_FontBName", 1050, 40, "Monospace", "Lucida");
    b.u8("F_FontBSize", 1091, 11, 12);
    b.flag("F_FontBBold", 1092, false, true);
}

void addRadioAndPacket(LayoutBuilder &b)
{
    b.str("Hardware_RadioType", 1094, 30, "", "IC-7300");
    // u8 values must stay within 0..255, since PutValue keeps only the low eight bits; 148 fits.
    b.u8("Hardware_RadioID", 1125, 0, 148);
    b.u16("Hardware_baudrate", 1126, 0, 19200);
    b.flag("hardware_defaultrate", 1128, true, false);
    b.u8("Hardware_RadioCOMPort", 1129, 3, 7);
    b.u16("Hardware_RadioPollRate", 1130, 5000, 750);
    b.u8("Hardware_RadioMaxTries", 1132, 6, 3);
    b.flag("ReopenFreqWindow", 1133, false, true);
    b.flag("Hardware_DTRHigh", 1134, false, true);
    b.flag("Hardware_RTSHigh", 1135, false, true);
    b.u8("TNC_Type", 1136, 1, 2);
    b.u8("TNC_Comport", 1137, 4, 9);
    b.u8("TNC_Baudrate", 1138, 4, 7);
    b.u8("TNC_Flow", 1139, 1, 3);
    b.u8("TNC_Parity", 1140, 1, 2);
    b.i32("Packet_max_lines", 1144, 500, 2000);
    b.i32("PackSplit", 1148, 50, 70);
    b.flag("packet_soundbell", 1154, false, true);
    b.flag("Packet_ShowFunction", 1156, true, false);
    // F5's connect command names this program's own example node.
    b.keys("TNCKEYS", 1157, {"SH/DX|SH/DX%M", "WWV|SH/W/2%M", "Msg|DI/N%M", "", "Connect|C QQ0DX-1%M"});
    // TNCKEYS ends at 1157 + 1216 = 2373, so this u16 at 2376 leaves three fill bytes between
    // them.
    b.u16("Packet_max_putout", 2376, 100, 250);
    b.i32("Packet_DXAlert", 2380, 2, 4);
    b.i32("Packet_DXVoice", 2384, 0, 5);
    b.str("Packet_DXCallsign", 2389, 60, "", "QQ1XX,QQ2YY");
    b.str("Packet_MsgHandshake", 2450, 60, "", "TForm|Logger");
    b.flag("Packet_IgnoreGray", 2511, false, true);
    b.flag("Packet_ShowOnApp", 2512, false, true);
    b.flag("DefQSO_BackupDX", 2513, false, true);
    b.u8("Packet_EndorsedBM", 2514, 1, 3);
    b.i32("Packet_talkaction", 2516, 1, 3);
    b.u8("SpotSortOrder", 2520, 0, 2);
    b.str("Packet_OkPrefixes", 2521, 60, "", "DL,ON,PA");
    const std::int64_t colours[] = {0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000, 0x000000, 0xC0C0C0};
    // The SpotColors index is t - 1 but the offset uses t, so entry 0 sits at 2584 and entry 5 at
    // 2604; the foreign colours run from 0x123451 to 0x123456.
    for (std::size_t t = 1; t <= 6; ++t)
        b.i32(at("SpotColors", t - 1), 2580 + 4 * t, colours[t - 1], 0x123450 + static_cast<std::int64_t>(t));
    const char *patterns[] = {"DX|DE|r:|f|c|q|tZ", "f|c|d|tZ|q|<r>", "r|f|c|q|<t|d>", "DX|c|f|q"};
    // Four patterns of capacity 32, 33 bytes apart, at 2608, 2641, 2674 and 2707; the foreign
    // texts are c|f| plus the slot index.
    for (std::size_t n = 0; n < 4; ++n)
        b.str("Packet_pat" + std::to_string(n + 1), 2608 + 33 * n, 32, patterns[n], "c|f|" + std::to_string(n));
    const char *talk[] = {"~ DE *:*", "TO LOCAL DE *", "TO ALL DE *", "WWV*"};
    for (std::size_t n = 0; n < 4; ++n)
        b.str("packet_talk" + std::to_string(n + 1), 2740 + 21 * n, 20, talk[n], "WCY" + std::to_string(n) + "*");
    // Seven u16 columns at 2824..2837; the built-in values are all zero and the foreign ones run
    // 40..46.
    for (std::size_t c = 0; c < 7; ++c)
        b.u16(at("PACKETCOL", c), 2824 + 2 * c, 0, 40 + static_cast<std::int64_t>(c));
}

void addRtty(LayoutBuilder &b)
{
    b.u8("RTTY_Type", 2840, 1, 2);
    b.u8("RTTY_Comport", 2841, 5, 9);
    b.u8("RTTY_Baudrate", 2842, 4, 2);
    b.u8("RTTY_Flow", 2843, 1, 2);
    b.u8("RTTY_Parity", 2844, 1, 2);
    b.i32("rtty_max_lines", 2848, 500, 800);
    b.i32("RttySplit", 2852, 50, 40);
    b.flag("rtty_checkspots", 2856, false, true);
    b.flag("RTTY_CheckOtherW", 2857, false, true);
    b.flag("rtty_soundbell", 2858, false, true);
    b.flag("rtty_alwaysimmed", 2859, true, false);
    b.flag("rtty_showfunctions", 2860, true, false);
    // Entries 2 and 3 are given as empty and entries 5..15 lie past the list, so only slots 0, 1
    // and 4 carry built-in text; the block ends at 4077.
    b.keys("RTTYKEYS", 2861,
           {"CQ|CQ CQ CQ de %~ %~%M", "TnxReply|%5%@ DE %~ YOUR RST IS %$ %$%M", "", "", "RYRY|RYRYRYRYRYRYRYRYRYRY%M"});
}

// Adds one 51-byte award record at 4168 + 51 * award. Band and mode numbers 1..15 map to bytes o +
// i, o + 16 + i and o + 32 + i, so bytes o, o + 16 and o + 32 are never written. Built-in is
// membership in each list and foreign is its negation; for award 3 at 4321, ValidModes[4] is byte
// 4357 and true in the built-in image.
void addAwardSetup(LayoutBuilder &b, std::size_t award, std::initializer_list<int> valid,
                   std::initializer_list<int> separate, std::initializer_list<int> modes)
{
    const std::string a = at("AwardSetup", award);
    const std::size_t o = 4168 + 51 * award;
    for (std::size_t i = 1; i <= 15; ++i) {
        b.flag(a + at(".ValidBands", i), o + i, contains(valid, i), !contains(valid, i));
        b.flag(a + at(".SeparateBands", i), o + 16 + i, contains(separate, i), !contains(separate, i));
        b.flag(a + at(".ValidModes", i), o + 32 + i, contains(modes, i), !contains(modes, i));
    }
    b.flag(a + ".Mixed", o + 48, true, false);
    // These two are not always negated: award 0 has ModeAwards true in both images, and award 1
    // has BandAwards true in both.
    b.flag(a + ".ModeAwards", o + 49, true, award % 2 == 0);
    b.flag(a + ".BandAwards", o + 50, true, award % 2 == 1);
}

void addStation(LayoutBuilder &b)
{
    // With i counted from 1, the flags land at 4081..4095 and 4097..4111; bytes 4080 and 4096 keep
    // the fill.
    for (std::size_t i = 1; i <= 15; ++i) {
        b.flag(at("StationBands", i), 4080 + i, true, i % 2 == 1);
        b.flag(at("StationModes", i), 4096 + i, true, i % 2 == 0);
    }
    b.flag("ContestEnabled", 4112, false, true);
    // The inner layout of the contest settings is this program's own.
    b.u16("ContestStartDate", 4114, 0, 45000);
    b.i32("ContestStartTime", 4116, 0, 43200);
    b.i32("ContestNextNumber", 4120, 0, 17);
    b.str("ContestNoteText", 4124, 17, "", "NR ##");
    // 23 flags at 4143..4165, with foreign true for every third index starting at 0.
    for (std::size_t i = 0; i < 23; ++i)
        b.flag(at("TabDisabled", i), 4143 + i, false, i % 3 == 0);
    // auto deduces std::initializer_list<int> from the braced list; it lives until the function
    // returns, which covers all four calls below.
    const auto all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    addAwardSetup(b, 0, {1, 2, 3, 5, 7, 9, 10, 11, 15}, {1, 2, 3, 9, 10, 11, 15}, all);
    addAwardSetup(b, 1, {1, 2, 3, 5, 7, 9, 10, 11}, {1, 2, 3, 5, 7, 9, 10, 11}, all);
    addAwardSetup(b, 2, {1, 2, 3, 5, 7, 9, 10, 11, 12, 13, 15}, {1, 2, 3, 5, 7, 9, 10, 11, 12, 13, 15}, all);
    // The last record, award 3, ends at 4371, just before F_RepFontName at 4372.
    addAwardSetup(b, 3, {1, 2, 3, 5, 7, 9, 15}, {1, 2, 3, 5, 7, 9, 10, 11, 12, 13, 15}, {4, 14});
}

// Adds one 50-byte font record: name in o..o+40, size at +41, colour at +44, Bold at +48 and
// Italic at +49; bytes +42 and +43 are not written. LABHEAD at 4500 thus ends at 4549, and LABBODY
// starts at 4552.
void addLabelFont(LayoutBuilder &b, const std::string &name, std::size_t o, std::int64_t size, bool bold,
                  const std::string &foreignName)
{
    b.str(name + ".Name", o, 40, "Arial", foreignName);
    b.u8(name + ".Size", o + 41, size, size + 1);
    b.i32(name + ".Color", o + 44, 0, 0x0000FF);
    b.flag(name + ".Bold", o + 48, bold, !bold);
    b.flag(name + ".Italic", o + 49, false, true);
}

void addReportsAndLabels(LayoutBuilder &b)
{
    b.str("F_RepFontName", 4372, 40, "Courier New", "Consolas");
    b.u8("F_RepFontSize", 4413, 10, 9);
    b.u8("F_RepEmbellish", 4414, 0, 2);
    b.flag("F_RepBoldHeader", 4415, false, true);
    b.str("F_CurrentReport", 4416, 20, "LogBook", "Awards");
    b.str("F_ReportHeader", 4437, 60, "", "Log of QQ0ABC");
    addLabelFont(b, "LABHEAD", 4500, 11, true, "Verdana");
    addLabelFont(b, "LABBODY", 4552, 8, false, "Georgia");
    b.u8("F_LabMaxQSOs", 4604, 0, 5);
    b.flag("F_LabUseLines", 4605, false, true);
    b.flag("F_Commercial", 4606, true, false);
    b.flag("F_LabCallRightAlgn", 4607, false, true);
    b.flag("F_PrintQSLMgr", 4608, true, false);
    b.flag("F_PrintMethod", 4609, true, false);
    b.flag("F_PrintGroup", 4610, false, true);
    b.str("F_LabGreeting1", 4611, 40, "@@ 73 de ~", "Tnx QSO");
    b.str("F_LabGreeting2", 4652, 40, "", "Pse QSL");
    b.str("F_LabGreeting3", 4693, 40, "Thanks SWL report de ~", "Tnx SWL");
    b.flag("F_F2_Confirm", 4736, false, true);
    b.u8("F_F2_Method", 4737, 1, 3);
    b.i32("F_F2_label", 4740, 0, 2);
    b.i32("F_F2_NextQSO", 4744, 0, 1);
    b.flag("F_F2_Alert", 4748, false, true);
    b.u8("F_ExtAddrType", 4752, 0, 4);
    // The backslash is escaped, so the built-in text is three characters long.
    b.str("F_ExtAddrPath", 4753, 80, "D:\\", "/media/cdrom");
    b.str("F_ExtQSLProg", 4834, 80, "", "/usr/bin/qslinfo");
    b.flag("F_ExtQSLEnabled", 4915, false, true);
}

void addScannerAndCustomLabels(LayoutBuilder &b)
{
    // Own layout: the lookup window's two flags and the scanner memory.
    b.flag("F_ExtFullSize", 4916, true, false);
    b.flag("F_ExtAutoUpdate", 4917, false, true);
    // Fifteen 39-byte channel records at 4918 + 39 * c: InUse, Mode, a 21-byte label, then two
    // doubles at +23 and +31 with no alignment padding. Channel 14 starts at 5464 and ends at
    // 5502, just before ScanDelay.
    for (std::size_t c = 0; c < 15; ++c) {
        const std::string s = at("ScanChannel", c);
        const std::size_t o = 4918 + 39 * c;
        const double n = static_cast<double>(c);
        b.flag(s + ".InUse", o, false, c % 2 == 0);
        b.u8(s + ".Mode", o + 1, 0, 4);
        b.str(s + ".Label", o + 2, 20, "", "Channel " + std::to_string(c + 1));
        b.f64(s + ".Freq", o + 23, 0, 14000.5 + n);
        // Only channels 0, 3, 6, 9 and 12 get a nonzero second frequency in the foreign image.
        b.f64(s + ".Freq2", o + 31, 0, c % 3 == 0 ? 14005 + n : 0);
    }
    b.i32("ScanDelay", 5503, 3, 7);
    // F_CurrentLabel jumps to 5768, leaving 5507..5767 as fill after ScanDelay.
    b.i32("F_CurrentLabel", 5768, 0, 2);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string l = at("CustLab", i);
        // Each custom label record is 116 bytes: LabelID at 0..10, Metric at +11, eight doubles at
        // +12..+75, two counts at +76 and +77, page size doubles at +78 and +86, PaperName at
        // +94..+114 and Portrait at +115. Record 1 starts at 5888 and ends at 6003, before
        // VuccBands.
        const std::size_t o = 5772 + 116 * i;
        b.str(l + ".LabelID", o, 10, i == 0 ? "Custom1" : "Custom2", "Avery" + std::to_string(i));
        b.flag(l + ".Metric", o + 11, false, true);
        const char *lengths[] = {".SpacingTop", ".SpacingLeft", ".SpacingHeight", ".SpacingWidth",
                                 ".LabelHeight", ".LabelWidth", ".RightShift", ".DownShift"};
        const double builtIn[] = {0, 0, 1.0, 2.75, 1.0, 2.75, 0, 0};
        // Foreign lengths run 0.125, 0.25 and so on up to 1.0; all are exact binary fractions, so
        // the doubles read back compare exactly.
        for (std::size_t f = 0; f < 8; ++f)
            b.f64(l + lengths[f], o + 12 + 8 * f, builtIn[f], 0.125 * static_cast<double>(f + 1));
        b.u8(l + ".NumAcross", o + 76, 3, 2);
        b.u8(l + ".NumDown", o + 77, 11, 7);
        b.f64(l + ".PageWidth", o + 78, 8.5, 8.27);
        b.f64(l + ".PageHeight", o + 86, 11, 11.69);
        b.str(l + ".PaperName", o + 94, 20, "Letter", "A4");
        b.flag(l + ".Portrait", o + 115, true, false);
    }
    for (std::size_t i = 0; i < 6; ++i)
        b.flag(at("VuccBands", i), 6004 + i, true, i % 2 == 0);
    b.u8("VuccGridLength", 6010, 2, 4);
}

void addCw(LayoutBuilder &b)
{
    b.i32("Speed", 6012, 20, 28);
    b.i32("wpm", 6016, 20, 25);
    b.i32("weight", 6020, 100, 110);
    b.i32("tone", 6024, 850, 700);
    b.flag("sidetone", 6028, true, false);
    b.flag("marquee", 6029, true, false);
    b.flag("immediate", 6030, true, false);
    b.u8("hardware_cwport", 6031, 1, 5);
    b.u8("hardware_PTTDelay", 6032, 0, 30);
    b.flag("showfunc", 6033, true, false);
    // Only four built-in key texts are given; CWKEYS spans 6034..7249, leaving 7250 and 7251 as
    // fill before Imp_syntax.
    b.keys("CWKEYS", 6034, {"CQ|CQ CQ CQ DE %~ %~", "Reply|%@ DE %~ 599 %#", "TnxQRZ|%@ TNX %& QRZ %~", "QRZ|%~ QRZ"});
}

void addStationControl(LayoutBuilder &b)
{
    b.flag("Imp_syntax", 7252, false, true);
    b.flag("imp_prefix", 7253, true, false);
    b.flag("imp_zone", 7254, false, true);
    b.i32("imp_action", 7256, 1, 2);
    b.u8("Rotator_type", 7260, 1, 6);
    b.u8("Rotator_port", 7261, 1, 2);
    b.i32("OFFSET", 7264, 90, -45);
    b.i32("CORRECTION", 7268, 0, 5);
    // Built-in gives 2 for band 3, 1 for bands 4..11 and 0 for the rest; foreign is band % 4, so
    // band 5 holds 1 in both images.
    for (std::size_t band = 1; band <= 15; ++band)
        b.u8(at("RotatorBands", band), 7272 + band, band == 3 ? 2 : (band >= 4 && band <= 11 ? 1 : 0),
             static_cast<std::int64_t>(band % 4));
    b.str("Rotator_Message", 7288, 60, "ThunderForm|ARSWIN", "RotorForm|Rotor");
    b.u8("F_Band_type", 7352, 1, 2);
    b.u8("F_Band_Port", 7353, 1, 3);
    b.u8("F_Band_sel", 7354, 1, 2);
    // 255 is the largest value a u8 field holds.
    b.u8("Projection", 7360, 255, 4);
    b.i32("Water", 7364, 0xFFFF00, 0x800000);
    b.i32("Land", 7368, 0x008000, 0x00C000);
    // Foreign values 7 * i reach 217 for i = 31, which still fits one byte.
    for (std::size_t i = 0; i < 32; ++i)
        b.u8(at("MapView", i), 7376 + i, 0, static_cast<std::int64_t>(7 * i));
    // The built-in image turns every layer on except index 5.
    for (std::size_t i = 0; i < 16; ++i)
        b.flag(at("MapLayers", i), 7408 + i, i != 5, i % 2 == 1);
    for (std::size_t i = 0; i < 5; ++i)
        b.flag(at("MapOptions", i), 7424 + i, false, true);
}

void addPsk31(LayoutBuilder &b)
{
    b.u16("PSK31.CenterFreq", 7432, 1500, 1000);
    b.u16("PSK31.MainFreq", 7434, 1500, 1200);
    b.u16("PSK31.FreqChan2", 7436, 1600, 1700);
    const char *names[] = {"Mode", "AFC", "Net", "Smooth", "AFCRange", "BaseLine", "SlowMeter", "ThreshHold",
                           "Display", "Split1", "Split2", "Split3", "KEYING", "KEYDTR", "OTHERH", "CHAN2",
                           "AltColors", "Scale"};
    const std::int64_t builtIn[] = {0, 1, 1, 3, 100, 30, 1, 50, 1, 30, 30, 75, 1, 1, 0, 0, 0, 1};
    const std::int64_t foreign[] = {1, 0, 0, 2, 50, 20, 0, 40, 2, 35, 25, 60, 4, 0, 1, 1, 1, 2};
    // The three arrays are parallel, and the loop count 18 must match their length; these bytes
    // fill 7438..7455, right before PSK31KEYS at 7456.
    for (std::size_t i = 0; i < 18; ++i)
        b.u8(std::string("PSK31.") + names[i], 7438 + i, builtIn[i], foreign[i]);
    // F16's text is this program's own.
    b.keys("PSK31KEYS", 7456,
           {"CQ|%X%Mcq cq cq de %~ %~%Mcq cq cq de %~ %~ pse kkk%M%e",
            "QRZ|%X%Mqrz qrz qrz de %~ %~ qrz qrz pse kkk%e",
            "ReplCQ|%X%M%@ %@ de %~ %~ %~ pse kkk%M%e",
            "TnxCall|%X%M%@ %@ Tnx for the call %n%MYour RST is %$ %$%18",
            "TnxRST|%X%M%@ de %~ tnx for RST %& %n%18",
            "2xRST|%X%M%@ de %~ Tnx for report %& %n, your RST is %$ %$%18",
            "Start|%M%@ %@ de %~ %~%M",
            "BTU|%MBTU %n %@ de %~ pse kkk%M%e",
            "CQDX|%X%Mcqdx cqdx de %~ %~ %~%Mcqdx cqdx de %~ %~ %~ pse kkk%e",
            "Brag|%M%fbrag.txt%%M",
            "TnxBrag|%MTnx for your station description %n, here is mine.%M%fbrag.txt%%M",
            "End-L|%MIt was nice to chat with you %n, hope to meet you again soon.%17%16",
            "End-S|%MTnx for nice QSO %n.%16",
            "SK|%M73 73 de %~ sk sk%M%C%e",
            "QSL|%MI appreciate your QSL %n and I will QSL 100%%",
            "MyName|%MMy name is ... and my QTH is ...%M"});
}

} // namespace

// Returns the same vector on every call; the lambda runs once, on first use, and C++ makes that
// initialisation thread-safe. The adders run in ascending offset order, which is also the order in
// which BuildImage writes the fields.
const std::vector<LayoutField> &DocumentedLayout()
{
    static const std::vector<LayoutField> layout = [] {
        LayoutBuilder b;
        addHeader(b);
        addPersonal(b);
        addQso(b);
        addRadioAndPacket(b);
        addRtty(b);
        addStation(b);
        addReportsAndLabels(b);
        addScannerAndCustomLabels(b);
        addCw(b);
        addStationControl(b);
        addPsk31(b);
        return b.fields;
    }();
    return layout;
}

} // namespace vellum::test
