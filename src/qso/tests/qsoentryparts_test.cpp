// The parts QSO entry is made of, each on its own: the working QSO, the contest
// session and the search session.

#include "qsoentrytest.h"

#include "qso/contestsession.h"
#include "qso/formrules.h"
#include "qso/logbrowser.h"
#include "qso/qsosearchsession.h"
#include "qso/workingqso.h"

#include <regex>

namespace vellum {
namespace {

TEST(WorkingQso, TellsAnEditFromTheValuesShown)
{
    WorkingQso form;
    EXPECT_EQ(form.Index(QsoList::Mode), -1) << "a blank form has no choice made";
    form.Text(QsoField::Call) = "DL1ABC";
    form.Index(QsoList::Mode) = 3;
    form.MarkShown({"DOK", "A01"});
    EXPECT_FALSE(form.Changed({"DOK", "A01"}));
    form.Index(QsoList::AwardValueList) = 5;
    EXPECT_FALSE(form.Changed({"DOK", "A01"})) << "the award lists are rebuilt: their positions tell nothing";
    EXPECT_TRUE(form.Changed({"DOK", "B02"})) << "another award value is an edit";
    form.Index(QsoList::Mode) = 4;
    EXPECT_TRUE(form.Changed({"DOK", "A01"}));
    form.Index(QsoList::Mode) = 3;
    form.Extra().SetText(0, "Hans");
    EXPECT_TRUE(form.Changed({"DOK", "A01"})) << "the further fields count too";
}

TEST(WorkingQso, ATypedFieldIsMendedAndLeftOnce)
{
    WorkingQso form;
    form.SetFailed(QsoField::Grid, true);
    form.Typed(QsoField::Grid);
    EXPECT_FALSE(form.Failed(QsoField::Grid)) << "typing mends a failed field";
    EXPECT_TRUE(form.TakeEdited(QsoField::Grid));
    EXPECT_FALSE(form.TakeEdited(QsoField::Grid)) << "leaving it again runs no rule";
    form.Typed(QsoField::Zone);
    form.SetFailed(QsoField::Iota, true);
    form.MarkShown({});
    EXPECT_FALSE(form.TakeEdited(QsoField::Zone)) << "a QSO shown anew has nothing edited";
    EXPECT_FALSE(form.Failed(QsoField::Iota));
}

TEST_F(QsoEntryTest, TheContestSessionNumbersAndNotesRealTimeQsos)
{
    ContestSession contest(config, *log);
    config.ContestEnabled = 1;
    config.ContestNextNumber = 41;
    config.ContestNoteText = "nr ## on $$";
    EXPECT_EQ(contest.ShownNumber(QsoWindowMode::AddRealTime), 41);
    EXPECT_EQ(contest.ShownNumber(QsoWindowMode::AddOffline), 0) << "numbers go to QSOs made now only";
    EXPECT_TRUE(contest.FindsDupes(QsoWindowMode::AddRealTime));
    EXPECT_FALSE(contest.FindsDupes(QsoWindowMode::Browse));
    StationState station;
    station.frequencyText = [] { return std::string("14,025KHz"); };
    EXPECT_EQ(contest.NoteWith("", QsoWindowMode::AddRealTime, station), "nr 41 on $$") << "no radio, no frequency";
    station.radioConnected = true;
    EXPECT_EQ(contest.NoteWith("tnx", QsoWindowMode::AddRealTime, station), "tnx nr 41 on 14,025KHz");
    EXPECT_EQ(contest.NoteWith("tnx", QsoWindowMode::AddOffline, station), "tnx nr ## on 14,025KHz");
    contest.NumberTaken();
    EXPECT_EQ(contest.ShownNumber(QsoWindowMode::AddRealTime), 42);
    config.ContestNextNumber = 0;
    EXPECT_EQ(contest.ShownNumber(QsoWindowMode::AddRealTime), 0) << "0: no serial numbers wanted";
}

TEST_F(QsoEntryTest, TheContestSessionTakesTheDialogWholeOrNotAtAll)
{
    ContestSession contest(config, *log);
    ContestTexts texts{true, "2024-06-08", "12:00", "7", "test"};
    EXPECT_EQ(contest.Apply(texts), std::nullopt);
    EXPECT_EQ(contest.StartDate(), ParseDate("2024-06-08", DateFormat::YearMonthDay));
    EXPECT_EQ(contest.StartTime(), 12 * 3600);
    EXPECT_EQ(contest.Texts().number, "7");
    EXPECT_EQ(contest.Texts().date, "2024-06-08");
    texts.number = "99";
    texts.time = "25:00";
    EXPECT_EQ(contest.Apply(texts), std::optional<std::string>("Not a valid time: 25:00"));
    EXPECT_EQ(contest.Texts().number, "7") << "a wrong time keeps the number too";
}

TEST_F(QsoEntryTest, TheSearchSessionSearchesAsSetUpAndKeepsTheFormOfTheLastSearch)
{
    CountryQsoLookups lookups(countries);
    QsoSearchSession search(countries, *log, lookups, config);
    config.DefQSO_CallSearch = static_cast<std::uint8_t>(CallSearch::Substring);
    config.DefQSO_DateSearch = 9; // out of range: an exact date
    QsoFilter filter = search.FilterOf({});
    EXPECT_EQ(filter.CallKind, CallSearch::Substring);
    EXPECT_EQ(filter.DateKind, DateSearch::Exact);
    EXPECT_FALSE(search.Previous());
    QsoFormValues form;
    form.texts[static_cast<std::size_t>(QsoField::Call)] = "DL1ABC";
    search.Began(12);
    search.Run(form, {});
    ASSERT_TRUE(search.Previous());
    EXPECT_EQ(search.Previous()->texts[static_cast<std::size_t>(QsoField::Call)], "DL1ABC");
    EXPECT_EQ(search.PositionBefore(), 12);
    TQsoRec rec;
    EXPECT_TRUE(search.MatchesFilter(rec)) << "no condition: every QSO matches";
}

TEST_F(QsoEntryTest, TheLogBrowserStepsOverTheQsosNotShown)
{
    int minute = 0;
    for (const char *call : {"K1AA", "K2BB", "K3CC", "K4DD"})
        addOffline(call, "2020-01-01", "10:0" + std::to_string(minute++));
    ASSERT_EQ(log->Count(), 4);
    LogBrowser browser(*log, [](const TQsoRec &rec) { return rec.Call != "K3CC"; });
    EXPECT_EQ(browser.First(), 0);
    EXPECT_EQ(browser.Last(), 3);
    EXPECT_EQ(browser.Step(1, 1), 3) << "K3CC is not shown";
    EXPECT_EQ(browser.Step(3, 1), std::nullopt);
    browser.SetPosition(0);
    EXPECT_EQ(browser.Toward(2), 3) << "the scroll bar moving down lands on the next QSO shown";
    browser.SetPosition(3);
    EXPECT_EQ(browser.Toward(2), 1) << "moving up, on the one before";
    EXPECT_EQ(browser.At(4), nullptr);
    EXPECT_FALSE(browser.Holds(-1));
    log->SetLogFileName("/tmp/field.vll");
    browser.SetSortOrder(SortKey::Call);
    EXPECT_EQ(browser.Caption(),
              "FIELD sorted by " + std::string(SortOrderTable[static_cast<std::size_t>(SortKey::Call)].name));
    EXPECT_EQ(browser.At(browser.Position())->Call, "K4DD") << "the position follows its QSO into the new order";
    browser.SetSortOrder(SortKey::CustAwd);
    EXPECT_EQ(browser.StepSorted(-1), std::nullopt) << "the Cust Awd order has no primary key to step by";
}

TEST(FormRules, AReportFieldTakesWhatTheModesReportsLookLike)
{
    auto takes = [](int length, const char *typed) {
        return std::regex_match(typed, std::regex(ReportPicture(length)));
    };
    EXPECT_TRUE(takes(2, "59"));
    EXPECT_FALSE(takes(2, "599")) << "SSB reports have two digits";
    EXPECT_FALSE(takes(2, "5A"));
    for (const char *typed : {"599", "59A", "-12", "+5", "5"})
        EXPECT_TRUE(takes(3, typed)) << typed;
    EXPECT_FALSE(takes(3, "5999"));
    EXPECT_FALSE(takes(3, "A59")) << "only the third character may be a letter";
    EXPECT_TRUE(ShowsLoggedQso(QsoWindowMode::Filtered));
    EXPECT_FALSE(ShowsLoggedQso(QsoWindowMode::AddRealTime));
    EXPECT_TRUE(ListsOfferBlank(QsoWindowMode::SearchEntry));
    EXPECT_FALSE(ListsOfferBlank(QsoWindowMode::Browse));
}

} // namespace
} // namespace vellum
