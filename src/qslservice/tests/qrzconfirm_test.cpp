// The QRZ.com logbook's FETCH answers read into the merge's records (QRZ's own
// fields, HTML entities, UTF-8, pages by logid, answers cut short) and merged as
// LoTW's are: one record to one QSO, QRZ's logid kept for confirmed and
// unconfirmed QSOs alike, and a second merge that changes nothing.

#include "qslservice/qrzconfirm.h"
#include "qslservice/qslmerge.h"

#include "country/resolver.h"
#include "logstore/daytime.h"
#include "online/serviceprotocol.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/testcountry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellum {
namespace {

constexpr std::uint8_t Band20 = 5, Band40 = 3;
constexpr std::uint8_t ModeCw = 4, ModeSsb = 14;

const std::uint16_t Day = *DayNumber(2024, 3, 1);

std::string tag(const std::string &name, const std::string &value)
{
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

/// One QSO of the user's QRZ logbook as FETCH gives it (lower-case names, as QRZ writes them).
std::string qrzRecord(std::int64_t logId, const std::string &call, const std::string &band, const std::string &mode,
                      const std::string &time, const std::string &status, const std::string &extra = "")
{
    return tag("call", call) + tag("band", band) + tag("mode", mode) + tag("qso_date", FormatAdifDate(Day)) +
           tag("time_on", time) + tag("station_callsign", "DL1ABC") + tag("app_qrzlog_logid", std::to_string(logId)) +
           tag("app_qrzlog_status", status) + (status == "C" ? tag("app_qrzlog_qsldate", "20240315") : "") + extra +
           "<eor>\n";
}

/// FETCH's answer body as QRZ sends it: the ADIF with its angle brackets (and
/// ampersands) written as HTML entities.
std::string fetchBody(std::int64_t count, const std::string &adif)
{
    std::string escaped;
    for (char c : adif) {
        if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else if (c == '&')
            escaped += "&amp;";
        else
            escaped += c;
    }
    return "RESULT=OK&COUNT=" + std::to_string(count) + "&ADIF=" + escaped;
}

/// One page through QRZ's answer reader into the pages.
bool takeAnswer(QrzFetchPages &pages, const std::string &body)
{
    QrzFetchAnswer answer = ReadQrzFetchAnswer(200, body);
    EXPECT_EQ(answer.outcome.kind, OutcomeKind::Sent) << answer.outcome.message;
    return pages.Take(answer.count, answer.adif);
}

/// The records of a logbook of one page: the next page finds nothing.
QslReport fetched(const std::string &adif, std::int64_t count)
{
    QrzFetchPages pages;
    EXPECT_TRUE(takeAnswer(pages, fetchBody(count, adif))) << "a page with new ids asks for the next";
    EXPECT_FALSE(takeAnswer(pages, "RESULT=FAIL&REASON=no log entries found&COUNT=0"));
    EXPECT_EQ(pages.Problem(), "");
    return pages.Report();
}

TEST(QrzFetchAnswer, RecordsHoldQrzsConfirmationItsDateAndItsLogid)
{
    const std::string comment = "Tnx QSO & 73 \xc3\xa0 bient\xc3\xb4t"; // UTF-8 and an ampersand
    QslReport report = fetched(qrzRecord(1001, "k1abc", "20m", "CW", "1200", "C", tag("comment", comment)) +
                                   qrzRecord(1002, "F5XYZ", "40m", "SSB", "1310", "N", tag("qsl_rcvd", "Y")) +
                                   qrzRecord(1003, "G3AAA", "40m", "FT8", "1400", "c"),
                               3);
    ASSERT_EQ(report.records.size(), 3u);
    const QslReportRecord &confirmed = report.records[0];
    EXPECT_EQ(confirmed.call, "K1ABC");
    EXPECT_TRUE(confirmed.confirmed);
    EXPECT_EQ(confirmed.qslDate, *DayNumber(2024, 3, 15));
    EXPECT_EQ(confirmed.group, ModeGroup::Cw);
    EXPECT_EQ(QrzLogIdOf(confirmed), 1001);
    EXPECT_EQ(confirmed.fields.at("COMMENT"), "Tnx QSO & 73 \xe0 bient\xf4t")
        << "entities decoded, UTF-8 read into the core's text as every ADIF import reads it";
    EXPECT_FALSE(report.records[1].confirmed) << "QSL_RCVD is the user's own paper QSL, not QRZ's confirmation";
    EXPECT_EQ(report.records[1].qslDate, 0);
    EXPECT_TRUE(report.records[2].confirmed) << "the status in any case";
    EXPECT_EQ(report.records[2].group, ModeGroup::Data);
}

TEST(QrzFetchAnswer, LogidsOfNoNumberAreNone)
{
    QslReportRecord record;
    EXPECT_EQ(QrzLogIdOf(record), 0);
    for (const char *text : {"", "abc", "12x", "-5", "0", "99999999999999999999999"}) {
        record.fields["APP_QRZLOG_LOGID"] = text;
        EXPECT_EQ(QrzLogIdOf(record), 0) << text;
    }
    record.fields["APP_QRZLOG_LOGID"] = " 987654321 ";
    EXPECT_EQ(QrzLogIdOf(record), 987654321);
}

TEST(QrzFetchPages, PagesFollowTheHighestLogidAndSkipWhatWasRead)
{
    QrzFetchPages pages(2);
    EXPECT_EQ(pages.NextOptions(), "TYPE:ADIF,MAX:2,AFTERLOGID:0");
    ASSERT_TRUE(takeAnswer(pages, fetchBody(2, qrzRecord(101, "K1AA", "20m", "CW", "1200", "C") +
                                                   qrzRecord(105, "K1BB", "20m", "CW", "1210", "N"))));
    EXPECT_EQ(pages.NextOptions(), "TYPE:ADIF,MAX:2,AFTERLOGID:105");
    // QRZ may count the id asked for in: it comes again and is skipped.
    ASSERT_TRUE(takeAnswer(pages, fetchBody(2, qrzRecord(105, "K1BB", "20m", "CW", "1210", "N") +
                                                   qrzRecord(230, "K1CC", "20m", "CW", "1220", "C"))));
    EXPECT_EQ(pages.NextOptions(), "TYPE:ADIF,MAX:2,AFTERLOGID:230");
    EXPECT_FALSE(takeAnswer(pages, fetchBody(1, qrzRecord(230, "K1CC", "20m", "CW", "1220", "C"))));
    EXPECT_EQ(pages.Problem(), "");
    EXPECT_EQ(pages.Pages(), 3);
    ASSERT_EQ(pages.Report().records.size(), 3u);
    EXPECT_EQ(pages.Report().records[2].call, "K1CC");

    // The end as QRZ says it when nothing is left.
    QrzFetchPages ended;
    ASSERT_TRUE(takeAnswer(ended, fetchBody(1, qrzRecord(7, "K1AA", "20m", "CW", "1200", "C"))));
    EXPECT_FALSE(takeAnswer(ended, "RESULT=FAIL&REASON=no log entries found&COUNT=0"));
    EXPECT_EQ(ended.Problem(), "");
    EXPECT_EQ(ended.Report().records.size(), 1u);
}

TEST(QrzFetchPages, AnswersCutShortOrWithoutAdifAreRefused)
{
    auto problemOf = [](std::int64_t count, const std::string &adif) {
        QrzFetchPages pages;
        EXPECT_FALSE(pages.Take(count, adif));
        return pages.Problem();
    };
    const std::string whole = qrzRecord(1, "K1AA", "20m", "CW", "1200", "C");
    EXPECT_EQ(problemOf(2, whole), "QRZ.com: the answer was cut off: it holds 1 of the 2 QSOs it announces; "
                                   "nothing was merged");
    EXPECT_EQ(problemOf(2, whole + "<call:4>K1BB<band:3>20m"),
              "QRZ.com: the report was cut off inside a record, after 1 whole record; nothing was merged");
    EXPECT_EQ(problemOf(1, "<html><body>Service unavailable</body></html>"),
              "QRZ.com: the answer holds no ADIF records; nothing was merged");
    EXPECT_EQ(problemOf(3, ""), "QRZ.com: the answer announces 3 QSOs and holds none; nothing was merged");
    EXPECT_EQ(problemOf(0, ""), "") << "an empty logbook";
}

class QrzMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::BuildTestCountryData(countries);
        resolver = std::make_unique<CountryResolver>(countries);
        log.SetServices(LogServices{nullptr, nullptr, resolver.get(), nullptr, nullptr, nullptr});
    }
    QslMergeSummary merge(const std::string &adif, bool addUnmatched = false)
    {
        QslMergeOptions options;
        options.addUnmatched = addUnmatched;
        options.today = *DayNumber(2024, 3, 21);
        options.countries = &countries;
        return MergeQslReport(log, ReadQslReport(adif, QslService::Qrz), QslService::Qrz, options);
    }
    /// Every QSO's QRZ fields, to see that nothing changed.
    std::vector<std::string> qrzFields() const
    {
        std::vector<std::string> fields;
        for (const TQsoRec *qso : log)
            fields.push_back(std::string(qso->Extra.Value(ExtraField::QrzRcvd)) + "/" +
                             std::string(qso->Extra.Value(ExtraField::QrzRcvdDate)) + "/" +
                             std::string(qso->Extra.Value(ExtraField::QrzLogId)));
        return fields;
    }

    TCountryData countries;
    std::unique_ptr<CountryResolver> resolver;
    TQsoData log;
};

TEST_F(QrzMerge, ConfirmationsAndLogidsGoIntoTheQsosAndASecondMergeChangesNothing)
{
    const TQsoRec *cw =
        test::QsoBuilder("K1ABC").day(Day).time(12, 0).band(Band20).mode(ModeCw).resolvedBy(*resolver).addTo(log);
    const TQsoRec *ssb = test::QsoBuilder("F5XYZ").day(Day).time(13, 0).band(Band40).mode(ModeSsb).addTo(log);
    const TQsoRec *portable = test::QsoBuilder("G3AAA/P").day(Day).time(14, 0).band(Band20).mode(ModeCw).addTo(log);
    const std::string adif = qrzRecord(11, "K1ABC", "20m", "CW", "1225", "C") +
                             qrzRecord(12, "F5XYZ", "40m", "SSB", "1300", "N") +
                             qrzRecord(13, "G3AAA", "20m", "CW", "1400", "C") + // the call as uploaded differs
                             qrzRecord(14, "K1ABC", "20m", "SSB", "1200", "C"); // another mode group

    QslMergeSummary first = merge(adif);
    EXPECT_EQ(first.read, 4);
    EXPECT_EQ(first.matched, 1);
    EXPECT_EQ(first.newlyConfirmed, 1);
    EXPECT_EQ(first.notConfirmed, 1);
    EXPECT_EQ(first.idsKept, 1) << "the unconfirmed QSO keeps its logid";
    EXPECT_EQ(first.unmatched.size(), 2u);
    EXPECT_TRUE(first.Changed());
    EXPECT_EQ(cw->Extra.Value(ExtraField::QrzRcvd), "Y");
    EXPECT_EQ(cw->Extra.Value(ExtraField::QrzRcvdDate), "20240315");
    EXPECT_EQ(cw->Extra.Value(ExtraField::QrzLogId), "11");
    EXPECT_TRUE(ConfirmedBy(cw->Extra, QslService::Qrz));
    EXPECT_FALSE(ConfirmedBy(cw->Extra, QslService::Lotw));
    EXPECT_FALSE(ConfirmedBy(ssb->Extra, QslService::Qrz));
    EXPECT_EQ(ssb->Extra.Value(ExtraField::QrzLogId), "12");
    EXPECT_EQ(portable->Extra.Value(ExtraField::QrzLogId), "");
    EXPECT_FALSE(first.newCredits.entities.empty()) << "what QRZ's confirmation brings";

    std::vector<std::string> after = qrzFields();
    QslMergeSummary second = merge(adif);
    EXPECT_FALSE(second.Changed());
    EXPECT_EQ(second.matched, 1);
    EXPECT_EQ(second.alreadyConfirmed, 1);
    EXPECT_EQ(second.newlyConfirmed, 0);
    EXPECT_EQ(second.idsKept, 0);
    EXPECT_EQ(qrzFields(), after);
}

TEST_F(QrzMerge, AQsoLoggedTwiceTakesOneRecordEachAndKeepsItsOwnLogid)
{
    test::QsoBuilder twice = test::QsoBuilder("K1ABC").day(Day).time(12, 0).band(Band20).mode(ModeCw);
    twice.addTo(log);
    twice.addTo(log);
    const std::string one = qrzRecord(21, "K1ABC", "20m", "CW", "1200", "C");
    const std::string other = qrzRecord(22, "K1ABC", "20m", "CW", "1201", "N");

    QslMergeSummary first = merge(one);
    EXPECT_EQ(first.newlyConfirmed, 1) << "one record confirms one QSO";
    EXPECT_EQ(qrzFields(), (std::vector<std::string>{"Y/20240315/21", "//"}));

    // Both uploads: the second goes to the other QSO, whichever order they come in.
    QslMergeSummary both = merge(other + one);
    EXPECT_EQ(both.newlyConfirmed, 0);
    EXPECT_EQ(both.alreadyConfirmed, 1);
    EXPECT_EQ(both.idsKept, 1);
    EXPECT_EQ(qrzFields(), (std::vector<std::string>{"Y/20240315/21", "//22"}));
    EXPECT_FALSE(merge(one + other).Changed());
    EXPECT_FALSE(merge(other + one).Changed());
    EXPECT_EQ(qrzFields(), (std::vector<std::string>{"Y/20240315/21", "//22"}));

    // QRZ confirms the second later: it is newly confirmed, the first stays as it was.
    QslMergeSummary later = merge(one + qrzRecord(22, "K1ABC", "20m", "CW", "1201", "C"));
    EXPECT_EQ(later.newlyConfirmed, 1);
    EXPECT_EQ(qrzFields(), (std::vector<std::string>{"Y/20240315/21", "Y/20240315/22"}));
}

TEST_F(QrzMerge, UnmatchedConfirmationsAreAddedWithTheirLogid)
{
    QslMergeSummary summary = merge(
        qrzRecord(31, "K1ABC", "20m", "CW", "1200", "C") + qrzRecord(32, "F5XYZ", "20m", "CW", "1300", "N"), true);
    EXPECT_EQ(summary.added, 1) << "an unconfirmed QSO of the QRZ logbook is no confirmation";
    EXPECT_EQ(summary.notConfirmed, 1);
    ASSERT_EQ(log.Count(), 1);
    const TQsoRec *added = *log.begin();
    EXPECT_EQ(added->Call.str(), "K1ABC");
    EXPECT_TRUE(ConfirmedBy(added->Extra, QslService::Qrz));
    EXPECT_EQ(added->Extra.Value(ExtraField::QrzLogId), "31");
}

} // namespace
} // namespace vellum
