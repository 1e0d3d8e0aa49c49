// Reading the confirmation reports: a LoTW report with its header and detail
// fields, an eQSL inbox download, and bytes that are no report at all.

#include "qslservice/qslreport.h"

#include "logstore/daytime.h"

#include <gtest/gtest.h>

#include <string>

namespace vellum {
namespace {

// Feeds ReadQslReport a LoTW report, an eQSL inbox and bytes that are no report, and checks the
// header, the records it reads and the count of records it cannot read. ReportCutOff then gets
// reports read from whole and shortened text, per service and per source, and must return an empty
// string only for a complete report, and a reason otherwise. LotwReport is shared by several
// tests: its header announces 3 records, and the last of them has no band.
const std::string LotwReport =
    "ARRL Logbook of the World Status Report\n"
    "Generated at 2024-03-20 10:11:12\n"
    "for dl1xyz\n"
    "Query:\n    QSL ONLY: yes\n\n"
    "<PROGRAMID:4>LoTW\n<APP_LoTW_LASTQSL:19>2024-03-19 08:07:06\n<APP_LoTW_NUMREC:1>3\n<eoh>\n"
    "<APP_LoTW_OWNCALL:6>DL1XYZ\n<STATION_CALLSIGN:6>DL1XYZ\n<CALL:5>K1ABC\n<BAND:3>20M\n<FREQ:8>14.07400\n"
    "<MODE:3>FT8\n<APP_LoTW_MODEGROUP:4>DATA\n<QSO_DATE:8>20240301\n<TIME_ON:6>123000\n"
    "<QSL_RCVD:1>Y\n<QSLRDATE:8>20240319\n<DXCC:3>291\n<COUNTRY:24>UNITED STATES OF AMERICA\n"
    "<CQZ:2>05\n<ITUZ:2>08\n<GRIDSQUARE:6>FN42ab\n<STATE:2>MA\n<CNTY:12>MA,MIDDLESEX\n<eor>\n"
    "<CALL:6>JA1ZZZ\n<BAND:3>40m\n<MODE:3>SSB\n<QSO_DATE:8>20240302\n<TIME_ON:4>0102\n<QSL_RCVD:1>N\n<eor>\n"
    "<CALL:4>G3AA\n<MODE:2>CW\n<QSO_DATE:8>20240303\n<TIME_ON:6>050000\n<QSL_RCVD:1>Y\n<eor>\n";

TEST(QslReport, ReadsTheLotwHeaderRecordsAndCreditFields)
{
    QslReport report = ReadQslReport(LotwReport, QslService::Lotw);
    ASSERT_TRUE(report.isAdif);
    // LastQsl returns the APP_LoTW_LASTQSL header value as written, time of day included.
    EXPECT_EQ(report.LastQsl(), "2024-03-19 08:07:06");
    // The header key is looked up in upper case, though the report writes APP_LoTW_NUMREC, so
    // header names are stored case-folded.
    EXPECT_EQ(report.header.at("APP_LOTW_NUMREC"), "3");
    ASSERT_EQ(report.records.size(), 2u);
    // The G3AA record has neither BAND nor FREQ, so it ends up in this count instead of in
    // records.
    EXPECT_EQ(report.unreadable, 1) << "the record without a band is counted, not read";

    const QslReportRecord &first = report.records[0];
    EXPECT_EQ(first.call, "K1ABC");
    // "20M" gives band 5 here and "40m" gives band 3 in the second record, so the band text is
    // matched regardless of case.
    EXPECT_EQ(first.band, 5);
    EXPECT_EQ(first.group, ModeGroup::Data);
    EXPECT_EQ(first.date, *DayNumber(2024, 3, 1));
    // A six-digit TIME_ON 123000 is hours, minutes and seconds: 12*3600 + 30*60 = 45000 seconds.
    EXPECT_EQ(first.time, 12 * 3600 + 30 * 60);
    EXPECT_TRUE(first.confirmed);
    EXPECT_EQ(first.qslDate, *DayNumber(2024, 3, 19));
    EXPECT_EQ(first.dxcc, "291");
    EXPECT_EQ(first.cqZone, "05");
    EXPECT_EQ(first.grid, "FN42ab");
    EXPECT_EQ(first.state, "MA");
    EXPECT_EQ(first.county, "MA,MIDDLESEX");

    const QslReportRecord &second = report.records[1];
    EXPECT_EQ(second.band, 3);
    EXPECT_EQ(second.group, ModeGroup::Phone) << "without APP_LoTW_MODEGROUP the mode decides";
    // A four-digit TIME_ON 0102 has no seconds: 1 hour 2 minutes = 62 minutes = 3720 seconds.
    EXPECT_EQ(second.time, 62 * 60);
    EXPECT_FALSE(second.confirmed) << "QSL_RCVD N is an upload not yet confirmed";
}

TEST(QslReport, ReadsAnEqslInbox)
{
    // Unlike LotwReport, the records are not split across lines and the tags <EOH> and <EOR> are
    // upper case.
    const std::string inbox =
        "ADIF 3 Export from eQSL.cc\nReceived eQSLs for DL1XYZ\n<PROGRAMID:21>eQSL.cc DownloadInBox\n<EOH>\n"
        "<CALL:5>F5ABC<QSO_DATE:8>20240105<TIME_ON:4>1800<BAND:3>15M<MODE:3>SSB<SUBMODE:3>USB"
        "<QSL_SENT:1>Y<QSL_SENT_VIA:1>E<EQSL_QSLRDATE:8>20240107<EOR>\n"
        "<CALL:5>F6XYZ<QSO_DATE:8>20240106<TIME_ON:4>1900<FREQ:6>7.0300<MODE:2>CW<EQSL_QSL_RCVD:1>N<EOR>\n";
    QslReport report = ReadQslReport(inbox, QslService::Eqsl);
    ASSERT_EQ(report.records.size(), 2u);
    EXPECT_TRUE(report.records[0].confirmed) << "an inbox entry is an eQSL received";
    // The record has MODE SSB and SUBMODE USB; mode holds the logged mode number, while modeText
    // joins both with a slash.
    EXPECT_EQ(report.records[0].mode, 14) << "USB is logged as SSB";
    EXPECT_EQ(report.records[0].modeText, "SSB/USB");
    EXPECT_EQ(report.records[0].qslDate, *DayNumber(2024, 1, 7));
    // This record has only FREQ 7.0300, which yields band 3, the same band that "40m" gave in
    // LotwReport.
    EXPECT_EQ(report.records[1].band, 3) << "the band from FREQ when BAND is missing";
    EXPECT_FALSE(report.records[1].confirmed);
}

TEST(QslReport, APageOrRubbishIsNoReport)
{
    QslReport page = ReadQslReport("<html><body>Username/password incorrect</body></html>", QslService::Lotw);
    EXPECT_FALSE(page.isAdif);
    EXPECT_TRUE(page.records.empty());
    EXPECT_EQ(page.unreadable, 0);

    std::string rubbish;
    // 4096 bytes from a fixed formula, followed by a tag with an overlong length and a tag-like
    // fragment; none of it may turn into a record.
    for (int i = 0; i < 4096; ++i)
        rubbish += static_cast<char>((i * 131 + 7) % 256);
    rubbish += "<CALL:99999999999>X<eor><BAND:2>20m<eor>";
    QslReport damaged = ReadQslReport(rubbish, QslService::Lotw);
    EXPECT_TRUE(damaged.records.empty());

    // Half of LotwReport ends inside its records, but the header is already complete, so the text
    // is still taken as ADIF.
    QslReport cut = ReadQslReport(LotwReport.substr(0, LotwReport.size() / 2), QslService::Lotw);
    EXPECT_TRUE(cut.isAdif);
    EXPECT_LE(cut.records.size(), 1u) << "a record cut before its <eor> is not taken";
}

TEST(QslReport, AReportCutOffAnywhereIsRefused)
{
    // With LoTW's end mark appended the report is complete, so both the count and the mark check
    // pass and the reason is empty.
    const std::string whole = LotwReport + "<APP_LoTW_EOF>\n";
    EXPECT_EQ(ReportCutOff(ReadQslReport(whole, QslService::Lotw), QslService::Lotw, ReportSource::Service), "");
    // Every shorter piece of it, as a transfer cut off at any byte leaves it.
    std::size_t end = whole.find("<APP_LoTW_EOF>") + std::string("<APP_LoTW_EOF>").size();
    // Each prefix starts just after "<eoh>" (5 characters) and stops at least one byte short of
    // the end of the end mark, so no piece is complete and both sources must give a reason.
    for (std::size_t size = whole.find("<eoh>") + 5; size < end; ++size) {
        QslReport piece = ReadQslReport(whole.substr(0, size), QslService::Lotw);
        for (ReportSource source : {ReportSource::Service, ReportSource::File})
            EXPECT_NE(ReportCutOff(piece, QslService::Lotw, source), "") << size;
    }
    // The cut lands inside the second record, just before its QSL_RCVD field, so exactly one
    // record is whole.
    QslReport halfway = ReadQslReport(whole.substr(0, whole.find("<QSL_RCVD:1>N")), QslService::Lotw);
    EXPECT_EQ(ReportCutOff(halfway, QslService::Lotw, ReportSource::File),
              "the report was cut off inside a record, after 1 whole record");

    // The end mark is there, but a record is missing: fewer than APP_LoTW_NUMREC.
    std::string missing = whole;
    // Erasing from the JA1ZZZ record up to the start of the G3AA record removes one record,
    // leaving K1ABC and G3AA against the 3 that APP_LoTW_NUMREC announces.
    missing.erase(missing.find("<CALL:6>JA1ZZZ"), missing.find("<CALL:4>G3AA") - missing.find("<CALL:6>JA1ZZZ"));
    EXPECT_EQ(ReportCutOff(ReadQslReport(missing, QslService::Lotw), QslService::Lotw, ReportSource::File),
              "the report was cut off: it holds 2 of the 3 records it announces");

    // A file without LoTW's header is taken as it is; LoTW's own answer always has the mark.
    std::string plain =
        "<eoh>\n<CALL:5>K1ABC<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:4>1230<QSL_RCVD:1>Y<eor>\n";
    // Without LoTW's header there is no announced count and no expected mark, so a file read from
    // disk passes, while the same text as the service's answer is refused.
    EXPECT_EQ(ReportCutOff(ReadQslReport(plain, QslService::Lotw), QslService::Lotw, ReportSource::File), "");
    EXPECT_EQ(ReportCutOff(ReadQslReport(plain, QslService::Lotw), QslService::Lotw, ReportSource::Service),
              "the report was cut off: it ends without LoTW's end mark <APP_LoTW_EOF>, after 1 whole record");
    // eQSL answers need no end mark; removing the last 8 characters, however, cuts away the
    // record's <eor> and the end of its QSL_RCVD field.
    EXPECT_EQ(ReportCutOff(ReadQslReport(plain, QslService::Eqsl), QslService::Eqsl, ReportSource::Service), "");
    EXPECT_NE(ReportCutOff(ReadQslReport(plain.substr(0, plain.size() - 8), QslService::Eqsl), QslService::Eqsl,
                           ReportSource::Service),
              "")
        << "an eQSL file cut inside a record";
}

} // namespace
} // namespace vellum
