/*
 * Builds the fixed list of reports behind the Reports menu and produces any of them. makeCatalog
 * fills the list once, in menu order, with one ReportSpec per item, whose variant picks the maker
 * and its kind. ReportCatalog and FindReport hand out pointers into that one list; ProduceReport
 * dispatches on the variant and gathers the maker's table, line QSOs, listing cells and plan into
 * a ProducedReport, whose plan CommitReport applies later.
 */
#include "reportcatalog.h"

#include "nodxccnotes.h"

#include "logstore/compare.h"

namespace vellum {

namespace {

// Merges the call operators of several lambdas into one visitor, so the std::visit in
// ProduceReport picks a handler by the alternative's type.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// Appends one spec per pair under the same submenu and award, in the order given, which becomes
// their menu order.
void addItemMenu(std::vector<ReportSpec> &list, const char *menu, ItemAward award,
                 std::initializer_list<std::pair<const char *, ItemReportKind>> items)
{
    for (const auto &[item, kind] : items)
        list.push_back({menu, item, ItemReportSpec{award, kind}});
}

// The push order is the menu order. Every "menu item" name built here is distinct, so FindReport's
// first match is the only one.
std::vector<ReportSpec> makeCatalog()
{
    using K = ItemReportKind;
    std::vector<ReportSpec> list = {
        {"DXCC", "Listing", ListingReportSpec{ListingKind::Countries}},
        {"DXCC", "Listing (include deleted)", ListingReportSpec{ListingKind::CountriesWithDeleted}},
        {"DXCC", "Needed Listing", ListingReportSpec{ListingKind::NeededCountries}},
        {"DXCC", "Summary", SummaryReportSpec{SummaryReportKind::Countries}},
        {"DXCC", "Summary (include deleted)", SummaryReportSpec{SummaryReportKind::CountriesWithDeleted}},
        {"DXCC", "Submission", SubmissionReportSpec{AwardDXCC, false}},
        {"DXCC", "Five Band Submission", SubmissionReportSpec{AwardDXCC, true}},
        {"WAS", "Listing", ListingReportSpec{ListingKind::States}},
        {"WAS", "Summary", SummaryReportSpec{SummaryReportKind::States}},
        {"WAS", "Submission", SubmissionReportSpec{AwardWAS, false}},
        {"WAS", "Five Band Submission", SubmissionReportSpec{AwardWAS, true}},
        {"WAZ", "Listing", ListingReportSpec{ListingKind::Zones}},
        {"WAZ", "Summary", SummaryReportSpec{SummaryReportKind::Zones}},
        {"WAZ", "Submission", SubmissionReportSpec{AwardWAZ, false}},
        {"WAZ", "Five Band Submission", SubmissionReportSpec{AwardWAZ, true}},
    };
    // Item menus offer different kinds: under IOTA and Custom "Listing" is the full set, Counties
    // has no needed listing, and VUCC's "Listing" is the worked-items kind.
    addItemMenu(list, "IOTA", ItemAward::Iota,
                {{"Listing Worked", K::Listing}, {"Listing", K::FullListing}, {"Needed Listing", K::NeededListing},
                 {"Band Listing", K::BandListing}, {"Mode Listing", K::ModeListing}, {"Band Summary", K::BandSummary},
                 {"Mode Summary", K::ModeSummary}, {"Submission", K::Submission}});
    list.push_back({"WPX", "Listing", ListingReportSpec{ListingKind::Wpx}});
    list.push_back({"WPX", "Summary", SummaryReportSpec{SummaryReportKind::Wpx}});
    list.push_back({"WPX", "Summary (Honor Roll)", SummaryReportSpec{SummaryReportKind::WpxHonorRoll}});
    list.push_back({"WPX", "Submission", SubmissionReportSpec{AwardWPX, false}});
    addItemMenu(list, "Counties", ItemAward::County,
                {{"Listing Worked", K::Listing}, {"Listing", K::FullListing}, {"Band Listing", K::BandListing},
                 {"Mode Listing", K::ModeListing}, {"Band Summary", K::BandSummary}, {"Mode Summary", K::ModeSummary},
                 {"Submission", K::Submission}});
    addItemMenu(list, "VUCC", ItemAward::Vucc,
                {{"Listing", K::Listing}, {"Band Listing", K::BandListing}, {"Mode Listing", K::ModeListing},
                 {"Band Summary", K::BandSummary}, {"Mode Summary", K::ModeSummary}, {"Submission", K::Submission}});
    addItemMenu(list, "Custom", ItemAward::Custom,
                {{"Listing Worked", K::Listing}, {"Listing", K::FullListing}, {"Needed Listing", K::NeededListing},
                 {"Band Listing", K::BandListing}, {"Mode Listing", K::ModeListing}, {"Band Summary", K::BandSummary},
                 {"Mode Summary", K::ModeSummary}, {"Submission", K::Submission}});
    list.push_back({"Contest", "Rate Sheet", RateReportSpec{}});
    return list;
}

} // namespace

bool ReportSpec::AsksModeBand() const
{
    return std::holds_alternative<ListingReportSpec>(what) || std::holds_alternative<SummaryReportSpec>(what);
}

bool ReportSpec::AsksCustomAward() const
{
    const auto *item = std::get_if<ItemReportSpec>(&what);
    return item && item->award == ItemAward::Custom;
}

// Five-band submissions don't mark: MakeSubmissionReport leaves their plan empty.
bool ReportSpec::Marks() const
{
    if (const auto *submission = std::get_if<SubmissionReportSpec>(&what))
        return !submission->fiveBand;
    const auto *item = std::get_if<ItemReportSpec>(&what);
    return item && item->kind == ItemReportKind::Submission;
}

std::string_view ReportSpec::Family() const
{
    // Indexed by the variant's alternative index, so these names must keep the variant's order; an
    // alternative added without a name here would read past the array.
    static constexpr std::string_view names[] = {"listing", "summary", "submission", "item", "rate"};
    return names[what.index()];
}

const std::vector<ReportSpec> &ReportCatalog()
{
    // Built on the first call only and kept until program end, so pointers from FindReport stay
    // valid.
    static const std::vector<ReportSpec> catalog = makeCatalog();
    return catalog;
}

const ReportSpec *FindReport(std::string_view name)
{
    // A linear scan over the whole name, ignoring case: "dxcc listing" finds "DXCC Listing" but
    // not "DXCC Listing (include deleted)".
    for (const ReportSpec &spec : ReportCatalog())
        if (CompareNoCase(spec.Name(), name) == 0)
            return &spec;
    return nullptr;
}

ProducedReport ProduceReport(const ReportSpec &spec, ReportInputs inputs)
{
    ProducedReport produced;
    // Exactly one lambda runs; each copies only what its maker yields, leaving the other members
    // of ProducedReport default.
    std::visit(Overloaded{
                   [&](const ListingReportSpec &s) {
                       ListingReport listing = MakeListing(inputs.model, inputs.log, s.kind, inputs.choice);
                       produced.table = std::move(listing.table);
                       produced.listing = std::move(listing.cells);
                   },
                   [&](const SummaryReportSpec &s) {
                       produced.table = MakeSummary(inputs.model, inputs.log, s.kind, inputs.choice);
                   },
                   [&](const SubmissionReportSpec &s) {
                       SubmissionReport report =
                           MakeSubmissionReport(inputs.model, inputs.log, s.award, s.fiveBand, inputs.notifier);
                       produced.table = std::move(report.table);
                       produced.plan = std::move(report.plan);
                       produced.lineQsos = std::move(report.qsos);
                   },
                   [&](const ItemReportSpec &s) {
                       ItemReport report = MakeItemReport(inputs.model.Countries(), inputs.model.Config(), inputs.log,
                                                          {s.award, inputs.custom, inputs.model.Confirmations()},
                                                          s.kind);
                       produced.table = std::move(report.table);
                       // Kinds 2, 3 and 5 return no entries, so lineQsos stays empty; a
                       // never-worked item of the full set adds a null.
                       for (const ItemEntry &entry : report.entries)
                           produced.lineQsos.push_back(entry.best);
                       produced.plan = std::move(report.plan);
                   },
                   [&](const RateReportSpec &) {
                       produced.table = MakeRateSheet(inputs.model.Config(), inputs.log, inputs.contest);
                   },
               },
               spec.what);
    // Runs for every report under the DXCC menu, whatever its family; with a null dated resolution
    // NoDxccNotes yields nothing.
    if (spec.menu == "DXCC")
        produced.notes = NoDxccNotes(inputs.log, inputs.dated);
    return produced;
}

// Reads only the plan, so reports other than submissions apply the default plan they were produced
// with.
std::int64_t CommitReport(TQsoData &log, const ProducedReport &report) { return ApplySubmissionPlan(log, report.plan); }

} // namespace vellum
