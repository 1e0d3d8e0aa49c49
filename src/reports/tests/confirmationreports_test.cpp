// Reports under each choice of the confirmations that count: a submission that
// says which confirmation each QSO has, and the item-award reports of IOTA and a
// custom award.

#include "reportfixture.h"

#include "awards/confirmationpolicy.h"
#include "awards/customaward.h"
#include "reports/itemreports.h"
#include "reports/submissionreport.h"

namespace vellum::test {
namespace {

AwardConfirmation choice(ConfirmationBasis basis, bool eqsl = false) { return {basis, eqsl}; }

ConfirmationPolicy only(AwardKind kind, AwardConfirmation confirmation)
{
    ConfirmationPolicy policy;
    policy.Set(kind, confirmation);
    return policy;
}

class ConfirmationReportTest : public ReportTest {
protected:
    /// Adds the QSO with its paper flag, and LoTW and eQSL received states ('Y' or 0).
    void AddConfirmed(QsoBuilder qso, bool paper, char lotw, char eqsl)
    {
        auto rec = std::make_unique<TQsoRec>(qso.build());
        rec->QslFlags = static_cast<std::uint8_t>(QslFlag::ValidDX | (paper ? QslFlag::Cnfm : 0));
        if (lotw)
            SetQslState(rec->Extra, QslService::Lotw, true, lotw);
        if (eqsl)
            SetQslState(rec->Extra, QslService::Eqsl, true, eqsl);
        log->AddQso(std::move(rec));
    }
    /// Zones 1..20 confirmed by paper, 21..39 by LoTW, 40 by both.
    void AddFortyZones()
    {
        for (int zone = 1; zone <= 40; ++zone) {
            QsoBuilder qso = Qso("XX" + std::to_string(zone) + "Z", "XX");
            qso.country(countries.CountryIndexOfPrefix("XX"), static_cast<std::uint8_t>(zone))
                .day(static_cast<std::uint16_t>(Day(2021, 1, 1) + zone));
            AddConfirmed(qso, zone <= 20 || zone == 40, zone > 20 ? 'Y' : 0, 0);
        }
    }
};

TEST_F(ConfirmationReportTest, SubmissionCountsAndNamesTheConfirmationsOfItsAward)
{
    AddFortyZones();
    // Paper: 21 zones confirmed, below the minimum of 40; the layout is the usual one.
    SubmissionReport paper = MakeSubmissionReport(model, *log, AwardWAZ, false, notifier);
    EXPECT_TRUE(paper.table.lines.empty());
    EXPECT_EQ(ColumnNames(paper.table),
              (std::vector<std::string>{"Nr", "Zone", "Call", "Date", "Band", "Mode", "Country"}));
    model.SetConfirmations(only(AwardKind::Waz, choice(ConfirmationBasis::Lotw)));
    EXPECT_TRUE(MakeSubmissionReport(model, *log, AwardWAZ, false, notifier).table.lines.empty()) << "20 by LoTW";

    model.SetConfirmations(only(AwardKind::Waz, choice(ConfirmationBasis::Either, true)));
    SubmissionReport any = MakeSubmissionReport(model, *log, AwardWAZ, false, notifier);
    EXPECT_EQ(ColumnNames(any.table), (std::vector<std::string>{"Nr", "Zone", "Call", "Date", "Band", "Mode",
                                                                "Country", "Confirmed by"}));
    ASSERT_EQ(any.table.lines.size(), 40u);
    EXPECT_EQ(any.table.lines[0], "1\t1\tXX1Z\t02-Jan-2021\t20\tCW\tEx Land\tPaper");
    EXPECT_EQ(Cell(any.table, any.table.lines[20], "Confirmed by"), "LoTW");
    EXPECT_EQ(Cell(any.table, any.table.lines[39], "Confirmed by"), "Paper+LoTW");
    EXPECT_EQ(CommitSubmission(*log, any), 40);

    // DXCC keeps paper: its report has no source column.
    SubmissionReport dxcc = MakeSubmissionReport(model, *log, AwardDXCC, false, notifier);
    EXPECT_EQ(ColumnNames(dxcc.table).back(), "Country");
}

TEST_F(ConfirmationReportTest, IotaAndCustomAwardReportsFollowTheirChoice)
{
    // EU005 by paper; OC001 by LoTW; AS001 by eQSL; all of them in the club award too.
    const std::pair<const char *, const char *> islands[] = {{"XX1A", "EU005"}, {"XX1B", "OC001"}, {"XX1C", "AS001"}};
    for (int i = 0; i < 3; ++i)
        AddConfirmed(Qso(islands[i].first, "XX")
                         .with(&TQsoRec::Iota, islands[i].second)
                         .with(&TQsoRec::CustAwd, "CLUB")
                         .with(&TQsoRec::CustValue, std::to_string(i + 1)),
                     i == 0, i == 1 ? 'Y' : 0, i == 2 ? 'Y' : 0);
    TCustAward club("CLUB");
    club.Name = "Club";

    auto letters = [&](const ItemReportSource &source) {
        std::string result;
        ItemReport report = MakeItemReport(countries, config, *log, source, ItemReportKind::Listing);
        for (const std::string &line : report.table.lines)
            result += Cell(report.table, line, "Status");
        return result;
    };
    EXPECT_EQ(letters({ItemAward::Iota}), "WCW") << "AS001, EU005, OC001 by paper";
    EXPECT_EQ(letters({ItemAward::Iota, nullptr, only(AwardKind::Iota, choice(ConfirmationBasis::Lotw))}), "WWC");
    EXPECT_EQ(letters({ItemAward::Iota, nullptr, only(AwardKind::Iota, choice(ConfirmationBasis::Either, true))}),
              "CCC");
    EXPECT_EQ(letters({ItemAward::Iota, nullptr, only(AwardKind::Custom, choice(ConfirmationBasis::Lotw))}), "WCW")
        << "the custom awards' choice is not IOTA's";

    EXPECT_EQ(letters({ItemAward::Custom, &club}), "CWW") << "values 1, 2, 3";
    EXPECT_EQ(letters({ItemAward::Custom, &club, only(AwardKind::Custom, choice(ConfirmationBasis::Paper, true))}),
              "CWC");
    ItemReport submission = MakeItemReport(countries, config, *log,
                                           {ItemAward::Custom, &club, only(AwardKind::Custom, choice(ConfirmationBasis::Lotw))},
                                           ItemReportKind::Submission);
    ASSERT_EQ(submission.table.lines.size(), 1u);
    EXPECT_EQ(Cells(submission.table.lines[0])[1], "2") << "only the LoTW-confirmed value is submitted";
    EXPECT_EQ(Cell(submission.table, submission.table.lines[0], "Confirmed by"), "LoTW");

    ItemReport iota = MakeItemReport(countries, config, *log,
                                     {ItemAward::Iota, nullptr, only(AwardKind::Iota, choice(ConfirmationBasis::Paper, true))},
                                     ItemReportKind::Submission);
    ASSERT_EQ(iota.table.lines.size(), 2u);
    EXPECT_EQ(Cells(iota.table.lines[0])[1], "AS-001");
    EXPECT_EQ(Cell(iota.table, iota.table.lines[0], "Confirmed by"), "eQSL");
    EXPECT_EQ(Cell(iota.table, iota.table.lines[1], "Confirmed by"), "Paper");
    EXPECT_EQ(ColumnNames(MakeItemReport(countries, config, *log, {ItemAward::Iota}, ItemReportKind::Submission).table)
                  .back(),
              "Band")
        << "paper only: the usual columns";
}

} // namespace
} // namespace vellum::test
