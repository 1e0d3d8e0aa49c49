/*
 * Writes one QSO record as a text line through an import filter. LineWriter either starts from 255
 * blanks and overwrites each placed field's columns, or fills one value per field for a
 * comma-separated filter. Line() puts the fields in turn, and the helpers for dates, band, mode,
 * flags and places turn record values into the notation of each field's format. The result is
 * either the column line cut to RecLen (or stripped of trailing blanks) or the values joined by
 * commas in DelimitedFieldOrder. WriteFilterRecord marks the callsign's note, appends the line
 * and, when note 1 follows the QSO, the note on its own line.
 */
#include "filterwriter.h"

#include "delimitedline.h"
#include "delimitedtext.h"
#include "filterformats.h"
#include "importfilter.h"
#include "prefixmap.h"

#include "config/configsettings.h"
#include "country/countrydata.h"
#include "country/iota.h"
#include "logstore/daytime.h"
#include "logstore/notes.h"
#include "logstore/qsorec.h"
#include "logstore/qsotables.h"
#include "logstore/report.h"
#include "logstore/trim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vellum {

namespace {

// Indexed by month minus 1 for the date layouts with a three-letter month.
constexpr std::array<const char *, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Keeps the last two digits, padded with a zero: 2024 gives "24" and 7 gives "07".
std::string twoDigits(int value)
{
    std::string text = std::to_string(value % 100);
    return text.size() < 2 ? "0" + text : text;
}

// Pads on the left up to width and never cuts: ("80", 3) gives " 80"; longer text is returned
// unchanged.
std::string rightAligned(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

// Pads on the right up to width and never cuts longer text.
std::string leftAligned(std::string text, std::size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

/// The index of a band among the codes of a numbered band format; -1 when it has none.
int codeOfBand(int band, std::initializer_list<std::pair<int, const char *>> codes)
{
    // Each name is resolved with BandOfName; the first code whose name resolves to the band is
    // returned.
    for (auto [code, name] : codes)
        if (BandOfName(name) == band)
            return code;
    return -1;
}

/// The letters of the one-character mode formats for phone, CW and digital.
struct GroupLetters {
    int format;
    const char *letters; // phone, CW, digital
};
// modeText picks the letter at index group minus 1 in the string of the matching format.
constexpr std::array<GroupLetters, 5> ModeLetters = {{{ModeFormat::Digit1Cw, "312"},
                                                      {ModeFormat::Digit0Cw, "102"},
                                                      {ModeFormat::LetterCpr, "PCR"},
                                                      {ModeFormat::LetterCsr, "SCR"},
                                                      {ModeFormat::DigitUsb, "025"}}};

/// Writes the fields of one QSO into a line of 255 blanks, or into the values
/// of a comma-separated line.
class LineWriter {
public:
    // The line starts as 255 blanks, so fields left unwritten stay blank and every column write
    // keeps the length at 255.
    LineWriter(const TQsoRec &qso, const ImportFilter &filter, const FilterWriteSources &sources)
        : m_qso(qso), m_filter(filter), m_sources(sources), m_delimited(IsDelimitedFilter(filter)), m_line(255, ' ')
    {
    }
    std::string Line();

private:
    const FieldSpec &spec(int field) const { return m_filter.FieldSpecs[static_cast<std::size_t>(field)]; }
    /// Puts text at the field's columns, cut to its length (or `length`), never
    /// past column 255; or makes it the field's value, without the blanks that
    /// align it in columns.
    void put(int field, std::string_view text, int length = 0)
    {
        const FieldSpec &s = spec(field);
        // Position 0 means the filter does not place this field, so nothing is written for it.
        if (s.position == 0)
            return;
        if (m_delimited) {
            // A delimited value is cut to the override length (or the field's length), then
            // trimmed, and converted for a UTF-8 file with the record's extra data.
            std::string_view value = Trim(text.substr(0, length > 0 ? length : s.length));
            m_values[static_cast<std::size_t>(field)] =
                ReadsUtf8(m_filter) ? TextForUtf8File(value, field, m_qso.Extra) : std::string(value);
            return;
        }
        std::size_t start = s.position - 1u;
        // Room is limited to the columns left on the line: position 250 with length 12 gives start
        // 249 and room 6.
        std::size_t room = std::min<std::size_t>(length > 0 ? length : s.length, m_line.size() - start);
        text = text.substr(0, room);
        // Replacing exactly text.size() characters overwrites in place; a shorter text leaves the
        // rest of the field's columns as they were.
        m_line.replace(start, text.size(), text);
    }
    // A format that fixes its own width wins over the length stored in the spec.
    int fieldLength(int field) const { return FixedLength(field, spec(field).format).value_or(spec(field).length); }

    void dates();
    void band();
    void mode();
    void flags();
    void places();
    std::string bandText() const;
    std::string modeText() const;
    std::string delimitedLine() const;

    const TQsoRec &m_qso;
    const ImportFilter &m_filter;
    const FilterWriteSources &m_sources;
    bool m_delimited;
    std::string m_line;
    std::array<std::string, ImportFieldCount> m_values;
};

std::string LineWriter::Line()
{
    put(ImportField::Callsign, m_qso.Call.view());
    dates();
    band();
    mode();
    put(ImportField::RstR, DecodeRst(m_qso.RstRcvd));
    put(ImportField::RstS, DecodeRst(m_qso.RstSent));
    put(ImportField::Recvd, m_qso.Recvd.view());
    // Only the WithQso format puts note 1 into the line; FollowsQso is written on the next line by
    // WriteFilterRecord.
    if (spec(ImportField::Note1).format == NoteFormat::WithQso)
        put(ImportField::Note1, m_qso.QsoNote.text());
    flags();
    places();
    // The zone is right-aligned to two columns: 5 becomes " 5".
    put(ImportField::Zone, rightAligned(std::to_string(m_qso.Zone), 2));
    put(ImportField::Group, rightAligned(std::to_string(m_qso.Group), spec(ImportField::Group).length));
    put(ImportField::AwdGroup, m_qso.CustAwd.view());
    put(ImportField::AwdValue, m_qso.CustValue.view());
    if (m_delimited)
        return delimitedLine();
    // With RecLen above 0 every line is exactly RecLen characters long, padded with blanks; with 0
    // the trailing blanks are dropped.
    return m_filter.RecLen > 0 ? m_line.substr(0, m_filter.RecLen) : std::string(TrimRight(m_line));
}

std::string LineWriter::delimitedLine() const
{
    std::string line;
    bool first = true;
    // Fields that were never put remain empty strings, so they show as empty values between the
    // commas.
    for (int field : DelimitedFieldOrder(m_filter)) {
        if (!first)
            line += ',';
        line += QuoteDelimitedValue(m_values[static_cast<std::size_t>(field)]);
        first = false;
    }
    return line;
}

void LineWriter::dates()
{
    put(ImportField::Date, FormatFilterDate(m_qso.Date, spec(ImportField::Date).format, m_filter.DateChar));
    // The flag format writes Y or N for whether any QSL date exists; the other formats write a QSL
    // date only when there is one, leaving the columns blank otherwise.
    if (spec(ImportField::QslDate).format == FlagQsoDate)
        put(ImportField::QslDate, m_qso.QslDate != 0 ? "Y" : "N");
    else if (m_qso.QslDate != 0)
        put(ImportField::QslDate, FormatFilterDate(m_qso.QslDate, spec(ImportField::QslDate).format, m_filter.DateChar));
    const int seconds = m_qso.Time;
    // Time holds seconds of the day, and a negative value means unknown. For 45296 seconds, hh is
    // 45296/3600 = 12 and mm is 754 % 60 = 34, so the formats give "12:34", "1234" or, with the
    // seconds 56, "123456".
    std::string hh = seconds < 0 ? "??" : twoDigits(seconds / 3600), mm = seconds < 0 ? "??" : twoDigits(seconds / 60 % 60);
    switch (spec(ImportField::Time).format) {
    case TimeFormat::Colon: put(ImportField::Time, hh + ":" + mm); break;
    case TimeFormat::HourMinute: put(ImportField::Time, hh + mm); break;
    default: put(ImportField::Time, seconds < 0 ? "??????" : hh + mm + twoDigits(seconds % 60)); break;
    }
}

std::string LineWriter::bandText() const
{
    const int band = m_qso.Band;
    std::string name = BandInfoOf(band).shortName;
    switch (spec(ImportField::Band).format) {
    case BandFormat::Meters3: return rightAligned(name, 3);
    // 160 m is written "16" so that it fits the two columns.
    case BandFormat::Meters2: return name == "160" ? "16" : rightAligned(name, 2);
    case BandFormat::MetersM: return leftAligned(name + "M", 4);
    case BandFormat::MetersLeft: return leftAligned(name, 3);
    case BandFormat::Code10: {
        int code = codeOfBand(band, {{1, "10m"}, {2, "15m"}, {3, "20m"}, {4, "40m"}, {5, "80m"}, {6, "160m"}});
        // A band without a code in this format is written as "0".
        return std::to_string(std::max(code, 0));
    }
    case BandFormat::Code6: {
        int code = codeOfBand(band, {{0, "2m"}, {1, "6m"}, {2, "10m"}, {3, "12m"}, {4, "15m"}, {5, "17m"}, {6, "20m"},
                                     {7, "30m"}, {8, "40m"}, {9, "80m"}, {10, "160m"}, {11, "1.2m"}, {12, "70cm"},
                                     {14, "23cm"}});
        // A band without a code in this format gives an empty text.
        return code < 0 ? std::string() : rightAligned(std::to_string(code), 2);
    }
    case BandFormat::Code160: {
        int code = codeOfBand(band, {{1, "160m"}, {2, "80m"}, {3, "40m"}, {4, "20m"}, {5, "17m"}, {6, "15m"},
                                     {7, "12m"}, {8, "10m"}, {9, "6m"}, {10, "2m"}});
        return code < 0 ? std::string() : rightAligned(std::to_string(code), 2);
    }
    default: break;
    }
    if (!IsBand(band))
        return {};
    // Frequency formats write a point 10 kHz above the band's lower edge, or 25 kHz above the
    // configured CW boundary for mode group 1. For a lower edge of 14000 kHz this is 14010 kHz,
    // and the MHz format gives 14010/1000 rounded, which is "14".
    double kHz = static_cast<double>(BandInfoOf(band).lowKHz) + 10;
    if (ModeGroupOf(m_qso.Mode) == 1 && m_sources.config)
        kHz = CwCutoffKHz(*m_sources.config, band) + 25;
    double value = spec(ImportField::Band).format == BandFormat::FreqMHz ? kHz / 1000 : kHz;
    return rightAligned(std::to_string(std::llround(value)), spec(ImportField::Band).length);
}

// Passing the format's length makes put use the width the format fixes, not just the spec's stored
// length.
void LineWriter::band() { put(ImportField::Band, bandText(), fieldLength(ImportField::Band)); }

std::string LineWriter::modeText() const
{
    const int format = spec(ImportField::Mode).format;
    const int group = ModeGroupOf(m_qso.Mode);
    std::string groupName = ModeGroupNames[static_cast<std::size_t>(group)];
    if (format == ModeFormat::CwPhoFsk || format == ModeFormat::CwSsbRtt)
        return groupName;
    if (format == ModeFormat::RightAligned)
        return rightAligned(groupName, 3);
    if (format == ModeFormat::ModeName)
        return ModeName(m_qso.Mode);
    for (const GroupLetters &letters : ModeLetters)
        if (letters.format == format)
            return group == 0 ? "?" : std::string(1, letters.letters[group - 1]);
    return {};
}

void LineWriter::mode() { put(ImportField::Mode, modeText(), fieldLength(ImportField::Mode)); }

void LineWriter::flags()
{
    auto flag = [&](int field, bool set) {
        // Format 1 writes digits (1/0); every other format writes letters (Y/N).
        bool digits = spec(field).format == 1;
        put(field, set ? (digits ? "1" : "Y") : (digits ? "0" : "N"));
    };
    flag(ImportField::Confrm, m_qso.QslFlags & QslFlag::Cnfm);
    flag(ImportField::Label, m_qso.QslFlags & QslFlag::Label);
    flag(ImportField::Qrp, m_qso.QslFlags & QslFlag::QRP);
    flag(ImportField::YLop, m_qso.QslFlags & QslFlag::YLop);
    flag(ImportField::DxccValid, m_qso.QslFlags & QslFlag::ValidDX);
    static constexpr std::array<int, 16> awardFields = {
        ImportField::AwdXAward,     ImportField::CountyAward,   ImportField::DxccBandAward, ImportField::DxccMixedAward,
        ImportField::DxccModeAward, ImportField::IotaAward,     ImportField::VuccAward,     ImportField::WasBandAward,
        ImportField::WasMixedAward, ImportField::WasModeAward,  ImportField::WazBandAward,  ImportField::WazMixedAward,
        ImportField::WazModeAward,  ImportField::WpxBandAward,  ImportField::WpxMixedAward, ImportField::WpxModeAward};
    for (std::size_t i = 0; i < awardFields.size(); ++i) {
        // awardFields[i] is paired with AwardFlagTable[i] by index, so the two lists must keep the
        // same order.
        const AwardFlagPair &bits = AwardFlagTable[i];
        bool submitted = m_qso.AwdFlags & bits.submitted, checked = m_qso.AwdFlags & bits.checked;
        const char *text = "";
        switch (spec(awardFields[i]).format) {
        // In the formats with a star, a submitted flag wins over a checked one; the default format
        // writes only whether the flag is checked.
        case AwardFormat::YesNoStar: text = submitted ? "*" : checked ? "Y" : "N"; break;
        case AwardFormat::OneZeroStar: text = submitted ? "*" : checked ? "1" : "0"; break;
        case AwardFormat::ZeroOneTwo: text = submitted ? "1" : checked ? "2" : "0"; break;
        default: text = checked ? "2" : "0"; break;
        }
        put(awardFields[i], text);
    }
    constexpr std::array<std::string_view, 2> methods = {"XBSD$OI", "XBMD$OX"};
    // QslMethod picks one letter from its position in the string; format 1 uses the second string,
    // and values from 7 up write nothing.
    if (m_qso.QslMethod < 7)
        put(ImportField::QslMethod, methods[spec(ImportField::QslMethod).format == 1 ? 1 : 0].substr(m_qso.QslMethod, 1));
    // The satellite's one-letter code is written only for an index inside the satellite table.
    if (m_qso.Satellite < SatelliteTable.size())
        put(ImportField::Satellite, std::string(1, SatelliteTable[m_qso.Satellite].code));
}

void LineWriter::places()
{
    const TCountryData &countries = m_sources.countries;
    // Every stored format writes the prefix: older filters and editors stored 0 ("?????") for this plain field.
    if (m_qso.Country != 0 && countries.ValidCountry(m_qso.Country)) {
        std::string prefix(countries.CountryPrefix(m_qso.Country));
        // With a prefix map the prefix is replaced by its DXCC number; a prefix the map does not
        // know is kept as text.
        if (m_sources.prefixMap)
            prefix = m_sources.prefixMap->NumberOfPrefix(prefix).value_or(prefix);
        put(ImportField::Prefix, prefix);
    }
    put(ImportField::State, countries.StateAbbreviation(m_qso.State));
    // A county is written only when both a state and a county are set.
    if (m_qso.State != 0 && m_qso.County != 0)
        put(ImportField::County, countries.CountyName(m_qso.State, m_qso.County));
    // Fixed columns keep the stored form ("EU005") older programs read; a
    // comma-separated file shows the reference as people write it ("EU-005").
    bool dashRoom = m_delimited && spec(ImportField::Iota).length >= ShownIotaLength;
    put(ImportField::Iota, dashRoom ? ShownIota(m_qso.Iota.view()) : m_qso.Iota.str());
    put(ImportField::Grid, m_qso.Grid.view());
}

} // namespace

// Lays out a day number by the layout of its format, placing each part at its 1-based column. The
// blanks left between parts become the separator only in the separated formats, so "05 03 24"
// becomes "05/03/24" with '/'. An unknown format or day 0 gives an empty text.
std::string FormatFilterDate(std::uint16_t day, int format, char dateChar)
{
    const DateLayout *layout = DateLayoutOf(format);
    if (!layout || day == 0)
        return {};
    CalendarDate date = SplitDayNumber(day);
    std::string text(static_cast<std::size_t>(layout->length), ' ');
    auto place = [&text](int at, const std::string &part) { text.replace(static_cast<std::size_t>(at - 1), part.size(), part); };
    place(layout->yearAt, layout->yearWidth == 4 ? std::to_string(date.year) : twoDigits(date.year));
    place(layout->monthAt, layout->monthWidth == 3 ? MonthNames[static_cast<std::size_t>(date.month - 1)] : twoDigits(date.month));
    place(layout->dayAt, twoDigits(date.day));
    // Formats 13 and 16 fix their own separators; the others use dateChar, or '/' when it is 0.
    char separator = format == 13 ? '\\' : format == 16 ? '-' : dateChar != 0 ? dateChar : '/';
    bool separated = (format >= 2 && format <= 9) || format == 12 || format == 13 || format == 16;
    if (!separated)
        return text;
    for (char &c : text)
        if (c == ' ')
            c = separator;
    return text;
}

void WriteFilterRecord(std::string &out, const TQsoRec &qso, const ImportFilter &filter,
                       const FilterWriteSources &sources)
{
    // Marks the callsign in the notes only when it has a note there.
    if (sources.notes.IndexOfCall(qso.Call.view()) >= 0)
        sources.notes.MarkCall(qso.Call.view());
    out += LineWriter(qso, filter, sources).Line();
    out += "\r\n";
    if (filter.FieldSpecs[ImportField::Note1].format == NoteFormat::FollowsQso) {
        // The note line gets the same UTF-8 conversion that put applies to delimited values.
        out += ReadsUtf8(filter) ? TextForUtf8File(qso.QsoNote.text(), ImportField::Note1, qso.Extra)
                                 : std::string(qso.QsoNote.text());
        out += "\r\n";
    }
}

} // namespace vellum
