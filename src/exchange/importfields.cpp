/*
 * Turns the text of one imported field into the values of an ImportedQso. A reader takes a fresh
 * record from Prepare, calls the Set methods as it meets each field, and then calls Complete after
 * the record's end, which fills whatever is still missing with defaults and error entries. A bad
 * value never stops the record: it becomes an entry in q.errors, named after the field's
 * ImportFieldNames entry. The only state carried from one record to the next is the time rule's
 * last minute, so synthetic seconds only increase when one ImportFields reads a whole import in
 * file order.
 */
#include "importfields.h"

#include "detail/text.h"
#include "importfilter.h"
#include "prefixmap.h"

#include "config/configrecord.h"
#include "country/countrydata.h"
#include "country/iota.h"
#include "geo/bearing.h"
#include "logstore/compare.h"
#include "logstore/daytime.h"
#include "logstore/qsotables.h"
#include "logstore/report.h"
#include "logstore/shortstring.h"
#include "logstore/trim.h"
#include "qso/qsochecks.h"

#include <algorithm>
#include <array>

namespace vellum {

namespace {

/// The number of `count` digits at text[at]; -1 when one of them is no digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    // Reading past the end of the text also yields -1, so callers can read a fixed layout without
    // first checking the length; digitsAt("0930", 0, 2) gives 9.
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || !text::IsDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Each alias is compared with the whole key, so "PS" matches no entry even though "PSK" starts
// with it.
struct ModeAlias {
    const char *text;
    const char *mode;
};
// Searched from the last to the first.
constexpr std::array<ModeAlias, 32> ModeAliases = {{
    {"A1A", "CW"},    {"J3E", "SSB"},   {"LSB", "SSB"},   {"PHO", "SSB"},   {"USB", "SSB"},   {"FSK", "RTTY"},
    {"TTY", "RTTY"},  {"AMT", "MTOR"},  {"PKT", "PACK"},  {"TOR", "PTOR"},  {"GTO", "GTOR"},  {"MTO", "MTOR"},
    {"SST", "SSTV"},  {"PTO", "PTOR"},  {"PAC", "PACK"},  {"RTT", "RTTY"},  {"RTY", "RTTY"},  {"ATV", "ATV"},
    {"GTOR", "GTOR"}, {"MTOR", "MTOR"}, {"PACK", "PACK"}, {"PSK", "PSK"},   {"PSK3", "PSK3"}, {"PTOR", "PTOR"},
    {"CLOV", "CLOV"}, {"FSTV", "FSTV"}, {"RTTY", "RTTY"}, {"SSTV", "SSTV"}, {"CW", "CW"},     {"AM", "AM"},
    {"FM", "FM"},     {"SSB", "SSB"},
}};

// Accepts only 1..count-1, so a stored 0 or a negative value takes the fallback; validIndex(0,
// count, 5) gives 5.
std::uint8_t validIndex(int value, int count, int fallback) { return static_cast<std::uint8_t>(value > 0 && value < count ? value : fallback); }

} // namespace

int ParseModeAlias(std::string_view text)
{
    // The key is the first 4 characters that are not blanks, upper-cased in ASCII only: "psk31"
    // becomes "PSK3" and " usb" becomes "USB".
    std::string key;
    for (char c : text) {
        if (c == ' ')
            continue;
        if (key.size() == 4)
            break;
        key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // No match returns 0, the same "no mode" value that Prepare sets and that Complete reports as
    // a missing mode.
    for (auto it = ModeAliases.rbegin(); it != ModeAliases.rend(); ++it)
        if (key == it->text)
            return ModeOfName(it->mode);
    return 0;
}

std::optional<std::uint16_t> ParseYmdDate(std::string_view text)
{
    text = Trim(text);
    // Exactly 8 characters after trimming, so "2023-05-07" and "230507" fail.
    if (text.size() != 8)
        return std::nullopt;
    int year = digitsAt(text, 0, 4), month = digitsAt(text, 4, 2), day = digitsAt(text, 6, 2);
    // A month or day of -1 means digitsAt met a non-digit; a year below 1900 is rejected before
    // DayNumber is called.
    if (year < 1900 || month < 0 || day < 0)
        return std::nullopt;
    std::optional<std::uint16_t> number = DayNumber(year, month, day);
    if (!number)
        return std::nullopt;
    // The round trip rejects any text whose day number does not read back as the same year, month
    // and day, such as 31 in a 30-day month, whatever DayNumber made of it.
    CalendarDate back = SplitDayNumber(*number);
    if (back.year != year || back.month != month || back.day != day)
        return std::nullopt;
    return number;
}

std::optional<std::int64_t> ParseMegahertz(std::string_view text)
{
    text = Trim(text);
    std::int64_t whole = 0, fraction = 0, scale = 1;
    bool point = false, digits = false;
    // A single "." or "," is allowed; a second one, a sign or an inner blank returns nothing.
    for (char c : text) {
        if (text::IsDigit(c)) {
            digits = true;
            if (!point) {
                if (whole > 1000000000000) // beyond any band even as Hz (a kHz column may hold Hz): keep the arithmetic small
                    return std::nullopt;
                whole = whole * 10 + (c - '0');
            } else if (scale < 10000000) {
                fraction = fraction * 10 + (c - '0');
                scale *= 10;
            }
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Texts such as "" or "." have no digit and give nothing rather than 0.
    if (!digits)
        return std::nullopt;
    // kHz = MHz * 1000, rounded to the nearest kHz.
    return whole * 1000 + (fraction * 1000 * 2 / scale + 1) / 2;
}

std::optional<std::int32_t> TimeOfDayRule::Parse(std::string_view text)
{
    // Both reads may give -1 on a short or non-digit text, and the check on the next line covers
    // both cases.
    int hours = digitsAt(text, 0, 2), minutes = digitsAt(text, 2, 2);
    if (text.size() < 4 || hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
        return std::nullopt;
    int seconds = 0;
    // Only a text of exactly 6 characters carries its own seconds; lengths 4, 5 and 7 or more get
    // synthetic ones. Given seconds above 59 are clamped ("123075" gives 45075), and they leave
    // the last minute untouched.
    if (text.size() == 6) {
        seconds = digitsAt(text, 4, 2);
        if (seconds < 0)
            return std::nullopt;
        seconds = std::min(seconds, 59);
    } else if (hours == m_lastHour && minutes == m_lastMinute) {
        seconds = std::min(m_lastSeconds + 1, 58);
        m_lastSeconds = seconds;
    } else {
        m_lastHour = hours;
        m_lastMinute = minutes;
        m_lastSeconds = 0;
    }
    return hours * 3600 + minutes * 60 + seconds;
}

// m_hasIotaList is worked out once here; prefixMap may be null, and SetPrefix checks for that.
ImportFields::ImportFields(const TCountryData &countries, const TConfigRecord &config, const ImportFilter &filter,
                           const PrefixMap *prefixMap, std::uint16_t today)
    : m_countries(countries), m_config(config), m_filter(filter), m_prefixMap(prefixMap), m_today(today),
      m_hasIotaList(HasIotaReferences(countries.Iota))
{
}

ImportedQso ImportFields::Prepare() const
{
    ImportedQso q;
    q.qso.QslFlags = static_cast<std::uint8_t>(QslFlag::ValidDX | (m_config.DefQSO_Label == 1 ? QslFlag::Label : 0));
    q.qso.QslMethod = m_config.DefQSO_Method;
    q.qso.RstRcvd = NoReport;
    q.qso.RstSent = NoReport;
    q.qso.Mode = 0;
    // -1 marks "no time read"; Complete looks for a negative value, because 0 is a valid midnight.
    q.qso.Time = -1;
    return q;
}

void ImportFields::SetCallsign(ImportedQso &q, std::string_view text) const
{
    std::string call = UpperAscii(Trim(text));
    std::replace(call.begin(), call.end(), '-', '/');
    std::replace(call.begin(), call.end(), '\\', '/');
    // The call is assigned before it is checked, so a rejected call still leaves in Call whatever
    // Call keeps of it. The error entry keeps the file's original text.
    q.qso.Call = call;
    if (call.size() > q.qso.Call.capacity || !ValidCallsign(call)) {
        q.errors.Add(EntryKind::Error, ImportFieldNames[ImportField::Callsign].name, text);
        return;
    }
    // This clears the ValidDX flag that Prepare set; it is reached only for calls that passed the
    // check.
    if (MaritimeOrAirborne(call))
        q.qso.QslFlags = static_cast<std::uint8_t>(q.qso.QslFlags & ~QslFlag::ValidDX);
}

void ImportFields::SetTimeOfDay(ImportedQso &q, std::string_view text)
{
    // The time text is trimmed here, because Parse reads fixed positions. On failure Time keeps
    // its earlier value, -1 from Prepare, which Complete turns into 0 with an error.
    if (std::optional<std::int32_t> seconds = m_timeRule.Parse(Trim(text)))
        q.qso.Time = *seconds;
    else
        q.errors.Add(EntryKind::Error, ImportFieldNames[ImportField::Time].name, text);
}

void ImportFields::SetReport(ImportedQso &q, bool sent, std::string_view text, KeptText kept) const
{
    std::uint16_t &report = sent ? q.qso.RstSent : q.qso.RstRcvd;
    std::string_view value = Trim(text);
    std::optional<std::uint16_t> parsed = RecordedReport(value);
    // An unreadable report is stored as NoReport, which completeReport later replaces with the
    // mode's default.
    report = parsed.value_or(NoReport);
    if (!parsed && kept == KeptText::Lost)
        q.errors.Add(EntryKind::Simple, ImportFieldNames[sent ? ImportField::RstS : ImportField::RstR].name, text);
}

void ImportFields::SetState(ImportedQso &q, std::string_view text, KeptText kept) const
{
    std::int32_t state = m_countries.StateIndex(UpperAscii(Trim(text)));
    // The index must fit the 8-bit importedState, and 0 counts as unknown.
    if (state > 0 && state <= 0xFF)
        q.importedState = static_cast<std::uint8_t>(state);
    else if (kept == KeptText::Kept && UpperAscii(Trim(text)) == "DC")
        return; // the District of Columbia: an ADIF subdivision of the USA, counted with Maryland for WAS
    else
        q.errors.Add(EntryKind::Simple, ImportFieldNames[ImportField::State].name, text);
}

void ImportFields::SetSection(ImportedQso &q, std::string_view text) const
{
    std::int32_t position = m_countries.Sections.IndexOfKey(Trim(text));
    // An unknown section is passed over without an error, and a state already set by State or
    // County wins over the section's state.
    if (position < 0 || q.importedState != 0)
        return;
    std::uint8_t state = m_countries.Sections.Get(position)[SectionField::State];
    // This guards against a section whose state byte lies beyond the state table.
    if (state < m_countries.States.Count())
        q.importedState = state;
}

void ImportFields::SetCounty(ImportedQso &q, std::string_view state, std::string_view name,
                             std::string_view whole) const
{
    const char *field = ImportFieldNames[ImportField::County].name;
    std::int32_t index = m_countries.StateIndex(UpperAscii(Trim(state)));
    if (index <= 0 || index > 0xFF) {
        q.errors.Add(EntryKind::Simple, field, whole);
        return;
    }
    // When the state differs from one imported earlier, the entry appends that earlier state's
    // abbreviation in parentheses, and nothing is changed.
    if (q.importedState != 0 && q.importedState != index) {
        q.errors.Add(EntryKind::Simple, field,
                     std::string(whole) + "(" + std::string(m_countries.StateAbbreviation(q.importedState)) + ")");
        return;
    }
    q.importedState = static_cast<std::uint8_t>(index);
    std::string county(Trim(name));
    // An empty county name gives number 0, so it is reported like an unknown county.
    std::uint16_t number = county.empty() ? 0 : m_countries.CountyNumber(m_countries.StateAbbreviation(index), county);
    // While the country data holds no counties at all, a county kept as the file's is no error.
    if (number == 0 && !(q.placeKept && m_countries.Counties.Count() == 0))
        q.errors.Add(EntryKind::Simple, field, name);
    // County is set even when number is 0, which clears any earlier county.
    q.qso.County = number;
}

void ImportFields::SetZone(ImportedQso &q, std::string_view text) const
{
    std::string_view value = Trim(text);
    // Only 1 or 2 digits are read: "7" gives 7, "00" gives 0 without an error, and "123" or "7A"
    // give -1.
    int zone = value.empty() || value.size() > 2 ? -1 : digitsAt(value, 0, value.size());
    if (value.empty())
        zone = 0;
    if (zone < 0 || zone > 40) {
        q.errors.Add(EntryKind::Simple, ImportFieldNames[ImportField::Zone].name, text);
        zone = 0;
    }
    q.importedZone = static_cast<std::uint8_t>(zone);
}

void ImportFields::SetGrid(ImportedQso &q, std::string_view text) const
{
    std::string_view value = Trim(text);
    // An empty grid leaves any earlier Grid as it was.
    if (value.empty())
        return;
    // A locator of 8 characters (extended square) keeps its first 6.
    if (value.size() == 8 && text::IsDigit(value[6]) && text::IsDigit(value[7]))
        value = value.substr(0, 6);
    if (ValidGrid(value))
        q.qso.Grid = FormatGrid(value);
    else
        q.errors.Add(EntryKind::Simple, ImportFieldNames[ImportField::Grid].name, text);
}

void ImportFields::SetIota(ImportedQso &q, std::string_view text) const
{
    if (Trim(text).empty())
        return;
    // The emptiness test uses the trimmed text, but normalizing gets the raw text.
    std::string iota = NormalizeTypedIota(text);
    bool known = AcceptableIota(m_countries.Iota, iota, m_hasIotaList);
    if (known) {
        q.qso.Iota = iota;
    } else {
        // An unknown reference also clears any IOTA set earlier in the record.
        q.qso.Iota = "";
        q.errors.Add(EntryKind::Simple, ImportFieldNames[ImportField::Iota].name, text);
    }
}

void ImportFields::SetPrefix(ImportedQso &q, std::string_view text) const
{
    std::string prefix(Trim(text));
    if (prefix.empty())
        return;
    bool number = std::all_of(prefix.begin(), prefix.end(), text::IsDigit);
    if (m_prefixMap) {
        // With a map, any text is looked up, not only numbers; the mapped prefix replaces it and
        // is kept as importedCountryText.
        if (std::optional<std::string> mapped = m_prefixMap->PrefixOfNumber(prefix))
            prefix = *mapped;
    } else if (number) {
        return; // a DXCC entity number names no prefix without a prefix map
    }
    std::int32_t country = m_countries.CountryIndexOfPrefix(prefix);
    // The country index must fit the 16-bit importedCountry; a failure sets it to 0, so resolving
    // falls back to the call's own country.
    if (country > 0 && country <= 0x7FFF) {
        q.importedCountry = static_cast<std::int16_t>(country);
        q.importedCountryText = prefix;
    } else {
        q.importedCountry = 0;
        q.errors.Add(EntryKind::Error, ImportFieldNames[ImportField::Prefix].name, text);
    }
}

void ImportFields::AddNoteField(ImportedQso &q, int note, std::string_view text, NoteOverflow overflow)
{
    if (text.empty())
        return;
    // Each field ends in "|", so "a" and "b" accumulate as "a|b|"; empty text adds nothing, which
    // avoids a lone separator.
    AppendNote(q, note, std::string(text) + "|", overflow);
}

void ImportFields::Complete(ImportedQso &q) const
{
    auto error = [&q](int field) { q.errors.Add(EntryKind::Error, ImportFieldNames[field].name, ""); };
    if (q.qso.Call.empty())
        error(ImportField::Callsign);
    // Mode must be settled before the reports are checked below, because both the preset and the
    // range check depend on q.qso.Mode.
    if (q.qso.Band == 0) {
        error(ImportField::Band);
        q.qso.Band = validIndex(m_config.DefQSO_band, AllBandCount, 5);
    }
    if (q.qso.Mode == 0) {
        error(ImportField::Mode);
        q.qso.Mode = validIndex(m_config.DefQSO_Mode, AllModeCount, 14);
    }
    if (q.qso.Date == 0) {
        error(ImportField::Date);
        q.qso.Date = m_today;
    }
    if (q.qso.Time < 0) {
        error(ImportField::Time);
        q.qso.Time = 0;
    }
    // A missing group takes the default without an error entry.
    if (q.qso.Group == 0)
        q.qso.Group = m_config.DefQSO_Group;
    completeReport(q, q.qso.RstRcvd, ImportFieldNames[ImportField::RstR].name);
    completeReport(q, q.qso.RstSent, ImportFieldNames[ImportField::RstS].name);
}

void ImportFields::completeReport(ImportedQso &q, std::uint16_t &report, const char *field) const
{
    // A dB mode has no assumed figure: its QSO is given a report without one,
    // which counts the QSO as complete as the default report of any other mode does.
    std::uint16_t preset = ModeInfoOf(q.qso.Mode).dbReport ? DbReportGiven : DefaultReport(q.qso.Mode);
    if (report == NoReport) {
        report = preset;
    } else if (report != 0 && !ReportInRange(report, q.qso.Mode)) {
        q.errors.Add(EntryKind::Simple, field, DecodeRst(report));
        report = preset;
    }
}

} // namespace vellum
