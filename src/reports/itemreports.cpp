/*
 * Builds the reports of the item awards (IOTA, counties, VUCC and a custom award) from the log.
 * CollectItemEntries turns each counted QSO into an item key and keeps, per key, the highest
 * status overall, per mode group and per band, together with the QSO that first reached the best
 * overall status. MakeItemReport may merge in the award's full list of keys, filters entries by
 * report kind, and lays out the table through one of three builders, with ExtraColumns supplying
 * the item's own columns. A submission report also carries a plan of award-flag changes, which
 * CommitItemSubmission applies to the log as a separate step. Statuses are compared as plain
 * numbers, higher being better.
 */
#include "itemreports.h"

#include "awards/customaward.h"
#include "country/countrydata.h"
#include "country/countrytables.h"
#include "country/iota.h"
#include "logstore/compare.h"
#include "logstore/qsotables.h"

#include <algorithm>
#include <map>

namespace vellum {

// Indexed by the numeric value of ItemReportKind in MakeItemReport, so this order must match that
// enum.
const std::array<const char *, 8> ItemReportKindTitles = {
    "Listing", "Full listing", "Band Summary", "Mode Summary", "Submission", "Band Listing", "Mode Listing",
    "Needed Listing"};

// A QSO with no received report counts as not worked. A confirmed QSO takes its level status from
// the award's submitted bit; otherwise a QSL date makes it QSL sent, and anything else is worked.
std::uint8_t ItemQsoStatus(const TQsoRec &qso, std::uint32_t submittedMask, bool confirmed)
{
    if (qso.RstRcvd == 0)
        return asNotWorked;
    if (confirmed)
        return QsoLevelStatus(qso, submittedMask);
    return qso.QslDate != 0 ? asQslSent : asWorked;
}

namespace {

// The award's bit in AwdFlags. It is read when deciding submitted status and set by a submission
// plan. A value outside the switch gets 0.
std::uint32_t maskOf(ItemAward award)
{
    switch (award) {
    case ItemAward::Iota: return ItemMask::Iota;
    case ItemAward::County: return ItemMask::County;
    case ItemAward::Vucc: return ItemMask::Vucc;
    case ItemAward::Custom: return ItemMask::CustomAward;
    }
    return 0;
}

// A value outside the switch falls back to the IOTA kind.
AwardKind kindOf(ItemAward award)
{
    switch (award) {
    case ItemAward::Iota: return AwardKind::Iota;
    case ItemAward::County: return AwardKind::County;
    case ItemAward::Vucc: return AwardKind::Vucc;
    case ItemAward::Custom: return AwardKind::Custom;
    }
    return AwardKind::Iota;
}

/// The bands and mode groups a report counts.
struct CountedLevels {
    // Indexed by band number 1..15 and by mode group; index 0 is never set true, and groups[0] is
    // cleared explicitly.
    std::array<bool, 16> bands{};
    std::array<bool, 4> groups{};
};

CountedLevels countedLevels(const TConfigRecord &config, const ItemReportSource &source)
{
    CountedLevels levels;
    for (int band = 1; band <= 15; ++band) {
        // VUCC counts only bands 10..15, read from VuccBands offset by 10, so band 12 reads
        // VuccBands[2]. The other awards read StationBands and never count band 15.
        bool on = source.award == ItemAward::Vucc ? band >= 10 && config.VuccBands[static_cast<std::size_t>(band - 10)]
                                                  : config.StationBands[static_cast<std::size_t>(band)] && band != 15;
        // A custom award also needs its own rules to allow the band; with no custom award set, no
        // band counts.
        if (source.award == ItemAward::Custom)
            on = on && source.custom && source.custom->AppliesToBand(band);
        levels.bands[static_cast<std::size_t>(band)] = on;
    }
    // A mode group counts when any enabled station mode belongs to it.
    for (int mode = 1; mode < ModeCount; ++mode)
        if (config.StationModes[static_cast<std::size_t>(mode)])
            levels.groups[static_cast<std::size_t>(ModeGroupOf(mode))] = true;
    // Cleared after the loop, so QSOs whose mode falls in group 0 never count.
    levels.groups[0] = false;
    if (source.award == ItemAward::Custom)
        for (int group = 1; group <= 3; ++group)
            levels.groups[static_cast<std::size_t>(group)] =
                levels.groups[static_cast<std::size_t>(group)] && source.custom && source.custom->AppliesToModeGroup(group);
    return levels;
}

// An empty key means the QSO adds nothing to the report; CollectItemEntries skips it.
std::string itemKey(const TCountryData &countries, const TConfigRecord &config, const TQsoRec &qso,
                    const ItemReportSource &source)
{
    switch (source.award) {
    case ItemAward::Iota: return qso.Iota.str();
    case ItemAward::County: {
        // A county key needs both state and county, and a known county name. It has the form
        // "<state abbreviation> <county name>", the same form fullSet builds.
        if (qso.State == 0 || qso.County == 0)
            return {};
        std::string name = countries.CountyName(qso.State, qso.County);
        return name.empty() ? std::string() : std::string(countries.StateAbbreviation(qso.State)) + " " + name;
    }
    case ItemAward::Vucc: {
        // The grid prefix length is clamped to 2..6. With length 4, grid "FN31pr" gives "FN31",
        // and a grid shorter than the length gives no key.
        std::size_t length = std::clamp<std::size_t>(config.VuccGridLength, 2, 6);
        return qso.Grid.size() < length ? std::string() : std::string(qso.Grid.view().substr(0, length));
    }
    case ItemAward::Custom:
        // Only QSOs whose custom award ident matches this award, ignoring case, count; their value
        // is the key.
        if (!source.custom || CompareNoCase(qso.CustAwd.view(), source.custom->Ident) != 0)
            return {};
        return qso.CustValue.str();
    }
    return {};
}

/// The keys of every item of the award's full set (none for VUCC).
std::vector<std::string> fullSet(const TCountryData &countries, const ItemReportSource &source)
{
    std::vector<std::string> keys;
    switch (source.award) {
    case ItemAward::Iota:
        for (std::int32_t i = 0; i < countries.Iota.Count(); ++i)
            keys.push_back(std::string(KeyText(countries.Iota.Get(i), IotaField::ReferenceCapacity)));
        break;
    case ItemAward::County:
        for (std::int32_t i = 0; i < countries.Counties.Count(); ++i) {
            // Takes the first two characters of the stored key as the state part and joins them
            // with the tail string, matching itemKey's county form so that both merge.
            std::string_view key = KeyText(countries.Counties.Get(i), CountyField::KeyCapacity);
            keys.push_back(std::string(key.substr(0, std::min<std::size_t>(2, key.size()))) + " " +
                           countries.Counties.TailString(i));
        }
        break;
    case ItemAward::Vucc: break;
    case ItemAward::Custom:
        if (source.custom)
            for (const TCustAwardValue &value : source.custom->Values())
                keys.push_back(value.key);
        break;
    }
    // Drops empty keys, and keys ending in a space, such as a county whose tail string is empty.
    std::erase_if(keys, [](const std::string &key) { return key.empty() || key.back() == ' '; });
    return keys;
}

} // namespace

std::vector<ItemEntry> CollectItemEntries(const TCountryData &countries, const TConfigRecord &config,
                                          const TQsoData &log, const ItemReportSource &source)
{
    CountedLevels levels = countedLevels(config, source);
    std::uint32_t mask = maskOf(source.award);
    AwardKind kind = kindOf(source.award);
    // The map keeps entries sorted by key, and addFullSet's binary search relies on that order.
    std::map<std::string, ItemEntry, std::less<>> entries;
    for (const TQsoRec *qso : log) {
        int group = ModeGroupOf(qso->Mode);
        // A QSO counts only on a real, counted band, in a counted mode group, and inside the log's
        // current selection.
        if (!IsRealBand(qso->Band) || !levels.bands[qso->Band] || !levels.groups[static_cast<std::size_t>(group)] ||
            !InSelection(log, *qso))
            continue;
        std::string key = itemKey(countries, config, *qso, source);
        if (key.empty())
            continue;
        // The first QSO of a key creates its entry; the key is copied into the entry only then.
        auto [it, added] = entries.try_emplace(key);
        ItemEntry &entry = it->second;
        if (added)
            entry.key = key;
        std::uint8_t status = ItemQsoStatus(*qso, mask, source.confirmations.IsConfirmed(*qso, kind));
        // Strictly greater, so among QSOs with the same best status, the first one met in log
        // order stays as best.
        if (status > entry.overall) {
            entry.best = qso;
            entry.overall = status;
        }
        // The group and band maxima are kept apart from the overall status; a QSO raises them even
        // when it is not the best.
        entry.groups[static_cast<std::size_t>(group)] = std::max(entry.groups[static_cast<std::size_t>(group)], status);
        entry.bands[qso->Band] = std::max(entry.bands[qso->Band], status);
    }
    std::vector<ItemEntry> list;
    list.reserve(entries.size());
    // Moves the entries out in key order, leaving the map's values empty.
    for (auto &[key, entry] : entries)
        list.push_back(std::move(entry));
    return list;
}

namespace {

/// Adds the items of the full set not yet in the (sorted) list.
void addFullSet(std::vector<ItemEntry> &entries, const std::vector<std::string> &keys)
{
    std::vector<ItemEntry> added;
    for (const std::string &key : keys) {
        // Binary search over entries is valid only because new keys go to the separate added list
        // until the loop ends, keeping entries sorted.
        auto at = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const ItemEntry &e, const std::string &k) { return e.key < k; });
        if (at == entries.end() || at->key != key)
            added.push_back({key});
    }
    entries.insert(entries.end(), added.begin(), added.end());
    std::sort(entries.begin(), entries.end(), [](const ItemEntry &a, const ItemEntry &b) { return a.key < b.key; });
    // Removes duplicates that the full set itself may hold, since keys repeated in keys are each
    // added by the loop.
    entries.erase(std::unique(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.key == b.key; }),
                  entries.end());
}

const char *awardTitle(const ItemReportSource &source)
{
    switch (source.award) {
    case ItemAward::Iota: return "IOTA";
    case ItemAward::County: return "Counties";
    case ItemAward::Vucc: return "VUCC";
    // The returned pointer refers to the custom award's name, so it is used only while
    // source.custom lives.
    case ItemAward::Custom: return source.custom ? source.custom->Name.c_str() : "Custom";
    }
    return "";
}

/// The report's extra columns after "Nr" and their cells for an item.
class ExtraColumns {
public:
    // Keeps a reference to source, so an ExtraColumns must not outlive it. IOTA names are loaded
    // only for the IOTA award.
    ExtraColumns(const TCountryData &countries, const TConfigRecord &config, const ItemReportSource &source)
        : m_source(source)
    {
        if (source.award == ItemAward::Iota)
            for (std::int32_t i = 0; i < countries.Iota.Count(); ++i) {
                IotaInfo info = IotaInfo::Decode(countries.Iota.Get(i));
                m_iotaNames.emplace(info.reference, info.name);
            }
        // Grid columns are 6 wide when the grid length is above 4, otherwise 4.
        m_gridWidth = config.VuccGridLength > 4 ? 6 : 4;
    }

    // With keyOnly (the letter listings), only the key column is added, with no name or value
    // text.
    void AddColumns(ReportTable &table, bool keyOnly) const
    {
        switch (m_source.award) {
        case ItemAward::Iota:
            table.AddColumn("IOTA", static_cast<int>(ShownIotaLength));
            if (!keyOnly)
                table.AddColumn("Name", 38);
            break;
        case ItemAward::County: table.AddColumn("County", 21); break;
        case ItemAward::Vucc: table.AddColumn("Grid", m_gridWidth); break;
        case ItemAward::Custom:
            table.AddColumn("AwdVal", 8);
            if (!keyOnly && m_source.custom && m_source.custom->HasValueList())
                table.AddColumn("AwdStr", 12);
            break;
        }
    }

    void AddCells(ReportLine &line, const std::string &key, bool keyOnly) const
    {
        // IOTA keys are shown through ShownIota; other keys are shown as they stand.
        line.Add(m_source.award == ItemAward::Iota ? ShownIota(key) : key);
        if (keyOnly)
            return;
        if (m_source.award == ItemAward::Iota) {
            // A reference the IOTA table does not name stands by itself.
            auto name = m_iotaNames.find(key);
            line.Add(name == m_iotaNames.end() ? std::string() : name->second);
        }
        if (m_source.award == ItemAward::Custom && m_source.custom && m_source.custom->HasValueList()) {
            const TCustAwardValue *value = m_source.custom->ValueOfKey(key);
            // A key missing from the custom award's value list is shown as "** UNKNOWN **".
            line.Add(value ? value->longName : std::string("** UNKNOWN **"));
        }
    }

private:
    const ItemReportSource &m_source;
    std::map<std::string, std::string, std::less<>> m_iotaNames;
    int m_gridWidth = 4;
};

// Listing keeps worked or better, and Submission keeps only confirmed or submitted. NeededListing
// keeps QSL sent or lower, including full-set items never worked. Every other kind keeps all
// entries.
bool keptByKind(const ItemEntry &entry, ItemReportKind kind)
{
    switch (kind) {
    case ItemReportKind::Listing: return entry.overall >= asWorked;
    case ItemReportKind::Submission: return entry.overall == asConfirmed || entry.overall == asSubmitted;
    case ItemReportKind::NeededListing: return entry.overall <= asQslSent;
    default: return true;
    }
}

/// Kinds 0, 1, 4 and 7: a line per entry with its best QSO; a submission of an
/// award that counts more than paper QSLs says which of them confirmed it (sources).
void makeEntryListing(ItemReport &report, const ExtraColumns &extra, ItemReportKind kind, std::uint8_t sources)
{
    ReportTable &table = report.table;
    // Only a submission shows confirmation sources, and it shows no status column.
    bool withStatus = kind != ItemReportKind::Submission;
    if (withStatus)
        sources = 0;
    table.AddColumn("Nr", -5);
    extra.AddColumns(table, false);
    table.AddColumn("Callsign", 12);
    table.AddColumn("Date", 11);
    table.AddColumn("Band", -5);
    if (withStatus)
        table.AddColumn("Status", 3, PrintAlign::Center);
    if (sources != 0)
        table.AddColumn(ConfirmedByHeading, ConfirmedByWidth);
    std::int64_t number = 0;
    for (const ItemEntry &entry : report.entries) {
        ReportLine line;
        line.Number(++number);
        extra.AddCells(line, entry.key, false);
        // Entries without a best QSO (full-set items) get three empty cells, so the later columns
        // stay aligned.
        if (entry.best)
            line.Add(entry.best->Call.view()).Add(ReportDate(entry.best->Date)).Add(BandInfoOf(entry.best->Band).name);
        else
            line.Add("").Add("").Add("");
        if (withStatus)
            line.Add(AwardStatusLetters[entry.overall]);
        if (sources != 0)
            line.Add(entry.best ? ConfirmedByText(*entry.best, sources) : std::string());
        table.lines.push_back(line.Take());
    }
}

/// Kinds 5 and 6: a status letter per counted band or mode group.
void makeLetterListing(ItemReport &report, const ExtraColumns &extra, const CountedLevels &levels, bool bands)
{
    ReportTable &table = report.table;
    extra.AddColumns(table, true);
    // The header and the cells below use the same counted-level test, so every line has exactly as
    // many cells as there are columns.
    for (int level = 1; level <= (bands ? 15 : 3); ++level)
        if (bands ? levels.bands[static_cast<std::size_t>(level)] : levels.groups[static_cast<std::size_t>(level)])
            table.AddColumn(bands ? BandTable[static_cast<std::size_t>(level)].name : ModeGroupNames[static_cast<std::size_t>(level)],
                            bands ? 4 : 3, PrintAlign::Center);
    for (const ItemEntry &entry : report.entries) {
        ReportLine line;
        extra.AddCells(line, entry.key, true);
        for (int level = 1; level <= (bands ? 15 : 3); ++level) {
            if (bands ? levels.bands[static_cast<std::size_t>(level)] : levels.groups[static_cast<std::size_t>(level)])
                line.Add(AwardStatusLetters[bands ? entry.bands[static_cast<std::size_t>(level)]
                                                  : entry.groups[static_cast<std::size_t>(level)]]);
        }
        table.lines.push_back(line.Take());
    }
}

/// Kinds 2 and 3: per counted band or mode group the entries at each status, and a total row.
void makeItemSummary(ItemReport &report, const CountedLevels &levels, bool bands)
{
    ReportTable &table = report.table;
    table.AddColumn(bands ? "Band" : "Mode", 6);
    for (const char *name : {"Worked", "QSL sent", "Confirmed", "Submitted", "Checked", "Total"})
        table.AddColumn(name, -static_cast<int>(std::string_view(name).size()));
    // Each row counts worked through checked and their sum; not-worked counts are neither shown
    // nor summed.
    auto addRow = [&table](std::string_view name, const std::array<std::int64_t, AwardStatusCount> &counts) {
        ReportLine line;
        line.Add(name);
        std::int64_t sum = 0;
        for (int status = asWorked; status <= asChecked; ++status) {
            line.Count(counts[static_cast<std::size_t>(status)]);
            sum += counts[static_cast<std::size_t>(status)];
        }
        table.lines.push_back(line.Count(sum).Take());
    };
    std::array<std::int64_t, AwardStatusCount> total{};
    for (const ItemEntry &entry : report.entries) {
        // The total row counts each entry once, at its highest status over the counted levels. An
        // entry worked on one band and confirmed on another counts once as confirmed, so the total
        // can be less than the sum of the level rows.
        std::uint8_t highest = 0;
        for (int level = 1; level <= (bands ? 15 : 3); ++level)
            if (bands ? levels.bands[static_cast<std::size_t>(level)] : levels.groups[static_cast<std::size_t>(level)])
                highest = std::max(highest, bands ? entry.bands[static_cast<std::size_t>(level)]
                                                  : entry.groups[static_cast<std::size_t>(level)]);
        ++total[highest];
    }
    for (int level = 1; level <= (bands ? 15 : 3); ++level) {
        if (!(bands ? levels.bands[static_cast<std::size_t>(level)] : levels.groups[static_cast<std::size_t>(level)]))
            continue;
        std::array<std::int64_t, AwardStatusCount> counts{};
        for (const ItemEntry &entry : report.entries)
            ++counts[bands ? entry.bands[static_cast<std::size_t>(level)] : entry.groups[static_cast<std::size_t>(level)]];
        addRow(bands ? BandTable[static_cast<std::size_t>(level)].name : ModeGroupNames[static_cast<std::size_t>(level)],
               counts);
    }
    addRow("Total", total);
}

// One change per entry whose best QSO lacks the award's bit, taking its flags from the current
// value to that value with the bit set.
SubmissionPlan planItemSubmission(const TQsoData &log, const std::vector<ItemEntry> &entries, std::uint32_t mask)
{
    SubmissionPlan plan;
    plan.logCount = log.Count();
    for (const ItemEntry &entry : entries)
        if (entry.best && !(entry.best->AwdFlags & mask))
            plan.changes.push_back({log.PositionOf(entry.best), entry.best->AwdFlags, entry.best->AwdFlags | mask});
    // Changes are sorted by log position. marks and qsos are equal because each QSO gets exactly
    // one mark.
    std::sort(plan.changes.begin(), plan.changes.end(), [](auto &a, auto &b) { return a.position < b.position; });
    plan.result.marks = plan.result.qsos = static_cast<std::int64_t>(plan.changes.size());
    return plan;
}

} // namespace

ItemReport MakeItemReport(const TCountryData &countries, const TConfigRecord &config, const TQsoData &log,
                          const ItemReportSource &source, ItemReportKind kind)
{
    ItemReport report;
    report.entries = CollectItemEntries(countries, config, log, source);
    // The full set is merged only for these two kinds, before filtering, so needed items that were
    // never worked can stay.
    if (kind == ItemReportKind::FullListing || kind == ItemReportKind::NeededListing)
        addFullSet(report.entries, fullSet(countries, source));
    std::erase_if(report.entries, [kind](const ItemEntry &entry) { return !keptByKind(entry, kind); });
    report.table.title = std::string(awardTitle(source)) + " " + ItemReportKindTitles[static_cast<std::size_t>(kind)];
    CountedLevels levels = countedLevels(config, source);
    ExtraColumns extra(countries, config, source);
    switch (kind) {
    case ItemReportKind::BandSummary: makeItemSummary(report, levels, true); break;
    case ItemReportKind::ModeSummary: makeItemSummary(report, levels, false); break;
    case ItemReportKind::BandListing: makeLetterListing(report, extra, levels, true); break;
    case ItemReportKind::ModeListing: makeLetterListing(report, extra, levels, false); break;
    default:
        // Confirmation sources are passed to every entry listing, but makeEntryListing uses them
        // only for a submission.
        makeEntryListing(report, extra, kind, SubmissionSources(source.confirmations, kindOf(source.award)));
        break;
    }
    if (kind == ItemReportKind::Submission)
        report.plan = planItemSubmission(log, report.entries, maskOf(source.award));
    // Band and mode summaries and the band listing return the table with an empty entries list.
    if (kind == ItemReportKind::BandSummary || kind == ItemReportKind::ModeSummary || kind == ItemReportKind::BandListing)
        report.entries.clear();
    return report;
}

std::int64_t CommitItemSubmission(TQsoData &log, const ItemReport &report)
{
    // Applying the plan is a separate step from building the report, so the plan can be shown
    // before the log changes.
    return ApplySubmissionPlan(log, report.plan);
}

} // namespace vellum
