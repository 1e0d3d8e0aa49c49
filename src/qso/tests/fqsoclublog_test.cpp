// The QSO window and the same-call window with Club Log's country data in force:
// a QSO whose call had an invalid operation on its date says why it counts for no DXCC.

#include "qsoformtest.h"

#include "qso/Fsamecal.h"
#include "program/programcontext.h"
#include "country/clublog.h"
#include "country/clublogresolution.h"
#include "logstore/daytime.h"
#include "logstore/qsodata.h"
#include "logstore/qsotables.h"

#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace vellum {
namespace {

const QString NoDxcc = QStringLiteral("Not valid for DXCC (Club Log: invalid operation 2016-01-01..2016-06-30)");

class QsoClubLogTest : public QsoFormTest {
protected:
    void SetUp() override
    {
        QsoFormTest::SetUp();
        // The small sample of the Club Log reader's corpus: TX5XX is invalid in the first half of 2016.
        main->Context().UseClubLog(std::make_unique<ClubLogResolution>(
            ReadClubLogFile(VELLUM_CLUBLOG_SAMPLE "/small.xml"), main->Context().Countries()));
    }
    QString countryShown() { return form->findChild<QLabel *>(QString::fromLatin1(CountryNameControl))->text(); }
    void typeCallOn(const QString &call, const QString &date)
    {
        type("FQso_Call", call);
        leave("FQso_Call");
        type("FQso_Date", date);
        leave("FQso_Date");
        main->AppIdle();
    }
};

TEST_F(QsoClubLogTest, TheCountryFieldSaysWhyAnInvalidOperationCountsForNoDxcc)
{
    entry().AddOffline();
    typeCallOn("TX5XX", "2016-03-01");
    EXPECT_EQ(countryShown(), NoDxcc);
    typeCallOn("TX5XX", "2016-07-01");
    EXPECT_FALSE(countryShown().isEmpty()) << "after the period the country file's country";
    EXPECT_NE(countryShown(), NoDxcc);
    typeCallOn("tx5xx", "2016-01-01"); // typed in lower case, on the first day of the period
    EXPECT_EQ(countryShown(), NoDxcc);

    // Stored and shown again, the QSO still says why.
    addOffline("TX5XX", "2016-06-30", "10:00");
    addOffline("TX5XX", "2016-07-01", "10:00");
    entry().EscapePressed();
    ASSERT_EQ(log().Count(), 2);
    entry().GoFirst();
    ASSERT_NE(entry().ShownQso(), nullptr);
    ASSERT_EQ(entry().ShownQso()->Date, *DayNumber(2016, 6, 30));
    EXPECT_EQ(entry().ShownQso()->Country, 0);
    main->AppIdle();
    EXPECT_EQ(countryShown(), NoDxcc);
    entry().GoLast();
    main->AppIdle();
    EXPECT_NE(countryShown(), NoDxcc);

    // The same-call window marks the QSO inside the period, not the one after it.
    main->Host().OpenCompanion(CompanionId::SameCall);
    auto *same = dynamic_cast<TSameCall *>(main->Host().Companion(CompanionId::SameCall));
    ASSERT_NE(same, nullptr);
    same->ShowCalls("TX5XX");
    ASSERT_EQ(same->Table()->rowCount(), 2);
    EXPECT_EQ(same->Table()->item(1, 0)->toolTip(), NoDxcc) << "2016-06-30, listed second (newest first)";
    EXPECT_TRUE(same->Table()->item(1, 6)->font().italic());
    EXPECT_TRUE(same->Table()->item(0, 0)->toolTip().isEmpty());
    EXPECT_FALSE(same->Table()->item(0, 0)->font().italic());
}

TEST(NoDxccReason, NamesTheOpenEndsAndNothingWithoutClubLogData)
{
    TCountryData countries;
    ClubLogData data;
    data.invalidOperations = {{"XX1A", {*DayNumber(2020, 5, 1), 0xFFFF}}, {"XX2A", {0, *DayNumber(2019, 1, 31)}}};
    ClubLogResolution dated(std::move(data), countries);
    EXPECT_EQ(NoDxccReason(&dated, "XX1A", *DayNumber(2024, 1, 1)),
              "Not valid for DXCC (Club Log: invalid operation 2020-05-01..)");
    EXPECT_EQ(NoDxccReason(&dated, "XX1A", *DayNumber(2020, 4, 30)), "");
    EXPECT_EQ(NoDxccReason(&dated, "XX2A", *DayNumber(2000, 1, 1)),
              "Not valid for DXCC (Club Log: invalid operation ..2019-01-31)");
    EXPECT_EQ(NoDxccReason(nullptr, "XX2A", *DayNumber(2000, 1, 1)), "");
}

} // namespace
} // namespace vellum
