/*
 * Produces the table of an award submission. MakeSubmissionReport first decides the submitted
 * QSOs, by planning the award's submitted bits or, for five-band, by selecting and reading back
 * marked QSOs, then sorts them by the award's key and writes one numbered line per QSO under the
 * award's columns. Columns and cells come from two parallel functions that must keep the same
 * order. The plan is applied only later, by CommitSubmission.
 */
#include "submissionreport.h"

#include "logstore/qsotables.h"

#include <algorithm>
#include <tuple>

namespace vellum {

namespace {

/// The QSOs a normal submission lists: those in the selection that carry one of
/// the award's submitted bits once the plan is set.
std::vector<const TQsoRec *> listedQsos(const TQsoData &log, AwardIndex award, const SubmissionPlan &plan)
{
    const AwardMasks &masks = AwardFlagMasks[static_cast<std::size_t>(award)];
    // A QSO is listed when it carries any of the award's three submitted bits, judged on its flags
    // as the plan would leave them.
    std::uint32_t any = masks.mixed | masks.mode | masks.band;
    std::vector<const TQsoRec *> list;
    // One pass with a cursor into the changes, so they must come in ascending position order, one
    // per position; a change out of order is never matched and its QSO is judged on its current
    // flags.
    auto next = plan.changes.begin();
    for (std::int32_t position = 0; position < log.Count(); ++position) {
        const TQsoRec *qso = log.Get(position);
        std::uint32_t flags = qso->AwdFlags;
        if (next != plan.changes.end() && next->position == position)
            flags = (next++)->after;
        if ((flags & any) && InSelection(log, *qso))
            list.push_back(qso);
    }
    return list;
}

void sortForAward(std::vector<const TQsoRec *> &qsos, AwardIndex award)
{
    // Every branch returns the same nine-field tuple type, so the lambda has one return type;
    // unused fields are zero or empty and compare equal. The default branch ends with
    // band*64+mode: band 7 mode 3 gives 451, before band 8 mode 0 at 512.
    auto key = [award](const TQsoRec *q) {
        std::string_view call = q->Call.view();
        switch (award) {
        case AwardDXCC: return std::tuple(0, std::string_view(), int(q->Band), int(q->Mode), 0, call, 0, 0, 0);
        case AwardWAZ:
            return std::tuple(int(q->Zone), std::string_view(), int(q->Band), int(q->Country), 0, call, int(q->Date),
                              int(q->Time), int(q->Mode));
        case AwardWAS:
            return std::tuple(int(q->State), std::string_view(), int(q->Band), int(q->Country), 0, call, int(q->Date),
                              int(q->Time), int(q->Mode));
        default:
            return std::tuple(0, q->WpxPfx.view(), 0, 0, 0, call, int(q->Date), int(q->Time),
                              int(q->Band) * 64 + int(q->Mode));
        }
    };
    // Stable, so QSOs with equal keys, such as DXCC QSOs of one call on one band and mode, keep
    // log order.
    std::stable_sort(qsos.begin(), qsos.end(), [&](const TQsoRec *a, const TQsoRec *b) { return key(a) < key(b); });
}

void addColumns(ReportTable &table, AwardIndex award)
{
    if (award == AwardWPX) {
        table.AddColumn("Nr", -4);
        table.AddColumn("Call", 12);
        return;
    }
    table.AddColumn("Nr", -3);
    if (award == AwardWAZ)
        table.AddColumn("Zone", -2);
    if (award == AwardWAS)
        table.AddColumn("State", 15);
    table.AddColumn("Call", 12);
    table.AddColumn("Date", 11);
    table.AddColumn("Band", -4);
    table.AddColumn("Mode", 3);
    if (award != AwardWAS)
        table.AddColumn("Country", 28);
}

void addLineCells(ReportLine &line, const TAwardModel &model, const TQsoRec &qso, AwardIndex award,
                  std::int64_t number)
{
    if (award == AwardWPX) {
        // Only the first line and every tenth show their number: 1, 10, 20 and so on.
        line.Add(number == 1 || number % 10 == 0 ? std::to_string(number) : std::string());
        line.Add(qso.Call.view());
        return;
    }
    // Cells follow addColumns' order exactly; a change to one needs the same change to the other.
    line.Number(number);
    if (award == AwardWAZ)
        line.Number(qso.Zone);
    if (award == AwardWAS)
        line.Add(model.Countries().StateAbbreviation(qso.State));
    line.Add(qso.Call.view()).Add(ReportDate(qso.Date)).Add(BandInfoOf(qso.Band).shortName).Add(ModeName(qso.Mode));
    if (award != AwardWAS)
        line.Add(model.Countries().CountryName(qso.Country));
}

/// A QSO's line; with sources (ConfirmationSource bits) the confirmations among
/// them that the QSO has, "Paper+LoTW", in a last column.
std::string qsoLine(const TAwardModel &model, const TQsoRec &qso, AwardIndex award, std::int64_t number,
                    std::uint8_t sources)
{
    ReportLine line;
    addLineCells(line, model, qso, award, number);
    // Added under the same condition as the heading at the table's end, so each line has as many
    // cells as columns.
    if (sources != 0)
        line.Add(ConfirmedByText(qso, sources));
    return line.Take();
}

} // namespace

SubmissionReport MakeSubmissionReport(TAwardModel &model, TQsoData &log, AwardIndex award, bool fiveBand,
                                      UserNotifier &notifier)
{
    SubmissionReport report;
    std::vector<const TQsoRec *> &qsos = report.qsos;
    // Five-band submissions get no plan; their QSOs are those MarkedQsos returns after
    // SelectFiveBand.
    if (fiveBand) {
        SelectFiveBand(model, log, award, notifier);
        qsos = MarkedQsos(log);
    } else {
        report.plan = PlanSubmission(model, log, award, notifier);
        qsos = listedQsos(log, award, report.plan);
    }
    // Done after either path, so the award tables are rebuilt from the log when next used.
    log.InvalidateAwardTables();
    sortForAward(qsos, award);
    ReportTable &table = report.table;
    table.title = std::string(fiveBand ? "Five Band " : "") + AwardNames[static_cast<std::size_t>(award)] + " Submission";
    table.multiColumn = award == AwardWPX;
    addColumns(table, award);
    std::uint8_t sources = SubmissionSources(model.Confirmations(), AwardKindOf(award));
    if (sources != 0)
        table.AddColumn(ConfirmedByHeading, ConfirmedByWidth);
    std::int64_t number = 0;
    for (const TQsoRec *qso : qsos)
        table.lines.push_back(qsoLine(model, *qso, award, ++number, sources));
    return report;
}

std::int64_t CommitSubmission(TQsoData &log, const SubmissionReport &report)
{
    return ApplySubmissionPlan(log, report.plan);
}

} // namespace vellum
