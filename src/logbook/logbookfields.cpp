/*
 * Describes each logbook column by its field number: a table of titles, widths in characters and
 * alignments, plus the code that turns one QSO record into a column's text. Cell dispatches on the
 * field number, sending award flag columns to their flag pairs and the remaining fields to
 * countryCell, which reads names from the country data. LogbookWidestTexts gives sample texts that
 * bound a column's width where its values come from a fixed set. Row joins a record's cells with
 * tabs.
 */
#include "logbookfields.h"

#include "country/countrydata.h"
#include "country/iota.h"
#include "country/managers.h"
#include "logstore/compare.h"
#include "logstore/lists.h"
#include "logstore/qsodata.h"
#include "logstore/qsoorders.h"
#include "logstore/qsotables.h"
#include "logstore/qsoextra.h"
#include "logstore/report.h"

#include <algorithm>
#include <limits>

namespace vellum {

namespace {
constexpr PrintAlign L = PrintAlign::Left, R = PrintAlign::Right, C = PrintAlign::Center;
}

// An entry's position is the field number that Cell, awardFlagOf and LogbookWidestTexts switch on,
// so entries must keep their order. A width of 0 marks the note columns, whose width comes from
// the report.
const std::array<LogbookFieldInfo, LogbookFieldCount> LogbookFieldTable = {{
    {"Award", 20, L},     {"AWD", 1, C},      {"AwdStrng", 20, L}, {"AwdVal", 8, L},     {"Band", 4, R},
    {"Callsign", 12, L},  {"Callsign Notes", 0, L}, {"Conf", 1, C}, {"Country", 28, L}, {"County", 18, L},
    {"CountyMix", 1, C},  {"Date", 8, L},     {"DXCCbnd", 1, C},   {"DXCCmix", 1, C},    {"DXCCmod", 1, C},
    {"Grid", 6, L},       {"Group", 3, R},    {"Groupname", 25, L}, {"IOTA", 6, L},      {"IOTA Name", 38, L},
    {"IOTAmix", 1, C},    {"Label", 1, C},    {"Mode", 3, C},      {"Number", 6, R},     {"Prefix", 5, L},
    {"QRP", 1, C},        {"QSL Date", 8, L}, {"QSL Mgr", 12, L},  {"QSL Mthd", 6, L},   {"QSO Notes", 0, L},
    {"Recvd", 4, R},      {"rstR", 4, R},     {"rstS", 4, R},      {"Satell", 8, C},     {"SeqPrtNr", 6, R},
    {"State", 2, L},      {"State Name", 15, L}, {"Time", 5, L},   {"ValidDX", 1, C},    {"VUCC", 1, C},
    {"WASbnd", 1, C},     {"WASmix", 1, C},   {"WASmod", 1, C},    {"WAZbnd", 1, C},     {"WAZmix", 1, C},
    {"WAZmod", 1, C},     {"WPX", 8, L},      {"WPXbnd", 1, L},    {"WPXmix", 1, C},     {"WPXmod", 1, C},
    {"YLop", 1, C},       {"Zone", 2, R},
    // The extended data: the frequency in kHz, the worked operator's name and QTH.
    {"Freq", 10, R},      {"Name", 20, L},    {"QTH", 20, L},
}};

namespace {

/// The award flag pair (AwardFlagTable) shown by a field; -1 for other fields.
int awardFlagOf(int field)
{
    switch (field) {
    case 1: return 0;   // AWD: Cust Awd
    case 10: return 1;  // CountyMix
    case 12: return 2;  // DXCCbnd
    case 13: return 3;  // DXCCmix
    case 14: return 4;  // DXCCmod
    case 20: return 5;  // IOTAmix
    case 39: return 6;  // VUCC
    case 40: return 7;  // WASbnd
    case 41: return 8;  // WASmix
    case 42: return 9;  // WASmod
    case 43: return 10; // WAZbnd
    case 44: return 11; // WAZmix
    case 45: return 12; // WAZmod
    case 47: return 13; // WPXbnd
    case 48: return 14; // WPXmix
    case 49: return 15; // WPXmod
    default: return -1;
    }
}

std::string awardFlagCell(std::uint32_t flags, int pair)
{
    const AwardFlagPair &p = AwardFlagTable[static_cast<std::size_t>(pair)];
    // Submitted wins over checked: with both bits set the cell shows S.
    return (flags & p.submitted) ? "S" : (flags & p.checked) ? "*" : "";
}

std::string flagCell(std::uint8_t flags, std::uint8_t bit) { return (flags & bit) ? "Y" : ""; }

std::string withoutBreaks(std::string text)
{
    // Tabs and line breaks become spaces, so a cell stays on one line and cannot split the
    // tab-separated text that Row builds.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace

int LogbookFieldIndex(std::string_view name)
{
    // A case-insensitive linear search over the titles; an unknown name gives -1.
    for (int i = 0; i < LogbookFieldCount; ++i)
        if (CompareNoCase(LogbookFieldTable[static_cast<std::size_t>(i)].name, name) == 0)
            return i;
    return -1;
}

int LogbookFieldWidth(int field, int noteWidth, bool bandInMHz)
{
    // Note columns take the report's note width, and a band shown in MHz needs 6 characters
    // instead of the table's 4.
    if (field == LogbookField::CallsignNotes || field == LogbookField::QsoNotes)
        return noteWidth;
    if (field == LogbookField::Band && bandInMHz)
        return 6;
    return LogbookFieldTable[static_cast<std::size_t>(field)].width;
}

namespace {

template <typename Range, typename Name>
std::vector<std::string> namesOf(const Range &range, Name name)
{
    std::vector<std::string> names;
    for (const auto &entry : range)
        names.emplace_back(name(entry));
    return names;
}

std::vector<int> indexesBelow(int count)
{
    std::vector<int> indexes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        indexes[static_cast<std::size_t>(i)] = i;
    return indexes;
}

} // namespace

std::vector<std::string> LogbookWidestTexts(int field, DateFormat dateFormat, bool bandInMHz)
{
    switch (field) {
    case LogbookField::Date:
    case 26: // QSL Date
        // One date with a two-digit month and day, formatted the way the cells are.
        return {FormatDate(DayNumber(1999, 12, 28).value_or(NoDate), dateFormat, true)};
    // The latest time of day and the text for time -1, so either one fits.
    case LogbookField::Time: return {FormatTime(23 * 3600 + 59 * 60, false), FormatTime(-1, false)};
    case LogbookField::Number: return {std::to_string(MaxListSize)};
    // The largest value of the record field's type bounds how many digits the column can show.
    case 34: return {std::to_string(std::numeric_limits<decltype(TQsoRec::PrtSeqNr)>::max())};
    case 16: return {std::to_string(std::numeric_limits<decltype(TQsoRec::Group)>::max())};
    case 51: return {std::to_string(std::numeric_limits<decltype(TQsoRec::Zone)>::max())};
    case LogbookField::Mode: return namesOf(indexesBelow(AllModeCount), ModeName);
    case LogbookField::Band:
        return namesOf(indexesBelow(AllBandCount), [bandInMHz](int band) { return BandLabel(band, bandInMHz); });
    case 18: return {"WW-999"}; // an IOTA reference as shown, with its dash
    case 28: return namesOf(QslMethodNames, [](const char *name) { return name; });
    case 33: return namesOf(SatelliteTable, [](const SatelliteInfo &info) { return info.name; });
    // Free-text fields give no samples, which leaves their width to the character counts.
    default: return {};
    }
}

std::string LogbookCells::noteCell(std::string_view note) const
{
    // A negative note width counts as zero and gives an empty cell; the note is cut before its
    // breaks are replaced.
    return withoutBreaks(std::string(note.substr(0, static_cast<std::size_t>(std::max(0, m_noteWidth)))));
}

std::string LogbookCells::countryCell(int field, const TQsoRec &q) const
{
    const TCountryData *c = m_sources.countries;
    // Without country data, every field here is empty.
    if (!c)
        return {};
    switch (field) {
    case 8: return c->ValidCountry(q.Country) ? std::string(c->CountryName(q.Country)) : std::string();
    // A county needs both a nonzero state and a nonzero county.
    case 9: return q.State && q.County ? c->CountyName(q.State, q.County) : std::string();
    case 19: {
        // An empty IOTA reference is never looked up; any other reference is normalised before the
        // key search.
        std::int32_t index = q.Iota.view().empty() ? -1 : c->Iota.IndexOfKey(NormalizeIotaReference(q.Iota.view()));
        return index > 0 ? IotaInfo::Decode(c->Iota.Get(index)).name : std::string();
    }
    case 24: return c->ValidCountry(q.Country) ? std::string(c->CountryPrefix(q.Country)) : std::string();
    case 27: return ManagerOf(*c, q);
    case 35: return std::string(c->StateAbbreviation(q.State));
    case 36:
        // State numbers outside 1 to Count minus 1 give an empty name.
        return q.State > 0 && q.State < c->States.Count() ? StateInfo::Decode(c->States.Get(q.State)).name
                                                           : std::string();
    default: return {};
    }
}

std::string LogbookCells::Cell(int field, const TQsoRec &q, std::int64_t rowNumber) const
{
    // Award flag fields are settled first, so the switch below never sees them.
    if (int pair = awardFlagOf(field); pair >= 0)
        return awardFlagCell(q.AwdFlags, pair);
    const CustomAwardNames *awards = m_sources.awards;
    switch (field) {
    // Without custom award names, the raw award code and value are shown.
    case 0: return awards ? withoutBreaks(awards->LongAwdName(q.CustAwd.view())) : q.CustAwd.str();
    case 2: return awards ? withoutBreaks(awards->LongAwdVal(q.CustAwd.view(), q.CustValue.view())) : q.CustValue.str();
    case 3: return q.CustValue.str();
    case 4: return BandLabel(q.Band, m_sources.bandInMHz);
    case 5: return q.Call.str();
    case 6: return noteCell(m_sources.log->Notes().NoteOf(q.Call.view()));
    case 7: return flagCell(q.QslFlags, QslFlag::Cnfm);
    case 11: return FormatDate(q.Date, m_sources.dateFormat, true);
    case 15: return q.Grid.str();
    case 16: return std::to_string(q.Group);
    case 17: return withoutBreaks(GroupName(*m_sources.log, q));
    case 18: return ShownIota(q.Iota.view());
    case 21: return flagCell(q.QslFlags, QslFlag::Label);
    case 22: return ModeName(q.Mode);
    // The number is the caller's row number, not anything stored in the record.
    case 23: return std::to_string(rowNumber);
    case 25: return flagCell(q.QslFlags, QslFlag::QRP);
    case 26: return FormatDate(q.QslDate, m_sources.dateFormat, true);
    case 28: return q.QslMethod < QslMethodNames.size() ? QslMethodNames[q.QslMethod] : "";
    case 29: return noteCell(q.QsoNote.text());
    case 30: return q.Recvd.str();
    case 31: return DecodeRst(q.RstRcvd);
    case 32: return DecodeRst(q.RstSent);
    case 33: return q.Satellite > 1 && q.Satellite < SatelliteTable.size() ? SatelliteTable[q.Satellite].name : "";
    case 34: return std::to_string(q.PrtSeqNr);
    case 37: return FormatTime(q.Time, false);
    // Unlike the other flags, ValidDX shows N rather than an empty cell when unset.
    case 38: return (q.QslFlags & QslFlag::ValidDX) ? "Y" : "N";
    case 46: return q.WpxPfx.str();
    case 50: return flagCell(q.QslFlags, QslFlag::YLop);
    case 51: return std::to_string(q.Zone);
    case LogbookField::Frequency: {
        auto hz = q.Extra.FrequencyHz();
        // A record with no frequency gives an empty cell.
        return hz ? FormatFrequencyKHz(*hz) : std::string();
    }
    case LogbookField::Name: return withoutBreaks(std::string(q.Extra.Value(ExtraField::Name)));
    case LogbookField::Qth: return withoutBreaks(std::string(q.Extra.Value(ExtraField::Qth)));
    // Every other field goes to countryCell, which returns an empty string for fields it does not
    // handle.
    default: return countryCell(field, q);
    }
}

std::string LogbookCells::Row(const std::vector<std::uint8_t> &columns, const TQsoRec &qso,
                              std::int64_t rowNumber) const
{
    std::string row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i)
            row += '\t';
        // A column id past the table still gets its tab, so later cells keep their positions.
        if (columns[i] < LogbookFieldCount)
            row += Cell(columns[i], qso, rowNumber);
    }
    return row;
}

} // namespace vellum
