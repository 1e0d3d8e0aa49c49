/*
 * Reads QSO records from a text file laid out by an import filter, either in fixed columns or as
 * comma-separated values, and turns each field's text into a stored QSO. Read takes the next
 * non-blank line, joins a quoted value that runs over line ends, skips a title line at the start,
 * and builds a QsoLine that maps each field to where its text starts. It then records the line's
 * problems and kept UTF-8 values, takes any notes that follow on their own lines, and lets Fields
 * convert every field in a fixed order before ImportFields completes the QSO. The free functions
 * parse dates, bands and modes by the stored format numbers of filterformats.h. Unreadable values
 * go into the QSO's error list, and the date, time, band and mode are then given defaults.
 */
#include "filterreader.h"

#include "adifmodes.h"
#include "delimitedline.h"
#include "delimitedtext.h"
#include "detail/text.h"
#include "filterformats.h"
#include "importfields.h"
#include "importfilter.h"

#include "config/configrecord.h"
#include "country/countrydata.h"
#include "country/resolver.h"
#include "logstore/compare.h"
#include "logstore/daytime.h"
#include "logstore/qsotables.h"
#include "logstore/trim.h"

#include <algorithm>
#include <array>
#include <string>

namespace vellum {

namespace {

// Matched without regard to letter case by monthAt; a name's index plus one is its month number.
constexpr std::array<const char *, 12> MonthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// A first letter from this set marks the QSO confirmed; used by the Confrm field and by the flag
// format of QSL Date.
constexpr std::string_view ConfirmLetters = "1FJRSXYfjrsxy";
// The first letters that set the Label, QRP and YL operator flags.
constexpr std::string_view FlagLetters = "1XYxy";
// A letter's index is the satellite number stored; satellite() takes only indexes from 2 on from
// this table.
constexpr std::string_view SatelliteLetters = "XNBJLSAKTO";
// Letters of the QSL methods for format 0 and format 1 of QslMethod; a letter's position is the
// stored method, so both strings keep the same order.
constexpr std::array<std::string_view, 2> QslMethodLetters = {"XBSD$OI", "XBMD$OX"};

/// The award flag pair (AwardFlagTable) of each award flag field; -1 for other fields.
int awardPairOf(int field)
{
    // Fields from WasBandAward to WpxModeAward must stay numbered one after another, since their
    // pair is 7 plus their distance from WasBandAward.
    switch (field) {
    case ImportField::AwdXAward: return 0;
    case ImportField::CountyAward: return 1;
    case ImportField::DxccBandAward: return 2;
    case ImportField::DxccMixedAward: return 3;
    case ImportField::DxccModeAward: return 4;
    case ImportField::IotaAward: return 5;
    case ImportField::VuccAward: return 6;
    default:
        return field >= ImportField::WasBandAward && field <= ImportField::WpxModeAward
                   ? 7 + (field - ImportField::WasBandAward)
                   : -1;
    }
}

/// The number of the digits at text[at, at + width); -1 when one is no digit or lies outside.
int numberAt(std::string_view text, int at, int width)
{
    // The column is 1-based: in "20240315", column 5 with width 2 reads "03" and gives 3, while
    // column 8 with width 2 runs past the end and gives -1.
    if (at < 1 || static_cast<std::size_t>(at - 1 + width) > text.size())
        return -1;
    int value = 0;
    for (char c : text.substr(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(width))) {
        if (!text::IsDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

int monthAt(std::string_view text, int at, int width)
{
    // Only a width of 3 means a month name; any other width is read as digits.
    if (width != 3)
        return numberAt(text, at, width);
    if (at < 1 || static_cast<std::size_t>(at - 1 + 3) > text.size())
        return -1;
    std::string_view name = text.substr(static_cast<std::size_t>(at - 1), 3);
    // "mar" or "Mar" gives 3; a name that is none of the twelve gives -1, which ParseFilterDate
    // rejects.
    for (std::size_t i = 0; i < MonthNames.size(); ++i)
        if (CompareNoCase(name, MonthNames[i]) == 0)
            return static_cast<int>(i) + 1;
    return -1;
}

std::string_view dropLeadingBlanks(std::string_view text)
{
    // At least one character is kept, so a field of blanks only becomes " " rather than empty.
    while (text.size() > 1 && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

int bandOfCode(std::string_view text, std::initializer_list<std::pair<int, const char *>> codes)
{
    std::string_view value = Trim(text);
    // Only one or two digits make a code; any other text gives 0, which the caller reports.
    if (value.empty() || value.size() > 2 || !std::all_of(value.begin(), value.end(), text::IsDigit))
        return 0;
    // With the Code160 table "3" gives 40m; a code missing from the table, such as 13 with the
    // Code6 table, gives 0.
    int code = std::stoi(std::string(value));
    for (auto [number, name] : codes)
        if (number == code)
            return BandOfName(name);
    return 0;
}

int classicBandOfFreq(std::int64_t kHz)
{
    // The first band that holds the frequency wins; band 0 is never tried.
    for (int band = 1; band < BandCount; ++band)
        if (BandHoldsFreq(band, kHz))
            return band;
    return 0;
}

int bandOfFrequency(std::string_view text, bool megahertz)
{
    std::string_view value = Trim(text);
    // "SAT" gives band 15 directly, the same band satellite() sets for a satellite QSO.
    if (CompareNoCase(value, "SAT") == 0)
        return 15;
    // A trailing point such as "14." is dropped before parsing.
    if (!value.empty() && value.back() == '.')
        value.remove_suffix(1);
    std::optional<std::int64_t> thousandths = ParseMegahertz(value); // the number times 1000
    if (!thousandths)
        return 0;
    // "14.074" in a MHz column gives 14074 thousandths, which are already kHz; "14074" in a kHz
    // column gives 14074000 thousandths, divided back to 14074.
    std::int64_t kHz = megahertz ? *thousandths : *thousandths / 1000;
    // The classic bands first, for the number and then for its thousandth: a
    // "Freq KHz" column holding Hz (1297262000) stays on 23cm, as it was before
    // the millimetre bands (which that number would name) joined the table.
    for (auto inBands : {classicBandOfFreq, BandOfFreq})
        for (std::int64_t value : {kHz, kHz / 1000})
            if (int band = inBands(value))
                return band;
    return 0;
}

int modeOfLetter(char c, std::string_view letters, std::initializer_list<const char *> modes)
{
    std::size_t at = letters.find(c);
    // Letters and modes are matched by position, so each letters string must be as long as its
    // mode list.
    if (c == '\0' || at == std::string_view::npos)
        return 0;
    return ModeOfName(*(modes.begin() + at));
}

constexpr std::size_t ModeNameWidth = 4; // the columns of the mode-name format

/// A mode in the mode-name format: the classic names and their aliases, the
/// names the ADIF import reads (FT8, FT4, JS8, DMR ...), and a longer name cut to
/// the column's width (OLIV for OLIVIA) when only one mode begins so.
int modeOfNameColumn(std::string_view text)
{
    // The alias table is tried on the untrimmed text first, then the ADIF names on the trimmed
    // text.
    if (int mode = ParseModeAlias(text))
        return mode;
    std::string_view name = Trim(text);
    if (int mode = ModeOfAdifName(name))
        return mode;
    // Only a name filling all four columns can be a cut longer name; a shorter one was whole and
    // matched nothing.
    return name.size() == ModeNameWidth ? ModeOfAdifNameStart(name) : 0;
}

} // namespace

std::optional<std::uint16_t> ParseFilterDate(std::string_view text, int format)
{
    // "Flag QSO date" and unknown formats have no layout, so they never give a date.
    const DateLayout *layout = DateLayoutOf(format);
    if (!layout)
        return std::nullopt;
    int year = numberAt(text, layout->yearAt, layout->yearWidth);
    int month = monthAt(text, layout->monthAt, layout->monthWidth);
    int day = numberAt(text, layout->dayAt, layout->dayWidth);
    // A year of 0 passes here, but month and day must be positive.
    if (year < 0 || month <= 0 || day <= 0)
        return std::nullopt;
    // Two-digit years turn at 30: "29" becomes 2029 and "30" becomes 1930.
    if (layout->yearWidth == 2)
        year += year < 30 ? 2000 : 1900;
    std::optional<std::uint16_t> number = DayNumber(year, month, day);
    if (!number)
        return std::nullopt;
    // Converting back and comparing keeps only a day number whose date is the one read, the year
    // compared by its last two digits.
    CalendarDate back = SplitDayNumber(*number);
    if (back.year % 100 != year % 100 || back.month != month || back.day != day)
        return std::nullopt;
    return number;
}

int ParseFilterBand(std::string_view text, int format)
{
    // Leading blanks go first, so the fixed widths below count from the first non-blank character.
    text = dropLeadingBlanks(text);
    switch (format) {
    case BandFormat::Meters3: return ParseBand(Trim(text.substr(0, 3)));
    case BandFormat::Meters2: {
        std::string_view value = Trim(text.substr(0, 2));
        // Two columns cannot hold "160", so "16" stands for 160m.
        return value == "16" ? ParseBand("160") : ParseBand(value);
    }
    case BandFormat::MetersM: {
        std::string value(Trim(text.substr(0, 4)));
        // A trailing M in either case is dropped, so "20M" reads as "20"; when nothing remains the
        // result is 0.
        if (!value.empty() && (value.back() == 'M' || value.back() == 'm'))
            value.pop_back();
        return value.empty() ? 0 : ParseBand(value);
    }
    case BandFormat::MetersLeft: return ParseBand(Trim(text.substr(0, 3)));
    case BandFormat::Code10: {
        constexpr std::array<const char *, 6> bands = {"10m", "15m", "20m", "40m", "80m", "160m"};
        char c = text.empty() ? '\0' : text.front();
        // Digits 1 to 6 index the list, so "3" gives 20m; any other first character gives 0.
        return c >= '1' && c <= '6' ? BandOfName(bands[static_cast<std::size_t>(c - '1')]) : 0;
    }
    case BandFormat::Code6:
        return bandOfCode(text.substr(0, 2), {{0, "2m"}, {1, "6m"}, {2, "10m"}, {3, "12m"}, {4, "15m"}, {5, "17m"},
                                              {6, "20m"}, {7, "30m"}, {8, "40m"}, {9, "80m"}, {10, "160m"},
                                              {11, "1.2m"}, {12, "70cm"}, {14, "23cm"}});
    case BandFormat::Code160:
        return bandOfCode(text.substr(0, 2), {{1, "160m"}, {2, "80m"}, {3, "40m"}, {4, "20m"}, {5, "17m"}, {6, "15m"},
                                              {7, "12m"}, {8, "10m"}, {9, "6m"}, {10, "2m"}});
    case BandFormat::FreqMHz: return bandOfFrequency(text, true);
    case BandFormat::FreqKHz: return bandOfFrequency(text, false);
    default: return 0;
    }
}

int ParseFilterMode(std::string_view text, int format)
{
    // The one-letter formats look only at the first character; an empty text gives '\0', which
    // modeOfLetter rejects.
    char c = text.empty() ? '\0' : text.front();
    switch (format) {
    case ModeFormat::CwPhoFsk:
    case ModeFormat::CwSsbRtt:
    // These three formats read the first three characters as a mode name; mode() has already taken
    // the leading blanks off a right-aligned value.
    case ModeFormat::RightAligned: return ParseModeAlias(text.substr(0, 3));
    case ModeFormat::ModeName: return modeOfNameColumn(text.substr(0, ModeNameWidth));
    case ModeFormat::Digit1Cw: return modeOfLetter(c, "123", {"CW", "RTTY", "SSB"});
    case ModeFormat::Digit0Cw: return modeOfLetter(c, "012", {"CW", "SSB", "RTTY"});
    case ModeFormat::LetterCpr: return modeOfLetter(c, "CPR", {"CW", "SSB", "RTTY"});
    case ModeFormat::LetterCsr: return modeOfLetter(c, "CSR", {"CW", "SSB", "RTTY"});
    // Several digits share a mode: 0, 1, 3 and 4 all give SSB.
    case ModeFormat::DigitUsb: return modeOfLetter(c, "0134256", {"SSB", "SSB", "SSB", "SSB", "CW", "RTTY", "RTTY"});
    default: return 0;
    }
}

// --- one record --------------------------------------------------------------------

/// The text each field of one QSO line starts with: the rest of a fixed-column
/// line from the field's column on (the line filled with blanks to 255
/// characters), or the field's value of a comma-separated line.
class FilterRecordReader::QsoLine {
public:
    QsoLine(std::string_view line, const ImportFilter &filter);
    // Copying is deleted because m_from holds views into this object's own m_line or m_values, and
    // a copy's views would still point into the original.
    QsoLine(const QsoLine &) = delete;
    QsoLine &operator=(const QsoLine &) = delete;

    /// The text from the field's start on; empty for a field without a value.
    std::string_view From(int field) const { return m_from[static_cast<std::size_t>(field)]; }
    /// What stands in the field: the characters of its columns, or its whole value
    /// (longer than the field's length when the line gave more: the record's own field decides what fits).
    std::string_view Own(int field) const
    {
        // In fixed columns the field's length cuts off the rest of the line; a delimited value is
        // given whole, so AddProblems can report one longer than its field.
        return m_delimited ? From(field) : From(field).substr(0, m_filter.FieldSpecs[static_cast<std::size_t>(field)].length);
    }
    /// Tells what the line holds that its fields cannot take whole: an open quote, more values than fields, values
    /// longer than their field.
    void AddProblems(ImportedQso &q) const;
    /// Keeps with the QSO the UTF-8 values that cp1252 could not hold.
    void KeepUtf8(ImportedQso &q) const;

private:
    const ImportFilter &m_filter;
    // Set once from the filter; it decides how the line is split and whether AddProblems checks
    // anything.
    bool m_delimited;
    // The padded copy of a fixed-column line that the m_from views point into.
    std::string m_line;
    DelimitedValues m_values;
    std::vector<std::pair<int, std::string>> m_keptUtf8; ///< field, its value as the file wrote it
    // How many fields the delimited filter places, compared with the number of values found on the
    // line.
    std::size_t m_fieldCount = 0;
    // One view per field, left empty for unplaced fields and for fields beyond the line's values.
    std::array<std::string_view, ImportFieldCount> m_from{};
};

FilterRecordReader::QsoLine::QsoLine(std::string_view line, const ImportFilter &filter)
    : m_filter(filter), m_delimited(IsDelimitedFilter(filter))
{
    if (!m_delimited) {
        m_line = line;
        // Padding with blanks gives every placed field a text even on a short line, so columns
        // past the line's end read as blanks.
        m_line.resize(std::max(m_line.size(), FilterLineCapacity), ' ');
        for (int field = 0; field < ImportFieldCount; ++field)
            if (std::size_t position = filter.FieldSpecs[static_cast<std::size_t>(field)].position; position != 0)
                m_from[static_cast<std::size_t>(field)] = std::string_view(m_line).substr(position - 1);
        return;
    }
    m_values = SplitDelimitedLine(line);
    // Values are matched to fields in the filter's delimited order; extra values get no field and
    // are reported by AddProblems.
    std::vector<int> order = DelimitedFieldOrder(filter);
    m_fieldCount = order.size();
    for (std::size_t i = 0; i < order.size() && i < m_values.values.size(); ++i) {
        std::string &value = m_values.values[i];
        // The file's value is copied into m_keptUtf8 before its conversion replaces it, so the
        // kept text is what the file wrote.
        if (ReadsUtf8(filter)) {
            ImportedText text = TextFromUtf8File(value);
            if (text.lossy)
                m_keptUtf8.emplace_back(order[i], value);
            value = std::move(text.text);
        }
        // The view points into m_values, which this object does not change after the loop.
        m_from[static_cast<std::size_t>(order[i])] = value;
    }
}

void FilterRecordReader::QsoLine::KeepUtf8(ImportedQso &q) const
{
    // Each kept value goes into the QSO's extra data under the name KeptUtf8Name gives its field.
    for (const auto &[field, value] : m_keptUtf8)
        q.qso.Extra.Set(KeptUtf8Name(field), value);
}

void FilterRecordReader::QsoLine::AddProblems(ImportedQso &q) const
{
    // A fixed-column line cannot hold extra values or values longer than their columns, so only
    // delimited lines are checked.
    if (!m_delimited)
        return;
    if (m_values.unterminatedQuote)
        q.errors.Add(EntryKind::Error, "Line", "a quote is not closed");
    if (m_values.values.size() > m_fieldCount)
        q.errors.Add(EntryKind::Error, "Line",
                     std::to_string(m_values.values.size()) + " values, more than the " + std::to_string(m_fieldCount) +
                         " fields of the filter");
    for (int field = 0; field < ImportFieldCount; ++field) {
        std::size_t length = m_filter.FieldSpecs[static_cast<std::size_t>(field)].length;
        // An unplaced field has an empty view, so it is never reported here.
        if (From(field).size() > length)
            q.errors.Add(EntryKind::Error, ImportFieldNames[static_cast<std::size_t>(field)].name,
                         "more than " + std::to_string(length) + " characters");
    }
}

/// The fields of one QSO line, read in their order.
class FilterRecordReader::Fields {
public:
    // Read builds Fields as a temporary, so every reference held here lives at least as long as
    // the ReadAll call.
    Fields(const FilterRecordReader &reader, const QsoLine &line, ImportedQso &q)
        : m_reader(reader), m_filter(reader.m_fields.Filter()), m_q(q), m_line(line)
    {
    }

    void ReadAll();

private:
    const FieldSpec &spec(int field) const { return m_filter.FieldSpecs[static_cast<std::size_t>(field)]; }
    bool placed(int field) const { return spec(field).position != 0; }
    /// The field's text: `length` characters from its start, or what stands in the field when 0.
    std::string_view text(int field, int length = 0) const
    {
        // With a length the text may run past the field's own columns; the band, mode, time and
        // date readers use this for fixed-length formats.
        return length > 0 ? m_line.From(field).substr(0, static_cast<std::size_t>(length)) : m_line.Own(field);
    }
    std::string_view trimmed(int field, int length = 0) const { return TrimRight(text(field, length)); }
    char letter(int field) const
    {
        std::string_view t = text(field, 1);
        // A blank stands for an empty field, so none of the letter sets matches it.
        return t.empty() ? ' ' : t.front();
    }
    void error(EntryKind kind, int field, std::string_view value)
    {
        m_q.errors.Add(kind, ImportFieldNames[static_cast<std::size_t>(field)].name, value);
    }
    // Only adds bits; flags set earlier, such as by Confrm or the award flags, stay set.
    void setFlag(std::uint8_t flag) { m_q.qso.QslFlags = static_cast<std::uint8_t>(m_q.qso.QslFlags | flag); }

    /// The date at the field's columns; nothing when not placed, empty or invalid (then told and `invalid` set).
    std::optional<std::uint16_t> date(int field, bool &invalid);
    void time();
    void band();
    void mode();
    void report(int field, bool sent);
    void notes();
    void state();
    void county();
    void qsl();
    void flags();
    void satellite();
    void awardFlags();
    void numbers();
    void customAward();

    const FilterRecordReader &m_reader;
    const ImportFilter &m_filter;
    ImportedQso &m_q;
    const QsoLine &m_line;
};

void FilterRecordReader::Fields::ReadAll()
{
    ImportFields &fields = m_reader.m_fields;
    // The callsign comes first because state() resolves the country from the callsign and the
    // date.
    fields.SetCallsign(m_q, placed(ImportField::Callsign) ? Trim(text(ImportField::Callsign)) : std::string_view());
    bool invalid = false;
    // An absent or empty date leaves the QSO's date as it was; only a present but unreadable one
    // is replaced by today.
    if (std::optional<std::uint16_t> day = date(ImportField::Date, invalid))
        m_q.qso.Date = *day;
    else if (invalid)
        m_q.qso.Date = fields.Today(); // the invalid date is told once, with its text
    // '0', 'N' or 'n' clear the valid DXCC flag; any other letter leaves it set.
    if (placed(ImportField::DxccValid) && std::string_view("0Nn").find(letter(ImportField::DxccValid)) != std::string_view::npos)
        m_q.qso.QslFlags = static_cast<std::uint8_t>(m_q.qso.QslFlags & ~QslFlag::ValidDX);
    if (placed(ImportField::Prefix))
        fields.SetPrefix(m_q, trimmed(ImportField::Prefix));
    time();
    // satellite() runs later and may replace the band read here.
    band();
    mode();
    report(ImportField::RstR, false);
    report(ImportField::RstS, true);
    // The received exchange is trimmed and upper-cased.
    if (placed(ImportField::Recvd))
        m_q.qso.Recvd = UpperAscii(Trim(text(ImportField::Recvd)));
    if (placed(ImportField::Confrm) && ConfirmLetters.find(letter(ImportField::Confrm)) != std::string_view::npos)
        setFlag(QslFlag::Cnfm);
    // Notes with the follows-QSO format are skipped by notes(); readFollowingNotes has already
    // added them.
    notes();
    // state() needs the callsign and date, and county() needs the state found here, so this order
    // must be kept.
    state();
    county();
    // Dashes are placeholders for no value: "-----" for IOTA and a leading "--" for the grid.
    if (placed(ImportField::Iota) && trimmed(ImportField::Iota) != "-----")
        fields.SetIota(m_q, Trim(text(ImportField::Iota)));
    if (placed(ImportField::Grid) && trimmed(ImportField::Grid).substr(0, 2) != "--")
        fields.SetGrid(m_q, Trim(text(ImportField::Grid)));
    // qsl() must come after the date, since the flag format of QSL Date copies the QSO's date.
    qsl();
    flags();
    satellite();
    // Award flags may also set the confirmed flag, as Confrm did above.
    awardFlags();
    numbers();
    customAward();
}

std::optional<std::uint16_t> FilterRecordReader::Fields::date(int field, bool &invalid)
{
    if (!placed(field))
        return std::nullopt;
    // Formats with a layout read exactly the layout's length from the field start; others read the
    // field's own columns.
    const DateLayout *layout = DateLayoutOf(spec(field).format);
    std::string_view value = Trim(text(field, layout ? layout->length : 0));
    if (value.empty())
        return std::nullopt;
    std::optional<std::uint16_t> day = ParseFilterDate(value, spec(field).format);
    if (!day)
        error(EntryKind::Error, field, value);
    // invalid is set only when a value was present; for an absent or empty field the caller's
    // value stays.
    invalid = !day;
    return day;
}

void FilterRecordReader::Fields::time()
{
    if (!placed(ImportField::Time))
        return;
    std::string value;
    switch (spec(ImportField::Time).format) {
    case TimeFormat::Colon: {
        std::string_view from = m_line.From(ImportField::Time);
        // The colon format takes two characters, skips the separator and takes two more, so
        // "14:35" becomes "1435"; min keeps substr from failing on a short delimited value.
        value = std::string(from.substr(0, 2)) + std::string(from.substr(std::min<std::size_t>(3, from.size()), 2));
        break;
    }
    case TimeFormat::HourMinute: value = text(ImportField::Time, 4); break;
    // The seconds format, and any unknown format, reads six characters.
    default: value = text(ImportField::Time, 6); break;
    }
    m_reader.m_fields.SetTimeOfDay(m_q, value);
    // A negative time left by SetTimeOfDay becomes 0.
    if (m_q.qso.Time < 0)
        m_q.qso.Time = 0; // the invalid time is told once, with its text
}

void FilterRecordReader::Fields::band()
{
    if (!placed(ImportField::Band))
        return;
    int format = spec(ImportField::Band).format;
    std::optional<int> fixed = FixedLength(ImportField::Band, format);
    // A format with a fixed length reads that many characters; otherwise the field's own columns
    // are read.
    std::string_view value = text(ImportField::Band, fixed.value_or(0));
    int band = ParseFilterBand(value, format);
    if (band == 0) {
        error(EntryKind::Error, ImportField::Band, Trim(value));
        int fallback = m_reader.m_fields.Config().DefQSO_band;
        // An unreadable band is reported and replaced by the configured default band, or by band 5
        // when that default is no band.
        band = IsBand(fallback) ? fallback : 5;
    }
    m_q.qso.Band = static_cast<std::uint8_t>(band);
}

void FilterRecordReader::Fields::mode()
{
    if (!placed(ImportField::Mode))
        return;
    int format = spec(ImportField::Mode).format;
    // Formats without a fixed length read one character, which is all the one-letter formats need.
    std::string_view value = text(ImportField::Mode, FixedLength(ImportField::Mode, format).value_or(1));
    // A right-aligned value loses its leading blanks so that ParseModeAlias sees the name at the
    // front.
    int mode = ParseFilterMode(format == ModeFormat::RightAligned ? TrimLeft(value) : value, format);
    if (mode == 0) {
        error(EntryKind::Error, ImportField::Mode, Trim(value));
        int fallback = m_reader.m_fields.Config().DefQSO_Mode;
        // The same fallback as for the band: the configured default mode, or mode 14 when that is
        // no mode.
        mode = IsMode(fallback) ? fallback : 14;
    }
    m_q.qso.Mode = static_cast<std::uint8_t>(mode);
}

void FilterRecordReader::Fields::report(int field, bool sent)
{
    if (!placed(field))
        return; // the mode's default report
    // At most four characters after trimming, and a trailing '+' is dropped: "59+" becomes "59",
    // "599+" becomes "599".
    std::string value(Trim(text(field)).substr(0, 4));
    if (!value.empty() && value.back() == '+')
        value.pop_back();
    if (value.empty())
        return;
    // A report of "0" is stored as 0 directly instead of going through SetReport.
    if (value == "0") {
        (sent ? m_q.qso.RstSent : m_q.qso.RstRcvd) = 0;
        return;
    }
    m_reader.m_fields.SetReport(m_q, sent, value);
}

void FilterRecordReader::Fields::notes()
{
    // The three note fields follow each other from Note1, and i is the note's slot.
    for (int i = 0; i < 3; ++i) {
        int field = ImportField::Note1 + i;
        if (placed(field) && spec(field).format != NoteFormat::FollowsQso)
            ImportFields::AddNoteField(m_q, i, Trim(text(field)));
    }
}

void FilterRecordReader::Fields::state()
{
    if (!placed(ImportField::State))
        return;
    const TCountryData &countries = m_reader.m_fields.Countries();
    // A country read from its own field wins over the one resolved from callsign and date.
    std::int32_t country = m_q.importedCountry != 0
                               ? m_q.importedCountry
                               : m_reader.m_resolver.CountryOfCall(m_q.qso.Call.view(), m_q.qso.Date);
    // A known country without states skips the field; an unknown country still reads it.
    if (countries.ValidCountry(country) && countries.Country(country).hasStates == HasStatesValue::No)
        return;
    int format = spec(ImportField::State).format;
    std::string_view value = Trim(text(ImportField::State, FixedLength(ImportField::State, format).value_or(0)));
    if (value.empty())
        return;
    // A section goes through SetSection; when no state comes of it the text is reported as a
    // simple entry and nothing else is tried.
    if (format == StateFormat::Section) {
        m_reader.m_fields.SetSection(m_q, value);
        if (m_q.importedState == 0)
            error(EntryKind::Simple, ImportField::State, value);
        return;
    }
    // The county-state format keeps the last two characters, so "Kings NY" gives "NY"; a value
    // shorter than two passes whole.
    m_reader.m_fields.SetState(m_q, format == StateFormat::CountyState && value.size() >= 2
                                        ? value.substr(value.size() - 2)
                                        : value);
}

void FilterRecordReader::Fields::county()
{
    // The county needs the state found by state(); without one the field is ignored.
    if (!placed(ImportField::County) || m_q.importedState == 0)
        return;
    std::string_view name = Trim(text(ImportField::County));
    if (name.empty())
        return;
    const TCountryData &countries = m_reader.m_fields.Countries();
    // The county is looked up by the state's abbreviation and the trimmed name; 0 means not found
    // and is reported.
    std::uint16_t number = countries.CountyNumber(countries.StateAbbreviation(m_q.importedState), name);
    if (number == 0)
        error(EntryKind::Simple, ImportField::County, name);
    else
        m_q.qso.County = number;
}

void FilterRecordReader::Fields::qsl()
{
    if (placed(ImportField::QslDate)) {
        // The flag format holds no date: a confirm letter copies the QSO's date, and any other
        // letter leaves QslDate as it was.
        if (spec(ImportField::QslDate).format == FlagQsoDate) {
            if (ConfirmLetters.find(letter(ImportField::QslDate)) != std::string_view::npos)
                m_q.qso.QslDate = m_q.qso.Date;
        } else if (bool invalid = false; std::optional<std::uint16_t> day = date(ImportField::QslDate, invalid)) {
            // Only a readable date is stored; an unreadable one was reported by date() and leaves
            // QslDate as it was, with no fallback to today.
            m_q.qso.QslDate = *day;
        }
    }
    if (placed(ImportField::QslMethod)) {
        // Format 1 picks the second letter set; every other format uses the first.
        std::string_view letters = QslMethodLetters[spec(ImportField::QslMethod).format == 1 ? 1 : 0];
        // The letter is upper-cased, so lower-case letters match too; an unknown letter leaves the
        // method as it was.
        std::size_t at = letters.find(text::Upper(letter(ImportField::QslMethod)));
        if (at != std::string_view::npos)
            m_q.qso.QslMethod = static_cast<std::uint8_t>(at);
    }
}

void FilterRecordReader::Fields::flags()
{
    // Each field sets its own flag when its first letter is one of FlagLetters.
    for (auto [field, flag] : {std::pair{ImportField::Label, QslFlag::Label}, std::pair{ImportField::Qrp, QslFlag::QRP},
                               std::pair{ImportField::YLop, QslFlag::YLop}})
        if (placed(field) && FlagLetters.find(letter(field)) != std::string_view::npos)
            setFlag(flag);
}

void FilterRecordReader::Fields::satellite()
{
    // An unplaced satellite field gives satellite 1, the same value an 'N' gives.
    if (!placed(ImportField::Satellite)) {
        m_q.qso.Satellite = 1;
        return;
    }
    char c = letter(ImportField::Satellite);
    std::size_t at = SatelliteLetters.find(c);
    // Letters from index 2 on store their index as the satellite and set band 15.
    if (at != std::string_view::npos && at >= 2) {
        m_q.qso.Satellite = static_cast<std::uint8_t>(at);
        m_q.qso.Band = 15;
    } else if (c == 'N') {
        m_q.qso.Satellite = 1;
    } else if (c == 'Y' || c == 'y') {
        m_q.qso.Satellite = 9;
        m_q.qso.Band = 15;
    } else {
        // Any other character, a blank included, is reported and taken as satellite 1.
        error(EntryKind::Simple, ImportField::Satellite, std::string_view(&c, 1));
        m_q.qso.Satellite = 1;
    }
}

void FilterRecordReader::Fields::awardFlags()
{
    for (int field = 0; field < ImportFieldCount; ++field) {
        int pair = awardPairOf(field);
        if (pair < 0 || !placed(field))
            continue;
        char c = letter(field);
        bool submitted = false, checked = false;
        // The award formats read one letter: Y/y checked and '*' submitted; '1' checked and '*'
        // submitted; '1' submitted and '2' checked; the Logwin format, and any other, only '2'
        // checked.
        switch (spec(field).format) {
        case AwardFormat::YesNoStar: submitted = c == '*'; checked = c == 'Y' || c == 'y'; break;
        case AwardFormat::OneZeroStar: submitted = c == '*'; checked = c == '1'; break;
        case AwardFormat::ZeroOneTwo: submitted = c == '1'; checked = c == '2'; break;
        default: checked = c == '2'; break;
        }
        // pair indexes AwardFlagTable, which therefore needs an entry for each pair awardPairOf
        // can return.
        const AwardFlagPair &bits = AwardFlagTable[static_cast<std::size_t>(pair)];
        if (submitted)
            m_q.qso.AwdFlags |= bits.submitted;
        if (checked)
            m_q.qso.AwdFlags |= bits.checked;
        // A submitted or checked award also marks the QSO confirmed.
        if (submitted || checked)
            setFlag(QslFlag::Cnfm);
    }
}

void FilterRecordReader::Fields::numbers()
{
    // Non-digits are skipped, so "1a2" gives 12; the cap at 100000 keeps a long run of digits from
    // overflowing int.
    auto digits = [](std::string_view value) {
        int number = 0;
        for (char c : value)
            if (text::IsDigit(c))
                number = std::min(number * 10 + (c - '0'), 100000);
        return number;
    };
    if (placed(ImportField::Zone)) {
        // Only two characters are read; a zone above 40 is reported and stored as 0.
        std::string_view value = text(ImportField::Zone, 2);
        int zone = digits(value);
        if (zone > 40) {
            error(EntryKind::Simple, ImportField::Zone, value);
            zone = 0;
        }
        m_q.importedZone = static_cast<std::uint8_t>(zone);
    }
    // The group is capped at 253 before it is narrowed to a byte.
    if (placed(ImportField::Group))
        m_q.qso.Group = static_cast<std::uint8_t>(std::min(digits(text(ImportField::Group)), 253));
}

void FilterRecordReader::Fields::customAward()
{
    // A blank 10-10 column is no 10-10 number: only a value makes the QSO count for it.
    if (placed(ImportField::TenTen) && m_q.qso.CustAwd.empty() && !Trim(text(ImportField::TenTen)).empty()) {
        m_q.qso.CustAwd = "1010";
        m_q.qso.CustValue = text(ImportField::TenTen);
    }
    // Without a lookup every non-empty award id and value is reported as an error.
    const CustomAwardLookup *awards = m_reader.m_customAwards;
    if (placed(ImportField::AwdGroup)) {
        std::string_view id = Trim(text(ImportField::AwdGroup));
        // An unknown id is reported and leaves CustAwd as it was, which may still be "1010" from
        // the 10-10 field.
        if (!id.empty() && (!awards || !awards->HasAward(id)))
            error(EntryKind::Error, ImportField::AwdGroup, id);
        else if (!id.empty())
            m_q.qso.CustAwd = id;
    }
    if (placed(ImportField::AwdValue)) {
        std::string_view value = Trim(text(ImportField::AwdValue));
        // The value is checked against the award the QSO holds now, set from AwdGroup or from the
        // 10-10 field above.
        std::string_view id = m_q.qso.CustAwd.view();
        if (!value.empty() && (!awards || !awards->HasAward(id) || !awards->AllowsValue(id, value)))
            error(EntryKind::Error, ImportField::AwdValue, value);
        else if (!value.empty())
            m_q.qso.CustValue = value;
    }
}

// --- the reader ----------------------------------------------------------------------

FilterRecordReader::FilterRecordReader(LineInput &input, ImportFields &fields, const CountryResolver &resolver,
                                       const CustomAwardLookup *customAwards)
    : m_input(input), m_fields(fields), m_resolver(resolver), m_customAwards(customAwards)
{
}

bool FilterRecordReader::isTitleLine(const QsoLine &line)
{
    // Only the first line that reaches this test can be a title; the flag is cleared whatever the
    // outcome.
    bool first = m_firstLine;
    m_firstLine = false;
    if (!first)
        return false;
    bool placed = false;
    for (int field : {ImportField::Date, ImportField::Time}) {
        if (m_fields.Filter().FieldSpecs[static_cast<std::size_t>(field)].position == 0)
            continue;
        placed = true;
        std::string_view text = line.Own(field);
        // Titles fill their columns; a QSO line missing its date or time is still a QSO (with its errors).
        if (Trim(text).empty() || std::any_of(text.begin(), text.end(), text::IsDigit))
            return false;
    }
    // A filter that places neither date nor time never treats a line as a title.
    return placed;
}

std::string FilterRecordReader::withContinuation(const TextLine &line)
{
    // Fixed-column filters and lines whose quotes are all closed are returned unchanged.
    std::string record(line.text);
    if (!IsDelimitedFilter(m_fields.Filter()) || !EndsInsideQuote(line.text, false))
        return record;
    // A quoted value runs on over the line ends it holds, as spreadsheets write
    // it. A quote that the file never closes (or not within a record's reach)
    // ends at its own line's end instead, and the lines after it are QSOs again.
    const std::size_t resume = m_input.Position();
    TextLine next;
    std::string_view lineEnd = line.end;
    while (m_input.Next(next)) {
        // The line end is kept inside the value, so the quoted text holds the same breaks the file
        // had.
        record.append(lineEnd).append(next.text);
        if (!EndsInsideQuote(next.text, true))
            return record;
        // QuotedRecordReach bounds how far a joined record may grow before the joining is given
        // up.
        if (record.size() > QuotedRecordReach)
            break;
        lineEnd = next.end;
    }
    // Going back lets the lines after this one be read again as records of their own.
    m_input.Seek(resume);
    return std::string(line.text);
}

void FilterRecordReader::readFollowingNotes(ImportedQso &q)
{
    const ImportFilter &filter = m_fields.Filter();
    for (int i = 0; i < 3; ++i) {
        int field = ImportField::Note1 + i;
        // Each note with the follows-QSO format takes the next line, in note order 1 to 3.
        if (filter.FieldSpecs[static_cast<std::size_t>(field)].format != NoteFormat::FollowsQso)
            continue;
        const char *name = ImportFieldNames[static_cast<std::size_t>(field)].name;
        TextLine note;
        // A missing or cut line is reported, and the note is still added below.
        if (!m_input.Next(note))
            q.errors.Add(EntryKind::Error, name, "missing at the end of the file");
        else if (note.cut)
            q.errors.Add(EntryKind::Error, name, "more than 255 characters");
        std::string_view text = Trim(note.text);
        // Without UTF-8 reading the trimmed line is added as it stands.
        if (!ReadsUtf8(filter)) {
            ImportFields::AddNoteField(q, i, text);
            continue;
        }
        ImportedText converted = TextFromUtf8File(text);
        // A lossy conversion keeps the line as the file wrote it in the extra data, as KeepUtf8
        // does for delimited values.
        if (converted.lossy)
            q.qso.Extra.Set(KeptUtf8Name(field), text);
        ImportFields::AddNoteField(q, i, converted.text);
    }
}

RecordEnd FilterRecordReader::Read(ImportedQso &q)
{
    TextLine line;
    std::optional<QsoLine> qsoLine;
    while (!qsoLine) {
        if (!m_input.Next(line))
            return RecordEnd::EndOfInput;
        // A UTF-8 byte order mark is removed only while no line has been tested as a title yet.
        if (m_firstLine && line.text.starts_with(Utf8ByteOrderMark))
            line.text.remove_prefix(Utf8ByteOrderMark.size());
        // Blank lines are skipped before the title test, so they never count as the first line.
        if (Trim(line.text).empty())
            continue;
        // The line is built in place because QsoLine cannot be copied; withContinuation may
        // consume further lines of the input.
        qsoLine.emplace(withContinuation(line), m_fields.Filter());
        if (isTitleLine(*qsoLine))
            qsoLine.reset();
    }
    q.hasFields = true;
    // Only the cut of the record's first physical line is reported.
    if (line.cut)
        q.errors.Add(EntryKind::Error, "Line", "more than 255 characters");
    qsoLine->AddProblems(q);
    qsoLine->KeepUtf8(q);
    // Follow-on notes are read before the fields, so they come from the lines right after the
    // record, and notes() skips them.
    readFollowingNotes(q);
    Fields(*this, *qsoLine, q).ReadAll();
    // Complete finishes the QSO only after every field has been set.
    m_fields.Complete(q);
    return RecordEnd::Eor;
}

} // namespace vellum
