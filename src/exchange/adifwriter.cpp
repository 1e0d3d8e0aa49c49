/*
 * Turns a QSO record into an ADIF record, and on import decides which values of the file must be
 * kept beside the record. gatherRecordFields lists the record's fields in export order into a
 * FieldList sink. CollectedFields keeps them in a vector for AdifRecordFields. WrittenFields hands
 * each one straight to a TagLine, which lays tags out in lines under 80 columns and writes values
 * as UTF-8. WriteAdifRecord writes directly when the QSO has no extended fields; otherwise it
 * collects first, so an extended value that extraRefines accepts can stand in for the record's,
 * then appends the extended fields not yet written. KeepUnwrittenFields runs the same gathering to
 * store only those imported values the record would not write back the same.
 */
#include "adifwriter.h"

#include "adifmodes.h"
#include "prefixmap.h"

#include "country/countrydata.h"
#include "logstore/daytime.h"
#include "logstore/notes.h"
#include "logstore/qsotables.h"
#include "logstore/compare.h"
#include "logstore/cp1252.h"
#include "logstore/exacttext.h"
#include "logstore/report.h"
#include "logstore/selection.h"
#include "logstore/trim.h"
#include "logstore/version.h"
#include "detail/text.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace vellum {

namespace {

// Every line of the export ends in CR LF, the header and each record alike. TagLine counts columns
// from where it starts in the output, so that point must be a line start, as it is after the
// header or an earlier record.
constexpr const char *LineEnd = "\r\n";

// Appends value in decimal, zero-padded on the left to width digits: 7 with width 2 gives "07",
// and a wider number is written whole. 24 bytes hold the 20 digits of the largest 64-bit value, so
// to_chars cannot run short.
void appendNumber(std::string &out, std::uint64_t value, int width = 0)
{
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    (void)error;
    for (int pad = width - static_cast<int>(end - digits); pad > 0; --pad)
        out += '0';
    out.append(digits, end);
}

// A copy with each character through text::Upper; field names are matched in this form against
// extended and held names.
std::string upper(std::string_view name)
{
    std::string text(name);
    for (char &c : text)
        c = text::Upper(c);
    return text;
}

// True when some LF has no CR just before it, a LF at the very start included: "a\r\nb" gives
// false, "a\nb" true.
bool hasLoneLf(std::string_view value)
{
    for (std::size_t at = value.find('\n'); at != std::string_view::npos; at = value.find('\n', at + 1))
        if (at == 0 || value[at - 1] != '\r')
            return true;
    return false;
}

/// The value's line breaks as CR LF.
std::string withCrLf(std::string_view value)
{
    std::string text;
    text.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A CR goes in only before a LF lacking one, so "a\nb\r\nc" becomes "a\r\nb\r\nc" without
        // doubling the existing pair.
        if (value[i] == '\n' && (i == 0 || value[i - 1] != '\r'))
            text += '\r';
        text += value[i];
    }
    return text;
}

/// The tags of one record, laid out in lines of less than 80 columns. Values
/// come as the QSO holds them (cp1252) and are written as UTF-8: the exact text
/// kept beside a field where cp1252 could not hold it, else the value converted.
/// Lengths count bytes.
class TagLine {
public:
    // The line start is taken as where the output ends now. One pass over the extended fields
    // notes whether any of them is an exact-text field, which sends every value of the record
    // through ExactText.
    TagLine(std::string &out, const ExtraFields &extra) : m_out(out), m_lineStart(out.size()), m_extra(extra)
    {
        extra.ForEach(
            [this](std::string_view name, std::string_view) { m_keepsExact = m_keepsExact || IsExactTextField(name); });
    }

    // Values reach fieldBytes as bytes ready to write: through ExactText, looked up by the
    // upper-case name, when the record keeps exact text; unchanged when plain ASCII; else
    // converted from cp1252 to UTF-8.
    void field(std::string_view name, std::string_view value, char type = 0)
    {
        if (m_keepsExact)
            fieldBytes(name, ExactText(m_extra, upper(name), value), type);
        else if (IsAscii(value))
            fieldBytes(name, value, type);
        else
            fieldBytes(name, Cp1252ToUtf8(value), type);
    }
    // The end tag is placed like any five-column tag and the line closed, so the next record
    // begins at column 0.
    void end()
    {
        place(5);
        m_out += "<eor>";
        m_out += LineEnd;
    }

private:
    void fieldBytes(std::string_view name, std::string_view value, char type)
    {
        // After withCrLf no lone LF is left, so the call recurses once at most, and the length
        // below counts the bytes actually written.
        if (hasLoneLf(value))
            return fieldBytes(name, withCrLf(value), type); // a field of several lines, as it came
        std::string length = std::to_string(value.size());
        // The tag's width is measured before anything is appended, so place can start a new line
        // ahead of it.
        place(name.size() + length.size() + value.size() + (type ? 4 : 3));
        m_out += '<';
        m_out.append(name);
        m_out += ':';
        m_out += length;
        if (type) {
            m_out += ':';
            m_out += type;
        }
        m_out += '>';
        m_out.append(value);
    }

    /// One blank before a tag, or a new line when the tag would reach column 80.
    void place(std::size_t width)
    {
        // At column 0, the first tag of a line, no blank goes in. Otherwise the blank plus the tag
        // must end before column 80: at column 60 a tag of width 18 reaches 79 and follows a
        // blank, one of width 19 starts a new line. A tag wider than a line still goes out whole.
        std::size_t column = m_out.size() - m_lineStart;
        if (column == 0)
            return;
        if (column + 1 + width >= 80) {
            m_out += LineEnd;
            m_lineStart = m_out.size();
        } else {
            m_out += ' ';
        }
    }

    // The caller's output string, appended to in place; it must outlive the TagLine.
    std::string &m_out;
    // Offset in m_out where the current line begins; column counting starts there.
    std::size_t m_lineStart;
    const ExtraFields &m_extra;
    bool m_keepsExact = false;
};

// Seconds of the day as HHMMSS: 45296 gives 12, 754 % 60 = 34 and 56, so "123456".
std::string timeText(std::int32_t seconds)
{
    std::string text;
    appendNumber(text, static_cast<std::uint64_t>(seconds / 3600), 2);
    appendNumber(text, static_cast<std::uint64_t>(seconds / 60 % 60), 2);
    appendNumber(text, static_cast<std::uint64_t>(seconds % 60), 2);
    return text;
}

// A day number as YYYYMMDD through SplitDayNumber, each part zero-padded to its width.
std::string dateText(std::uint16_t day)
{
    CalendarDate d = SplitDayNumber(day);
    std::string text;
    appendNumber(text, static_cast<std::uint64_t>(d.year), 4);
    appendNumber(text, static_cast<std::uint64_t>(d.month), 2);
    appendNumber(text, static_cast<std::uint64_t>(d.day), 2);
    return text;
}

/// Where the record's fields go as they are gathered: a list, or straight into a record.
class FieldList {
public:
    // addIf adds only when the condition holds, though its value argument is built either way.
    virtual ~FieldList() = default;
    virtual void add(std::string_view name, std::string value, char type = 0) = 0;
    void addIf(bool when, std::string_view name, std::string value)
    {
        if (when)
            add(name, std::move(value));
    }
};

class CollectedFields : public FieldList {
public:
    // Names are kept as views: every name gatherRecordFields gives is a literal or an AdifOwnField
    // constant, which outlive the list.
    CollectedFields() { fields.reserve(24); }
    void add(std::string_view name, std::string value, char type = 0) override
    {
        fields.push_back({name, std::move(value), type});
    }
    std::vector<AdifOutField> fields;
};

class WrittenFields : public FieldList {
public:
    // Each field goes straight to the TagLine with no list in between; used when no extended value
    // can replace a record's value.
    explicit WrittenFields(TagLine &line) : m_line(line) {}
    void add(std::string_view name, std::string value, char type = 0) override { m_line.field(name, value, type); }

private:
    TagLine &m_line;
};

void addPlace(FieldList &fields, const TQsoRec &qso, const TCountryData &countries)
{
    // No state tag for a state without an abbreviation, and no county without a state; the county
    // goes out as "state,county" and only when its name is known.
    std::string_view state = countries.StateAbbreviation(qso.State);
    if (state.empty())
        return;
    fields.add("state", std::string(state));
    if (qso.County == 0)
        return;
    std::string county = countries.CountyName(qso.State, qso.County);
    if (!county.empty())
        fields.add("cnty", std::string(state) + "," + county);
}

void addReport(FieldList &fields, std::string_view name, std::uint16_t report)
{
    // The value DbReportGiven writes no tag; any other goes out as DecodeRst's text.
    if (report != DbReportGiven)
        fields.add(name, DecodeRst(report));
}

void addMode(FieldList &fields, const TQsoRec &qso)
{
    // MODE and SUBMODE are each written only where the ADIF table has a name.
    AdifModeName mode = AdifModeOf(qso.Mode);
    fields.addIf(!mode.mode.empty(), "mode", std::string(mode.mode));
    fields.addIf(!mode.submode.empty(), "submode", std::string(mode.submode));
    // A mode the ADIF table has no name for (FSTV).
    fields.addIf(!mode.exact, AdifOwnField::Mode, ModeName(qso.Mode));
}

std::string groupText(const TQsoRec &qso, const AdifSources &sources)
{
    // The group's name from the log's list when there is one and it is not empty, else its number:
    // group 3 without names gives "3".
    std::string name = sources.groupNames ? GroupName(*sources.groupNames, qso.Group) : std::string();
    return name.empty() ? std::to_string(qso.Group) : name;
}

/// The fields of the record that only this program knows.
void addOwnFields(FieldList &fields, const TQsoRec &qso, const AdifSources &sources)
{
    // Award "1010" goes out as the standard ten_ten tag carrying the award value; any other award
    // as the program's own award fields.
    if (qso.CustAwd.view() == "1010")
        fields.add("ten_ten", qso.CustValue.str());
    else if (!qso.CustAwd.empty()) {
        fields.add(AdifOwnField::Award, qso.CustAwd.str());
        fields.addIf(!qso.CustValue.empty(), AdifOwnField::AwardValue, qso.CustValue.str());
    }
    if (qso.QslMethod != 0) {
        // A method beyond the name table, or with an empty name there, is written as its number.
        std::string_view method = qso.QslMethod < QslMethodNames.size() ? QslMethodNames[qso.QslMethod] : "";
        fields.add(AdifOwnField::QslMethod, method.empty() ? std::to_string(qso.QslMethod) : std::string(method));
    }
    fields.addIf(qso.Group != 0, AdifOwnField::Group, groupText(qso, sources));
    // Empty letters, as for a QSO valid for DXCC with no other flag, write no tag.
    std::string letters = AdifFlagLetters(qso.QslFlags);
    fields.addIf(!letters.empty(), AdifOwnField::Flags, letters);
    // A satellite number outside the table is written as its number.
    if (qso.Satellite != 0)
        fields.add(AdifOwnField::Satellite, qso.Satellite < SatelliteTable.size() ? SatelliteTable[qso.Satellite].name
                                                                                  : std::to_string(qso.Satellite));
    fields.addIf(qso.AwdFlags != 0, AdifOwnField::AwardFlags, std::to_string(qso.AwdFlags));
    fields.addIf(qso.PrtSeqNr != 0, AdifOwnField::PrintNumber, std::to_string(qso.PrtSeqNr));
}

char firstLetter(std::string_view value)
{
    // A blank or empty value gives a space, which equals no letter the callers test for.
    value = Trim(value);
    return value.empty() ? ' ' : text::Upper(value.front());
}

/// The text trimmed, with every run of blanks made a single space.
std::string singleBlanks(std::string_view value)
{
    std::string out;
    for (char c : Trim(value)) {
        // Every byte up to space counts as blank, tabs and line ends included: "a \t b" gives "a
        // b". A blank is added only after a non-blank.
        bool blank = static_cast<unsigned char>(c) <= ' ';
        if (!blank || out.empty() || out.back() != ' ')
            out += blank ? ' ' : c;
    }
    return out;
}

/// Whether the report the file gave is still the record's: it reads as the
/// record's report, or, where the record could not take it at all, the record
/// holds the default report the import gave instead.
bool reportRefines(const TQsoRec &qso, std::string_view record, std::string_view extra)
{
    // Both sides become encoded reports. When the extended text is a report the record can hold,
    // the two must match; otherwise the record must hold the mode's default report. A record
    // report that does not encode never equals an encoded extended one.
    std::optional<std::uint16_t> fromRecord = EncodeRst(Trim(record));
    std::optional<std::uint16_t> fromExtra = RecordedReport(Trim(extra));
    if (fromExtra)
        return fromRecord == fromExtra;
    return fromRecord == DefaultReport(qso.Mode);
}

/// Whether the extended value of a field the record writes is written instead:
/// it says the same as the record's value, and more.
bool extraRefines(const TQsoRec &qso, std::string_view name, std::string_view record, std::string_view extra)
{
    if (name == "RST_SENT" || name == "RST_RCVD")
        return reportRefines(qso, record, extra);
    if (name == "NOTES")
        return true; // the QSO's own notes rather than those of its call
    if (name == "COMMENT") { // the note holds the comment with its runs of blanks made one, lines split by "|"
        // With the comment "Nice  QSO" and the extended "Nice QSO\nsee you", the extended becomes
        // "Nice QSO|see you", which begins with the record's text, so the longer comment is
        // written.
        std::string comment(extra);
        std::replace(comment.begin(), comment.end(), '\n', '|');
        return text::StartsWithNoCase(singleBlanks(comment), singleBlanks(record));
    }
    // The extended "1234" matches the record's "123400"; an extended time that has seconds is
    // never preferred.
    if (name == "TIME_ON") // a time of hours and minutes, to which the import gave seconds
        return Trim(extra).size() == 4 && Trim(record).substr(0, 4) == Trim(extra);
    // The extended value must begin with the record's, in any case: "FN31pr12" over "FN31PR".
    if (name == "GRIDSQUARE" || name == "SRX")
        return text::StartsWithNoCase(Trim(extra), Trim(record));
    if (name == "QSL_RCVD") // the record's flag: confirmed or not
        return (firstLetter(record) == 'Y') == (firstLetter(extra) == 'Y');
    // Only the extended letter counts, as the record always writes "Y" here.
    if (name == "QSL_SENT") // the record's date: sent, requested, queued or ignored as of that date
        return std::string_view("YRQI").find(firstLetter(extra)) != std::string_view::npos;
    // Any other name is preferred only when it says the same, by SameAdifValue.
    return SameAdifValue(record, extra);
}

/// The MODE and SUBMODE of the extended fields when they read back as the record's mode.
bool writeExtraMode(TagLine &line, const TQsoRec &qso)
{
    std::optional<std::string_view> mode = qso.Extra.Find(ExtraField::Mode);
    std::optional<std::string_view> submode = qso.Extra.Find(ExtraField::Submode);
    if (!mode && !submode)
        return false;
    // Zero means the pair names no mode of the ADIF table; a MODE is then tried as a LoTW mode
    // group.
    int read = ModeOfAdif(mode.value_or(""), submode.value_or(""));
    if (read == 0 && mode)
        read = ModeOfLotwGroup(*mode);
    if (read != qso.Mode)
        return false; // the record's mode was changed since
    if (mode)
        line.field("MODE", *mode);
    if (submode)
        line.field("SUBMODE", *submode);
    // True tells the caller to leave out the record's own mode fields.
    return true;
}

} // namespace

// X is written when ValidDX is clear, so the letters mark the exception: Label and QRP on a QSO
// valid for DXCC give "LQ", a QSO with no flag at all "X".
std::string AdifFlagLetters(std::uint8_t qslFlags)
{
    std::string letters;
    if (qslFlags & QslFlag::Label)
        letters += 'L';
    if (qslFlags & QslFlag::QRP)
        letters += 'Q';
    if (qslFlags & QslFlag::YLop)
        letters += 'Y';
    if (!(qslFlags & QslFlag::ValidDX))
        letters += 'X';
    return letters;
}

// Letters count in any case and order. Each of the four bits is set or cleared, so empty letters
// clear Label, QRP and YLop and set ValidDX; "lx" sets Label and clears the rest, ValidDX
// included. Other bits of flags, Cnfm among them, are kept.
std::uint8_t QslFlagsOfLetters(std::string_view letters, std::uint8_t flags)
{
    const std::string text = upper(letters);
    auto has = [&text](char c) { return text.find(c) != std::string::npos; };
    auto set = [&flags](std::uint8_t bit, bool on) { flags = static_cast<std::uint8_t>(on ? flags | bit : flags & ~bit); };
    set(QslFlag::Label, has('L'));
    set(QslFlag::QRP, has('Q'));
    set(QslFlag::YLop, has('Y'));
    set(QslFlag::ValidDX, !has('X'));
    return flags;
}

bool NoteHoldsImportErrors(const TQsoRec &qso)
{
    std::string_view errors = qso.Extra.Value(ExtraField::ImportErrors);
    std::string_view note = qso.QsoNote.text();
    if (errors.empty() || note.empty())
        return false;
    // The note is cut at its capacity: it may hold the beginning of the error text only.
    if (note.size() <= errors.size())
        return errors.substr(0, note.size()) == note;
    // A longer note must hold the whole error text followed by "|": with errors "bad band", "bad
    // band|nice" qualifies and "bad bandwidth" does not.
    return note.substr(0, errors.size()) == errors && note[errors.size()] == '|';
}

std::string_view QsoNoteComment(const TQsoRec &qso)
{
    std::string_view note = qso.QsoNote.text();
    if (!NoteHoldsImportErrors(qso))
        return note;
    // The comment starts past the error text and its "|": "bad band|nice" gives "nice", and a note
    // of the errors alone, with or without the "|", gives an empty comment. The view points into
    // the QSO's note.
    std::size_t errors = qso.Extra.Value(ExtraField::ImportErrors).size();
    return note.size() <= errors + 1 ? std::string_view() : note.substr(errors + 1);
}

bool SameAdifValue(std::string_view a, std::string_view b)
{
    a = Trim(a);
    b = Trim(b);
    // Equal apart from case and outer blanks, or else both read as frequencies of the same value.
    if (CompareNoCase(a, b) == 0)
        return true;
    std::optional<std::uint64_t> x = ParseFrequencyMHz(a), y = ParseFrequencyMHz(b);
    return x && y && *x == *y;
}

std::string AdifHeaderLine()
{
    // PROGRAMVERSION's length counts the version's bytes; the line ends with EOH and CR LF, so the
    // first record starts a fresh line.
    return std::string("ADIF export of VELLUM <PROGRAMID:6>VELLUM <PROGRAMVERSION:") +
           std::to_string(std::string_view(ProgramVersion()).size()) + ">" + ProgramVersion() + " <" +
           std::string(OwnFieldsHeader) + ":1>N <EOH>" + LineEnd;
}

namespace {

/// The fields the stored record writes, in the order of the export.
void gatherRecordFields(FieldList &fields, const TQsoRec &qso, const AdifSources &sources)
{
    // qso_date carries type 'd'; a QSO without a date writes none.
    if (qso.Date != NoDate)
        fields.add("qso_date", dateText(qso.Date), 'd');
    // Only times inside the day, 0 to 86399 seconds, are written.
    fields.addIf(qso.Time >= 0 && qso.Time < 86400, "time_on", timeText(qso.Time));
    fields.add("call", qso.Call.str());
    // dxcc needs the prefix map, a country, a prefix for it and a number for that prefix; lacking
    // any of them, no tag.
    if (sources.prefixMap && qso.Country != 0) {
        std::string_view prefix = sources.countries.CountryPrefix(qso.Country);
        if (std::optional<std::string> number = prefix.empty() ? std::nullopt : sources.prefixMap->NumberOfPrefix(prefix))
            fields.add("dxcc", *number);
    }
    addMode(fields, qso);
    fields.addIf(IsBand(qso.Band), "band", std::string(AdifBandName(qso.Band)));
    addReport(fields, "rst_sent", qso.RstSent);
    addReport(fields, "rst_rcvd", qso.RstRcvd);
    // SRX is given in upper case and the others in lower: names go out as given here, and
    // comparisons go through upper().
    fields.addIf(!qso.Recvd.empty(), "SRX", qso.Recvd.str());
    fields.addIf(qso.Zone != 0, "cqz", std::to_string(qso.Zone));
    addPlace(fields, qso, sources.countries);
    fields.addIf(!qso.Grid.empty(), "gridsquare", qso.Grid.str());
    if (!qso.Iota.empty()) {
        std::string_view iota = qso.Iota.view();
        // Two letters, a hyphen and the rest: "EU005" gives "EU-005", and a one-letter value "E"
        // gives "E-".
        fields.add("iota", std::string(iota.substr(0, 2)) + "-" + std::string(iota.substr(std::min<std::size_t>(2, iota.size()))));
    }
    // qsl_rcvd is always written, Y when confirmed and N otherwise; qsl_sent and qslsdate only
    // with a QSL date.
    fields.add("qsl_rcvd", qso.QslFlags & QslFlag::Cnfm ? "Y" : "N");
    if (qso.QslDate != NoDate) {
        fields.add("qsl_sent", "Y");
        fields.add("qslsdate", dateText(qso.QslDate), 'd');
    }
    // The comment leaves out the import's error text that the note may start with.
    std::string_view comment = QsoNoteComment(qso);
    fields.addIf(!comment.empty(), "comment", std::string(comment));
    // The call's note, looked up by callsign, is written when it exists and holds text.
    if (sources.notes.Count() > 0) {
        std::int32_t note = sources.notes.IndexOfCall(qso.Call.view());
        if (note >= 0 && !sources.notes.Get(note)->Text.empty())
            fields.add("notes", sources.notes.Get(note)->Text);
    }
    addOwnFields(fields, qso, sources);
}

} // namespace

std::vector<AdifOutField> AdifRecordFields(const TQsoRec &qso, const AdifSources &sources)
{
    CollectedFields fields;
    gatherRecordFields(fields, qso, sources);
    return std::move(fields.fields);
}

void KeepUnwrittenFields(TQsoRec &qso, const std::vector<std::pair<std::string, std::string>> &held,
                         const AdifSources &sources)
{
    if (held.empty())
        return;
    // What the record writes now, after the import filled it, with names upper-cased to match the
    // held names.
    std::vector<AdifOutField> written = AdifRecordFields(qso, sources);
    std::vector<std::string> writtenNames;
    writtenNames.reserve(written.size());
    for (const AdifOutField &field : written)
        writtenNames.push_back(upper(field.name));
    // The walk runs from the end. An entry is skipped when one after it, already walked, has its
    // name, so only the last value of each name counts: of BAND 20m then BAND 40m, only 40m is
    // compared.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        const std::string &name = it->first, &value = it->second; // named, not bound: lambdas capture them
        bool later = std::any_of(held.rbegin(), it, [&name](const auto &field) { return field.first == name; });
        if (later || name == "NOTES")
            continue;
        // A report's letters are its own: "579a" is not the record's "579A".
        bool exact = name == "RST_SENT" || name == "RST_RCVD";
        bool same = false;
        // The value stays out of the extended fields when any written field of its name matches:
        // exactly after trimming for reports, else by SameAdifValue.
        for (std::size_t i = 0; i < written.size() && !same; ++i)
            same = writtenNames[i] == name &&
                   (exact ? Trim(written[i].value) == Trim(value) : SameAdifValue(written[i].value, value));
        if (!same)
            qso.Extra.Set(name, value);
    }
}

void WriteAdifRecord(std::string &out, const TQsoRec &qso, const AdifSources &sources)
{
    TagLine line(out, qso.Extra);
    // Without extended fields nothing can replace a record value, so the fields are written as
    // gathered, without a list.
    if (qso.Extra.empty()) {
        WrittenFields fields(line);
        gatherRecordFields(fields, qso, sources);
        line.end();
        return;
    }
    std::vector<std::string> written;
    bool extraMode = false;
    // Each field the record writes is first checked against an extended field of the same
    // upper-case name.
    for (const AdifOutField &field : AdifRecordFields(qso, sources)) {
        std::string name = upper(field.name);
        bool modeField = name == "MODE" || name == "SUBMODE" || field.name == AdifOwnField::Mode;
        // While writeExtraMode returns false, each mode field is written from the record. Once it
        // returns true, this and every later mode field of the record, APP_VELLUM_MODE included,
        // is left out.
        if (modeField && !extraMode && (extraMode = writeExtraMode(line, qso)))
            written.insert(written.end(), {"MODE", "SUBMODE"});
        if (modeField && extraMode)
            continue;
        // An extended value that extraRefines accepts is written under the record's tag name and
        // type in place of the record's value.
        std::optional<std::string_view> extra = qso.Extra.Find(name);
        if (extra && extraRefines(qso, name, field.value, *extra))
            line.field(field.name, *extra, field.type);
        else
            line.field(field.name, field.value, field.type);
        // The name is noted whichever value was written, so the pass below does not write it
        // again.
        written.push_back(std::move(name));
    }
    // Then the extended fields not written yet. MODE and SUBMODE never go out here, whether or not
    // writeExtraMode used them. Exact-text fields are skipped, as TagLine reads them through
    // ExactText. The import's error text is written only while the note begins with it, since
    // QsoNoteComment then keeps it out of the comment.
    qso.Extra.ForEach([&](std::string_view name, std::string_view value) {
        bool mode = name == ExtraField::Mode || name == ExtraField::Submode;
        bool ownText = IsExactTextField(name) || (name == ExtraField::ImportErrors && !NoteHoldsImportErrors(qso));
        if (!mode && !ownText && std::find(written.begin(), written.end(), name) == written.end())
            line.field(name, value);
    });
    line.end();
}

} // namespace vellum
