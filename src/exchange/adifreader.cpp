#include "adifreader.h"

#include "adifmodes.h"
#include "adifwriter.h"
#include "detail/text.h"
#include "importfields.h"
#include "importfilter.h"

#include "config/configrecord.h"
#include "logstore/compare.h"
#include "logstore/exacttext.h"
#include "logstore/qsotables.h"
#include "logstore/trim.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vellum {

namespace {

enum class Tag {
    Address,
    AppAward,
    AppAwardFlags,
    AppAwardValue,
    AppFlags,
    AppGroup,
    AppImportErrors,
    AppLotwModeGroup,
    AppMode,
    AppPrintNumber,
    AppQslMethod,
    AppSatellite,
    ArrlSect,
    Band,
    BandRx,
    Call,
    Cnty,
    Comment,
    ContestId,
    Cqz,
    Dxcc,
    Eor,
    Freq,
    Gridsquare,
    Iota,
    Mode,
    Name,
    Notes,
    QslRcvd,
    QslSent,
    QslVia,
    QslsDate,
    QsoDate,
    Qth,
    RstRcvd,
    RstSent,
    Srx,
    State,
    Stx,
    Submode,
    TenTen,
    TimeOff,
    TimeOn,
    Unknown
};

struct TagName {
    std::string_view name;
    Tag tag;
};

// Sorted by name for the binary search.
constexpr std::array<TagName, 43> TagNames = {{
    {"ADDRESS", Tag::Address},
    {"APP_LOTW_MODEGROUP", Tag::AppLotwModeGroup},
    {"APP_VELLUM_AWARD", Tag::AppAward},
    {"APP_VELLUM_AWARD_FLAGS", Tag::AppAwardFlags},
    {"APP_VELLUM_AWARD_VALUE", Tag::AppAwardValue},
    {"APP_VELLUM_FLAGS", Tag::AppFlags},
    {"APP_VELLUM_GROUP", Tag::AppGroup},
    {"APP_VELLUM_IMPORT_ERRORS", Tag::AppImportErrors},
    {"APP_VELLUM_MODE", Tag::AppMode},
    {"APP_VELLUM_PRTSEQNR", Tag::AppPrintNumber},
    {"APP_VELLUM_QSL_METHOD", Tag::AppQslMethod},
    {"APP_VELLUM_SATELLITE", Tag::AppSatellite},
    {"ARRL_SECT", Tag::ArrlSect},
    {"BAND", Tag::Band},
    {"BAND_RX", Tag::BandRx},
    {"CALL", Tag::Call},
    {"CNTY", Tag::Cnty},
    {"COMMENT", Tag::Comment},
    {"CONTEST_ID", Tag::ContestId},
    {"CQZ", Tag::Cqz},
    {"DXCC", Tag::Dxcc},
    {"EOR", Tag::Eor},
    {"FREQ", Tag::Freq},
    {"GRIDSQUARE", Tag::Gridsquare},
    {"IOTA", Tag::Iota},
    {"MODE", Tag::Mode},
    {"NAME", Tag::Name},
    {"NOTES", Tag::Notes},
    {"QSLSDATE", Tag::QslsDate},
    {"QSL_RCVD", Tag::QslRcvd},
    {"QSL_SENT", Tag::QslSent},
    {"QSL_VIA", Tag::QslVia},
    {"QSO_DATE", Tag::QsoDate},
    {"QTH", Tag::Qth},
    {"RST_RCVD", Tag::RstRcvd},
    {"RST_SENT", Tag::RstSent},
    {"SRX", Tag::Srx},
    {"STATE", Tag::State},
    {"STX", Tag::Stx},
    {"SUBMODE", Tag::Submode},
    {"TEN_TEN", Tag::TenTen},
    {"TIME_OFF", Tag::TimeOff},
    {"TIME_ON", Tag::TimeOn},
}};

Tag tagOf(std::string_view name)
{
    auto it = std::lower_bound(TagNames.begin(), TagNames.end(), name,
                               [](const TagName &entry, std::string_view key) { return entry.name < key; });
    return it != TagNames.end() && it->name == name ? it->tag : Tag::Unknown;
}

std::string_view textOf(const std::optional<std::string> &value) { return value ? std::string_view(*value) : std::string_view(); }

/// A number of decimal digits (at most 9); nothing for any other text.
std::optional<std::uint64_t> wholeNumber(std::string_view text)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), text::IsDigit))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
}

bool startsWithLetter(std::string_view text, char letter)
{
    return !text.empty() && (text[0] == letter || text[0] == letter - 'A' + 'a');
}

/// A BAND value: a band's full name ("630m", "6cm"), else trailing blanks and the
/// letters M and C dropped, then a short band name, or a satellite name (band 15).
/// 0 when none.
int bandOfText(std::string_view text)
{
    if (int band = BandOfName(Trim(text)))
        return band;
    std::string_view rest = text;
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == 'M' || rest.back() == 'm' || rest.back() == 'C' ||
                             rest.back() == 'c'))
        rest.remove_suffix(1);
    if (int band = ParseBand(Trim(rest)))
        return band;
    static constexpr std::array<std::string_view, 7> Satellites = {"AO27", "FO20", "AO13", "RS12", "FO29", "RS15", "AO10"};
    bool satellite = std::any_of(Satellites.begin(), Satellites.end(),
                                 [text](std::string_view name) { return CompareNoCase(Trim(text), name) == 0; });
    return satellite ? 15 : 0;
}

/// What a record's tags say that is settled only at its end.
struct PendingFields {
    std::optional<std::string> timeOn;
    std::optional<std::string> timeOff;
    std::optional<std::string> mode;
    std::optional<std::string> submode;
    std::string lotwModeGroup; ///< APP_LoTW_MODEGROUP: the mode's group when MODE is missing
    std::optional<std::string> flags; ///< APP_VELLUM_FLAGS
    int ownMode = 0;         ///< from APP_VELLUM_MODE, the mode MODE and SUBMODE cannot name
    int bandByName = 0;      ///< from BAND; -1 when BAND was invalid
    int bandByFrequency = 0; ///< from FREQ; -1 when FREQ was invalid
    std::int64_t kHz = 0;    ///< from a valid FREQ
    std::string badFrequency; ///< a FREQ that lies in no band
};

/// The index of a name in a table of names (any case), or of a number below its
/// size; nothing otherwise.
template <class Table, class NameOf>
std::optional<std::uint8_t> indexOfName(const Table &table, std::string_view text, NameOf nameOf)
{
    text = Trim(text);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!text.empty() && CompareNoCase(nameOf(table[i]), text) == 0)
            return static_cast<std::uint8_t>(i);
    std::optional<std::uint64_t> number = wholeNumber(text);
    if (number && *number < table.size())
        return static_cast<std::uint8_t>(*number);
    return std::nullopt;
}

/// Room for the fields a record usually holds that the stored record writes too.
constexpr std::size_t HeldFieldsExpected = 16;

/// Where a field of the file goes besides the record.
enum class Keeping {
    Extra,  ///< an extended field
    Held,   ///< an extended field only where the record does not write the same value
    Record, ///< the record alone (or, for MODE and SUBMODE, settled at the record's end)
};

Keeping keepingOf(Tag tag)
{
    switch (tag) {
    case Tag::Mode:
    case Tag::Submode:
    case Tag::AppMode:
    case Tag::AppAward:
    case Tag::AppAwardFlags: case Tag::AppAwardValue: case Tag::AppFlags: case Tag::AppGroup:
    case Tag::AppPrintNumber:
    case Tag::AppQslMethod:
    case Tag::AppImportErrors:
    case Tag::AppSatellite:
    case Tag::Eor: return Keeping::Record;
    case Tag::Call:
    case Tag::QsoDate:
    case Tag::TimeOn:
    case Tag::Dxcc:
    case Tag::Band:
    case Tag::RstSent:
    case Tag::RstRcvd:
    case Tag::Srx: case Tag::Cqz: case Tag::State: case Tag::Cnty: case Tag::Gridsquare: case Tag::Iota:
    case Tag::QslRcvd: case Tag::QslSent: case Tag::QslsDate: case Tag::Comment: case Tag::Notes:
    case Tag::TenTen: return Keeping::Held;
    default: return Keeping::Extra;
    }
}

/// The fields of one record as its tags come.
class RecordFields {
public:
    RecordFields(ImportedQso &q, ImportFields &fields, const AdifInput &input)
        : m_q(q), m_fields(fields), m_ownFile(input.ownFile)
    {
        m_q.notesKept = true; // NAME, QTH, ADDRESS, COMMENT, NOTES stay whole as fields
        if (input.ownFieldsWhereSet) {
            // Fields the export leaves out hold nothing: no presets.
            m_q.qso.QslMethod = 0;
            m_q.groupText = "0";
            m_pending.flags = "";
        }
    }

    void apply(Tag tag, const std::string &value);
    void finish();

private:
    bool applyOwn(Tag tag, const std::string &value);
    void setBand(const std::string &value);
    void setBandRx(const std::string &value);
    void settleMode();
    void keepExactMode();
    void settleBand();
    void setFrequency(const std::string &value);
    void setPlace(Tag tag, const std::string &value);
    void setDate(std::uint16_t &date, int field, const std::string &value);
    void addCallNote(std::string_view text);
    void addComment(std::string_view text);

    ImportedQso &m_q;
    ImportFields &m_fields;
    bool m_ownFile;
    PendingFields m_pending;
};

/// A value as a note holds it: its line breaks as "|".
std::string noteText(std::string_view value)
{
    std::string text(value);
    std::replace(text.begin(), text.end(), '\n', '|');
    return text;
}

void RecordFields::apply(Tag tag, const std::string &fileValue)
{
    bool noteBound = tag == Tag::Name || tag == Tag::Address || tag == Tag::Qth || tag == Tag::QslVia ||
                     tag == Tag::Notes || tag == Tag::Comment;
    std::string lines = noteBound && fileValue.find('\n') != std::string::npos ? noteText(fileValue) : std::string();
    const std::string &value = lines.empty() ? fileValue : lines;
    if (applyOwn(tag, value)) {
        m_q.hasFields = true;
        return;
    }
    switch (tag) {
    case Tag::Call: m_fields.SetCallsign(m_q, value); break;
    case Tag::QsoDate: setDate(m_q.qso.Date, ImportField::Date, value); break;
    case Tag::TimeOn: m_pending.timeOn = value; break;
    case Tag::TimeOff: m_pending.timeOff = value; break;
    case Tag::Mode: m_pending.mode = value; break;
    case Tag::Submode: m_pending.submode = value; break;
    case Tag::Band: setBand(value); break;
    case Tag::BandRx: setBandRx(value); break;
    case Tag::Freq: setFrequency(value); break;
    case Tag::RstSent: m_fields.SetReport(m_q, true, value, KeptText::Kept); break;
    case Tag::RstRcvd: m_fields.SetReport(m_q, false, value, KeptText::Kept); break;
    case Tag::Srx: m_q.qso.Recvd = Trim(value); break;
    case Tag::State:
    case Tag::Cnty: setPlace(tag, value); break;
    case Tag::ArrlSect:
        // The section's state, like STATE, is no error for a country whose states the data does not cover.
        m_q.placeKept = true;
        m_fields.SetSection(m_q, value);
        break;
    case Tag::Cqz: m_fields.SetZone(m_q, value); break;
    case Tag::TenTen:
        m_q.qso.CustAwd = "1010";
        m_q.qso.CustValue = value;
        break;
    case Tag::QslSent:
        if (m_q.qso.QslDate == 0 && (startsWithLetter(value, 'R') || startsWithLetter(value, 'Y')))
            m_q.qso.QslDate = m_fields.Today();
        break;
    case Tag::QslsDate: setDate(m_q.qso.QslDate, ImportField::QslDate, value); break;
    case Tag::QslRcvd:
        if (startsWithLetter(value, 'Y'))
            m_q.qso.QslFlags = static_cast<std::uint8_t>(m_q.qso.QslFlags | QslFlag::Cnfm);
        break;
    case Tag::Gridsquare: m_fields.SetGrid(m_q, value); break;
    case Tag::Iota: m_fields.SetIota(m_q, value); break;
    case Tag::Dxcc: m_fields.SetPrefix(m_q, value); break;
    case Tag::Name:
    case Tag::Address:
    case Tag::Qth: addCallNote(Trim(value)); break;
    case Tag::QslVia:
        if (!Trim(value).empty())
            addCallNote("QSLVIA " + std::string(Trim(value)));
        break;
    case Tag::Notes: ImportFields::AddNoteField(m_q, 0, value, NoteOverflow::Kept); break;
    case Tag::Comment: addComment(value); break;
    case Tag::AppLotwModeGroup: m_pending.lotwModeGroup = value; return;
    default: return; // kept as an extended field only
    }
    m_q.hasFields = true;
}

/// The program's own fields. Returns false for any other tag.
bool RecordFields::applyOwn(Tag tag, const std::string &value)
{
    TQsoRec &r = m_q.qso;
    switch (tag) {
    case Tag::AppMode: m_pending.ownMode = ModeOfName(Trim(value)); return true;
    case Tag::AppQslMethod:
        r.QslMethod = indexOfName(QslMethodNames, value, [](const char *name) { return std::string_view(name); })
                          .value_or(r.QslMethod);
        return true;
    case Tag::AppSatellite:
        r.Satellite = indexOfName(SatelliteTable, value, [](const SatelliteInfo &info) { return std::string_view(info.name); })
                          .value_or(r.Satellite);
        return true;
    case Tag::AppGroup: m_q.groupText = Trim(value); return true;
    case Tag::AppAward: r.CustAwd = Trim(value); return true;
    case Tag::AppAwardValue: r.CustValue = Trim(value); return true;
    case Tag::AppAwardFlags: r.AwdFlags = static_cast<std::uint32_t>(wholeNumber(Trim(value)).value_or(0)); return true;
    case Tag::AppPrintNumber: r.PrtSeqNr = static_cast<std::uint16_t>(wholeNumber(Trim(value)).value_or(0)); return true;
    case Tag::AppFlags: m_pending.flags = value; return true;
    case Tag::AppImportErrors: m_q.earlierErrors = Trim(value); return true;
    default: return false;
    }
}

/// NAME, QTH, ADDRESS and QSL_VIA of another program's file also go to the
/// call's note; this program's export carries that note whole in NOTES.
void RecordFields::addCallNote(std::string_view text)
{
    // The fields stay whole as extended fields: a note cut at 255 characters loses nothing.
    if (!m_ownFile)
        ImportFields::AddNoteField(m_q, 0, text, NoteOverflow::Kept);
}

/// COMMENT goes to the QSO's note; what the note has no room for is no loss, the
/// whole comment is kept as an extended field (and written by the export).
void RecordFields::addComment(std::string_view text)
{
    std::string &note = m_q.notes[1];
    if (!text.empty())
        note.append(std::string(text) + "|", 0, NoteCapacity - std::min(note.size(), NoteCapacity));
}

/// STATE and CNTY: their errors count only when the country data covers the
/// states of the QSO's country, which is known once the QSO is resolved.
void RecordFields::setPlace(Tag tag, const std::string &value)
{
    m_q.placeKept = true;
    std::swap(m_q.errors, m_q.placeErrors);
    if (tag == Tag::State) {
        m_fields.SetState(m_q, value, KeptText::Kept);
    } else {
        std::string_view text = value;
        m_fields.SetCounty(m_q, text.substr(0, 2), text.substr(std::min<std::size_t>(3, text.size())), text);
    }
    std::swap(m_q.errors, m_q.placeErrors);
}

void RecordFields::setDate(std::uint16_t &date, int field, const std::string &value)
{
    std::optional<std::uint16_t> parsed = ParseYmdDate(value);
    date = parsed.value_or(0);
    if (!parsed)
        m_q.errors.Add(EntryKind::Error, ImportFieldNames[field].name, value);
}

void RecordFields::setBand(const std::string &value)
{
    m_pending.bandByName = bandOfText(value);
    if (m_pending.bandByName == 0) {
        m_pending.bandByName = -1;
        m_q.errors.Add(EntryKind::Error, ImportFieldNames[ImportField::Band].name, value);
    }
}

void RecordFields::setBandRx(const std::string &value)
{
    if (bandOfText(value) == 0)
        m_q.errors.Add(EntryKind::Simple, ImportFieldNames[ImportField::Band].name, value);
}

void RecordFields::setFrequency(const std::string &value)
{
    std::optional<std::int64_t> kHz = ParseMegahertz(value);
    m_pending.kHz = kHz.value_or(0);
    m_pending.bandByFrequency = kHz ? BandOfFreq(*kHz) : 0;
    if (m_pending.bandByFrequency == 0) {
        m_pending.bandByFrequency = -1;
        m_pending.badFrequency = value;
    }
}

void RecordFields::finish()
{
    // TIME_OFF serves only when TIME_ON gave no time.
    if (m_pending.timeOn)
        m_fields.SetTimeOfDay(m_q, *m_pending.timeOn);
    if (m_q.qso.Time < 0 && m_pending.timeOff)
        m_fields.SetTimeOfDay(m_q, *m_pending.timeOff);
    settleMode();
    settleBand();
    if (m_q.hasFields)
        m_fields.Complete(m_q);
    if (m_pending.flags)
        m_q.qso.QslFlags = QslFlagsOfLetters(*m_pending.flags, m_q.qso.QslFlags);
}

void RecordFields::settleMode()
{
    if (!m_pending.mode && !m_pending.submode) {
        // No mode at all: an LoTW report names the mode's group; else Complete records it.
        m_q.qso.Mode = static_cast<std::uint8_t>(ModeOfLotwGroup(m_pending.lotwModeGroup));
        return;
    }
    std::string_view mode = textOf(m_pending.mode), submode = textOf(m_pending.submode);
    int found = m_pending.ownMode ? m_pending.ownMode : ModeOfAdif(mode, submode);
    if (found == 0 && m_pending.mode)
        found = ParseModeAlias(mode); // "USB", "A1A" and the other aliases of older files
    if (found == 0)
        found = ModeOfLotwGroup(mode); // DATA, PHONE, IMAGE as LoTW writes a mode group
    if (found == 0) {
        m_q.errors.Add(EntryKind::Error, ImportFieldNames[ImportField::Mode].name, m_pending.mode ? mode : submode);
        int fallback = m_fields.Config().DefQSO_Mode;
        found = IsMode(fallback) ? fallback : 14;
    }
    m_q.qso.Mode = static_cast<std::uint8_t>(found);
    keepExactMode();
}

/// The file's MODE and SUBMODE as extended fields when the record's mode is
/// written back as another pair (PSK/PSK63 read as PSK, SSB/USB as SSB).
void RecordFields::keepExactMode()
{
    AdifModeName written = AdifModeOf(m_q.qso.Mode);
    std::string_view mode = Trim(textOf(m_pending.mode)), submode = Trim(textOf(m_pending.submode));
    bool same = m_pending.mode && CompareNoCase(mode, written.mode) == 0 && CompareNoCase(submode, written.submode) == 0;
    if (same)
        return;
    if (m_pending.mode)
        m_q.qso.Extra.Set(ExtraField::Mode, *m_pending.mode);
    if (m_pending.submode)
        m_q.qso.Extra.Set(ExtraField::Submode, *m_pending.submode);
}

void RecordFields::settleBand()
{
    // The file's BAND stands; FREQ names the band only where BAND is missing or
    // invalid. A FREQ outside a valid BAND (a program that wrote FREQ in Hz) is
    // kept as given and counted once for the whole file, not as an error per QSO.
    int band = m_pending.bandByName > 0         ? m_pending.bandByName
               : m_pending.bandByFrequency != 0 ? m_pending.bandByFrequency
                                                : m_pending.bandByName;
    bool disagree = m_pending.bandByName > 0 && m_pending.bandByFrequency != 0 &&
                    m_pending.bandByFrequency != m_pending.bandByName &&
                    !BandHoldsFreq(m_pending.bandByName, m_pending.kHz);
    if (disagree)
        m_q.frequencyOutsideBand = true;
    else if (m_pending.bandByFrequency < 0 && m_pending.bandByName == 0)
        m_q.errors.Add(EntryKind::Error, ImportFieldNames[ImportField::Band].name, m_pending.badFrequency);
    if (band < 0) {
        int fallback = m_fields.Config().DefQSO_band;
        band = IsBand(fallback) ? fallback : 5;
    }
    m_q.qso.Band = static_cast<std::uint8_t>(band);
}

std::string_view afterByteOrderMark(std::string_view bytes)
{
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

} // namespace

AdifHeader SkipAdifHeader(AdifInput &input)
{
    std::string_view bytes = input.Bytes();
    std::size_t start = bytes.size() - afterByteOrderMark(bytes).size();
    std::string_view content = TrimLeft(bytes.substr(start));
    bool tagFirst = !content.empty() && content.front() == '<';
    if (tagFirst && CompareNoCase(content.substr(0, 5), "<?XML") == 0)
        return AdifHeader::Xml;
    input.Seek(start);
    AdifTag tag;
    bool ownFile = false;
    bool ownFieldsWhereSet = false;
    while (ReadAdifTag(input, tag)) {
        if (tag.name == "EOH") {
            input.ownFile = ownFile;
            input.ownFieldsWhereSet = ownFile && ownFieldsWhereSet;
            // This program writes UTF-8; its exports of before were cp1252 throughout.
            if (ownFile && !IsWellFormedUtf8(bytes.substr(input.Position())))
                input.text = AdifText::Cp1252;
            return AdifHeader::Skipped;
        }
        if (tag.name == "PROGRAMID" && CompareNoCase(Trim(tag.value), "VELLUM") == 0)
            ownFile = true;
        if (tag.name == OwnFieldsHeader && Trim(tag.value) == "N")
            ownFieldsWhereSet = true;
        if (tagFirst && tag.name == "EOR")
            break;
    }
    input.Seek(start);
    return tagFirst ? AdifHeader::None : AdifHeader::Missing;
}

RecordEnd ReadAdifRecord(AdifInput &input, ImportedQso &q, ImportFields &fields)
{
    RecordFields record(q, fields, input);
    AdifTag tag;
    while (ReadAdifTag(input, tag)) {
        if (tag.swallowedEor) {
            input.Seek(tag.afterEor);
            throw EAdifFormat(LengthCountProblem(tag, "runs over the end of the record; the record is skipped"));
        }
        if (tag.cutOff)
            throw EAdifFormat(LengthCountProblem(tag, "runs past the end of the file"));
        Tag known = tagOf(tag.name);
        if (known == Tag::Eor) {
            record.finish();
            return RecordEnd::Eor;
        }
        if (tag.runsOn)
            q.errors.Add(EntryKind::Error, tag.name, tag.value + "(length " + std::to_string(tag.length) + ")");
        // What cp1252 cannot hold is kept exactly beside the value.
        if (tag.replaced > 0)
            q.qso.Extra.Set(ExactTextFieldName(tag.name), tag.exact);
        Keeping keeping = keepingOf(known);
        if (keeping == Keeping::Extra)
            q.qso.Extra.Set(tag.name, tag.value);
        else if (keeping == Keeping::Held) {
            if (q.heldFields.empty())
                q.heldFields.reserve(HeldFieldsExpected);
            q.heldFields.emplace_back(tag.name, tag.value);
        }
        if (known == Tag::Unknown)
            continue;
        record.apply(known, tag.value);
    }
    return RecordEnd::EndOfInput;
}

} // namespace vellum
