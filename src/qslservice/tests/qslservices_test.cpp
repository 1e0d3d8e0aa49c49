// The services' settings file, the download queries and the reading of their
// answer pages, and the upload's pieces: the QSOs to upload, tqsl's command line,
// its exit statuses and the marking of the QSOs sent.

#include "qslservice/lotwupload.h"
#include "qslservice/qslquery.h"
#include "qslservice/qslsettings.h"

#include "country/countrydata.h"
#include "logstore/daytime.h"
#include "logstore/selection.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"
#include "testsupport/testcountry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>

namespace vellum {
namespace {

// Checks the QSL services' settings file, the query items sent to LoTW and eQSL, how their answer
// pages are read, and the upload side: choosing the QSOs not yet sent, building the ADIF file with
// the first line of each record, tqsl's arguments, turning tqsl's exit status and messages into
// the QSOs to mark, and marking them by key. TqslSays builds tqsl-style output whose error lines
// point at UploadFile.firstLines, so TqslResult can tell which QSO each message names. asMap turns
// QueryItems into a map so single items can be looked up by name; with repeated names std::map
// keeps the first.
std::map<std::string, std::string> asMap(const QueryItems &items)
{
    return std::map<std::string, std::string>(items.begin(), items.end());
}

TEST(QslSettings, RoundTripInAFileOnlyTheUserCanRead)
{
    test::TempDir dir("qsl-settings");
    std::string file = dir.file("QSLSERV.CFG");
    // A missing file is not an error: loading it gives a default-constructed settings value.
    EXPECT_EQ(LoadQslSettings(file), QslServiceSettings{}) << "no file: the defaults";
    EXPECT_EQ(QslServiceSettings{}.LotwUrl(), DefaultLotwReportUrl);

    QslServiceSettings settings;
    settings.lotwUser = "dl1xyz";
    settings.lotwPassword = "se=cret";
    settings.eqslUser = "DL1XYZ";
    settings.eqslPassword = "two\nlines";
    settings.stationLocation = "Home QTH";
    settings.lotwUrl = "http://127.0.0.1:1/lotw";
    settings.lotwSince = "2024-03-19 08:07:06";
    settings.eqslSince = "202403190807";
    settings.timeoutSeconds = 30;
    SaveQslSettings(settings, file);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the permission bits are compared: 0600 means read and write for the owner and nothing
    // for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QslServiceSettings read = LoadQslSettings(file);
    EXPECT_EQ(read.lotwPassword, "se=cret");
    // The line break in the password is saved as a space, so the settings are compared only after
    // the same change is made to the original.
    EXPECT_EQ(read.eqslPassword, "two lines") << "a line break cannot break the file";
    settings.eqslPassword = "two lines";
    EXPECT_EQ(read, settings);
}

TEST(QslQuery, LotwAsksForTheConfirmationsSinceTheLastDownloadWithDetail)
{
    QslServiceSettings settings;
    settings.lotwUser = "dl1xyz";
    settings.lotwPassword = "pw";
    auto first = asMap(LotwReportQuery(settings));
    EXPECT_EQ(first["login"], "dl1xyz");
    EXPECT_EQ(first["password"], "pw");
    EXPECT_EQ(first["qso_query"], "1");
    EXPECT_EQ(first["qso_qsl"], "yes");
    EXPECT_EQ(first["qso_qsldetail"], "yes");
    EXPECT_EQ(first["qso_mydetail"], "yes");
    // Without lotwSince the query leaves out qso_qslsince entirely instead of sending it empty.
    EXPECT_EQ(first.count("qso_qslsince"), 0u) << "the first download asks for everything";

    settings.lotwSince = "2024-03-19 08:07:06";
    EXPECT_EQ(asMap(LotwReportQuery(settings))["qso_qslsince"], "2024-03-19 08:07:06");

    QslReport withLast = ReadQslReport("<APP_LoTW_LASTQSL:19>2024-03-20 01:02:03<eoh>", QslService::Lotw);
    // NextLotwSince takes the report's APP_LoTW_LASTQSL when there is one; the empty report below
    // falls back to the given day, written as a date with no time.
    EXPECT_EQ(NextLotwSince(withLast, *DayNumber(2024, 3, 21)), "2024-03-20 01:02:03");
    EXPECT_EQ(NextLotwSince(QslReport{}, *DayNumber(2024, 3, 21)), "2024-03-21");
}

TEST(QslQuery, EqslAsksWhatArrivedSinceAndItsPageLinksTheFile)
{
    QslServiceSettings settings;
    settings.eqslUser = "DL1XYZ";
    settings.eqslPassword = "pw";
    // EqslSinceText keeps only minutes: 2024-01-05 at 07:08:09 becomes "202401050708", which
    // RcvdSince then carries unchanged.
    settings.eqslSince = EqslSinceText(*DayNumber(2024, 1, 5), 7 * 3600 + 8 * 60 + 9);
    auto items = asMap(EqslInboxQuery(settings));
    EXPECT_EQ(items["UserName"], "DL1XYZ");
    EXPECT_EQ(items["Password"], "pw");
    EXPECT_EQ(items["RcvdSince"], "202401050708");
    EXPECT_EQ(items.count("QTHNickname"), 0u);

    const std::string page = "<HTML><BODY>Your ADIF log file has been built.<br>"
                             "<A HREF=\"../downloadedfiles/dl1xyz123.txt\">.TXT file</A>"
                             "<li><a href='../downloadedfiles/dl1xyz123.adi'>.ADI file</a></BODY></HTML>";
    // The page links a .txt and an .adi file; only the .adi link is returned, whether its href
    // uses double quotes, single quotes or, as below, no quotes and an upper-case ".ADI".
    EXPECT_EQ(EqslInboxLink(page), "../downloadedfiles/dl1xyz123.adi");
    EXPECT_EQ(EqslInboxLink("<a href=/files/x.ADI>x</a>"), "/files/x.ADI");
    // A page with no link to an .adi file yields an empty string, even when the text "href"
    // appears outside a tag.
    EXPECT_EQ(EqslInboxLink("<html>no link <a href=\"x.txt\">here</a> href"), "");
}

TEST(QslQuery, APageInsteadOfAReportSaysWhy)
{
    // Each body is read as a report first, because AnswerProblem judges the page and the report
    // read from it together.
    auto problem = [](QslService service, const std::string &body) {
        return AnswerProblem(service, body, ReadQslReport(body, service));
    };
    EXPECT_EQ(problem(QslService::Lotw, "ARRL Logbook of the World Status Report<eoh><APP_LoTW_EOF>"), "");
    // A short report gets the ReportCutOff reason, prefixed with the service name and followed by
    // a note that nothing was merged.
    EXPECT_EQ(problem(QslService::Lotw, "ARRL Logbook of the World Status Report<APP_LoTW_NUMREC:1>2<eoh><CALL:5>K1ABC"
                                        "<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:4>1230<eor>"),
              "LoTW: the report was cut off: it holds 1 of the 2 records it announces; nothing was merged, the next "
              "download starts from the same point");
    EXPECT_EQ(problem(QslService::Lotw, "<html>Username/password incorrect</html>"),
              "LoTW refused the login (user name or password)");
    EXPECT_EQ(problem(QslService::Eqsl, "<html><body>Error: No such Username/Password found</body></html>"),
              "eQSL refused the login (user name or password): No such Username/Password found");
    EXPECT_EQ(problem(QslService::Eqsl, "<html>Error: Server busy\n</html>"), "eQSL: Server busy");
    EXPECT_EQ(problem(QslService::Lotw, "<html>Maintenance</html>"),
              "LoTW answered with a page instead of the report");
    // A body of only spaces counts as an empty answer.
    EXPECT_EQ(problem(QslService::Eqsl, "  "), "eQSL answered with nothing");
    EXPECT_TRUE(EqslPageSaysEmpty("<b>Error: You have no log entries</b>"));
    EXPECT_FALSE(EqslPageSaysEmpty("<b>Error: No such Username/Password found</b>"));
}

class LotwUpload : public ::testing::Test {
protected:
    // The country data must be built before each test, since MakeUploadFile takes it through
    // AdifSources.
    void SetUp() override { test::BuildTestCountryData(countries); }
    TCountryData countries;
    TQsoData log;
    // Day number of 2024-02-01; the later QSOs and the February selection are placed relative to
    // it.
    const std::uint16_t day = *DayNumber(2024, 2, 1);
};

TEST_F(LotwUpload, TheQsosNotUploadedGoIntoTheFile)
{
    test::QsoBuilder("XX1NEW").day(day).time(10, 0).band(5).mode(4).addTo(log);
    auto sent = test::QsoBuilder("XX1OLD").day(day).time(11, 0).band(5).mode(4).make();
    // Of the four QSOs, only the one with no LoTW state and the one in state 'R' should count as
    // not uploaded; 'Y' and 'I' are left out.
    SetQslState(sent->Extra, QslService::Lotw, false, 'Y');
    log.AddQso(std::move(sent));
    auto ignored = test::QsoBuilder("XX1IGN").day(day).time(12, 0).band(5).mode(4).make();
    SetQslState(ignored->Extra, QslService::Lotw, false, 'I');
    log.AddQso(std::move(ignored));
    auto requested = test::QsoBuilder("XX1REQ").day(day).time(13, 0).band(3).mode(14).make();
    SetQslState(requested->Extra, QslService::Lotw, false, 'R');
    log.AddQso(std::move(requested));

    // The result follows the log's order, so the first element is XX1NEW and the second XX1REQ.
    std::vector<const TQsoRec *> qsos = QsosNotUploaded(log);
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(qsos[0]->Call.str(), "XX1NEW");
    EXPECT_EQ(qsos[1]->Call.str(), "XX1REQ");

    // Forty days after 2024-02-01, so outside the February selection of day to day + 27.
    test::QsoBuilder("XX1LAT").day(day + 40).time(9, 0).band(5).mode(4).addTo(log);
    TSelection february = AllQsosSelection();
    february.DateActive = 1;
    february.FirstDate = day;
    february.LastDate = day + 27;
    if (log.Selections().empty())
        log.AddSelection(AllQsosSelection());
    log.AddSelection(february);
    // The February selection is the last one added, so its index is the selection count minus one.
    ASSERT_TRUE(SetCurrentSelection(log, static_cast<int>(log.Selections().size()) - 1));
    // With true only the current selection is searched, which drops XX1LAT; with false all three
    // unsent QSOs are found.
    EXPECT_EQ(QsosNotUploaded(log, true).size(), 2u) << "the selection leaves the later QSO out";
    EXPECT_EQ(QsosNotUploaded(log, false).size(), 3u);

    UploadFile upload = MakeUploadFile(qsos, AdifSources{countries, log.Notes()});
    const std::string &adif = upload.adif;
    ASSERT_EQ(upload.firstLines.size(), 2u);
    EXPECT_EQ(upload.QsoAtLine(1), -1) << "the header";
    // firstLines holds the first line of each record; QsoAtLine gives -1 for header lines, and a
    // line before the second record's first line still belongs to record 0.
    EXPECT_EQ(upload.QsoAtLine(upload.firstLines[1] - 1), 0) << "the blank line after the first record";
    EXPECT_EQ(upload.QsoAtLine(upload.firstLines[1]), 1);
    EXPECT_NE(adif.find("XX1NEW"), std::string::npos);
    EXPECT_NE(adif.find("XX1REQ"), std::string::npos);
    EXPECT_EQ(adif.find("XX1OLD"), std::string::npos);
    // Reading the file back with the report reader proves each record has the fields it needs;
    // XX1REQ at 13:00 reads back as band 3 and 46800 seconds.
    QslReport back = ReadQslReport(adif, QslService::Eqsl);
    ASSERT_EQ(back.records.size(), 2u) << "every record carries call, band, date and time";
    EXPECT_EQ(back.records[1].band, 3);
    EXPECT_EQ(back.records[1].time, 13 * 3600);

    EXPECT_EQ(TqslArguments("Home QTH", "/tmp/up.adi"),
              (std::vector<std::string>{"-d", "-u", "-a", "compliant", "-x", "-l", "Home QTH", "/tmp/up.adi"}));
}

/// tqsl's batch messages (its status lines, timestamps included) about an upload file.
struct TqslSays {
    const UploadFile &file;
    std::string output = "10:15:02 AM: Signing using Callsign XX1ME, DXCC Entity XX LAND\n";
    // Appends an error line that names the line where the given QSO's record starts in the file,
    // followed by an echo of a record, as tqsl prints them.
    TqslSays &named(std::size_t qso, const std::string &problem)
    {
        output += "10:15:02 AM: Error: " + problem + " on line " + std::to_string(file.firstLines[qso]) +
                  "\n<CALL:5>XX1QQ <BAND:3>20M <MODE:2>CW <QSO_DATE:8>20240201 <TIME_ON:6>100000 <eor>\n";
        return *this;
    }
    TqslSays &line(const std::string &text)
    {
        output += "10:15:03 AM: " + text + "\n";
        return *this;
    }
    // Appends the final status line and packs the output with the exit status into a TqslRun.
    TqslRun ended(int status) const
    {
        return {status, {}, output + "10:15:04 AM: Final Status: (" + std::to_string(status) + ")\n", false};
    }
};

std::vector<std::size_t> marked(const TqslOutcome &outcome) { return outcome.markSent; }

TEST_F(LotwUpload, ExactlyWhatTqslUploadedOrHasAlreadyIsMarked)
{
    UploadFile file;
    file.firstLines = {3, 5, 7, 9};
    const std::string DateRange = "QSO date is not within the date range specified on your Callsign Certificate";
    const std::string Duplicate = "Already Uploaded QSO suppressed";

    // Exit status 0 with no named errors marks all four QSOs.
    TqslOutcome all = TqslResult(TqslSays{file}.line("Attempting to upload 4 QSOs").ended(0), file);
    EXPECT_EQ(marked(all), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(all.message, "4 QSOs uploaded to LoTW");
    EXPECT_FALSE(all.failed);

    // Some left out: the one outside the certificate's dates stays for the next upload,
    // the duplicate is on LoTW and is marked, the others were uploaded.
    TqslOutcome some = TqslResult(
        TqslSays{file}.named(1, DateRange).named(3, Duplicate).line("Attempting to upload 2 QSOs").ended(9), file);
    // With status 9, QSO 1 is named with a date-range error and stays unmarked, QSO 3 is a named
    // duplicate and is marked, and 0 and 2 were uploaded: 3 of 4.
    EXPECT_EQ(marked(some), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_FALSE(some.failed);
    EXPECT_NE(some.message.find("3 of 4 QSOs marked as uploaded"), std::string::npos) << some.message;
    EXPECT_NE(some.message.find(DateRange + " on line 5"), std::string::npos) << "tqsl's own words";

    // Nothing new: tqsl shows no duplicates unless asked; what it does not name is on LoTW.
    TqslOutcome none = TqslResult(TqslSays{file}.line("No records to upload").ended(8), file);
    // Status 8 with nothing named means every QSO was already on LoTW, so all are marked.
    EXPECT_EQ(marked(none), (std::vector<std::size_t>{0, 1, 2, 3}));
    TqslOutcome allOutside = TqslResult(
        TqslSays{file}.named(0, DateRange).named(1, DateRange).named(2, DateRange).named(3, DateRange).ended(8), file);
    // When all four are named as outside the certificate's dates, none is marked.
    EXPECT_TRUE(marked(allOutside).empty());

    // Skipped as outside a date range without naming them: only the named duplicates.
    TqslOutcome counted = TqslResult(TqslSays{file}
                                         .named(2, Duplicate)
                                         .line("/tmp/up.adi: 1 QSO records were outside the selected date range")
                                         .line("Attempting to upload 2 QSOs")
                                         .ended(9),
                                     file);
    // A count of skipped records without names leaves unknown which QSOs were uploaded, so only
    // the named duplicate is marked and the message says so.
    EXPECT_EQ(marked(counted), (std::vector<std::size_t>{2}));
    EXPECT_NE(counted.message.find("without naming them"), std::string::npos) << counted.message;

    // Messages that cannot be read (another language, another program): nothing on 8 and 9.
    TqslRun foreign{9, {}, "Signieren mit Rufzeichen XX1ME\nFinal Status: Some QSOs suppressed (9)\n", false};
    // Without any line it can read, status 9 marks nothing, so QSOs are marked only on evidence.
    EXPECT_TRUE(marked(TqslResult(foreign, file)).empty());

    // Failures mark nothing and show tqsl's own messages.
    for (int status : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 42}) {
        TqslOutcome failed =
            TqslResult(TqslSays{file}.line("The selected station location could not be found").ended(status), file);
        EXPECT_TRUE(failed.markSent.empty()) << status;
        EXPECT_TRUE(failed.failed) << status;
        EXPECT_NE(failed.message.find("tqsl said:\n"), std::string::npos) << status;
        EXPECT_NE(failed.message.find("The selected station location could not be found"), std::string::npos) << status;
    }
    // Status 11 with no output still gives a message about connecting.
    EXPECT_NE(TqslResult(TqslRun{11, {}, {}, false}, file).message.find("connect"), std::string::npos);
    EXPECT_EQ(TqslResult(TqslRun{42, {}, {}, false}, file).message, "tqsl ended with the unknown status 42");
    // A cancelled run marks nothing whatever its status or output.
    TqslOutcome cancelled = TqslResult(TqslRun{-1, {}, "Enter passphrase", true}, file);
    EXPECT_TRUE(cancelled.markSent.empty());
    EXPECT_EQ(cancelled.message, "The upload was cancelled and tqsl ended; no QSO was marked");
}

TEST_F(LotwUpload, MarkingFindsTheQsosByTheirKeys)
{
    const TQsoRec *first = test::QsoBuilder("XX1AA").day(day).time(10, 0).band(5).mode(4).addTo(log);
    test::QsoBuilder("XX1BB").day(day).time(10, 5).band(5).mode(4).addTo(log);
    // The key set is taken before XX1CC is added, so only XX1AA can be marked; MarkUploaded
    // returns the count marked, 1, and sets state 'Y' and the given date.
    std::set<QsoKey> keys = {KeyOf(*first)};
    test::QsoBuilder("XX1CC").day(day).time(9, 0).band(5).mode(4).addTo(log); // added while tqsl ran
    EXPECT_EQ(MarkUploaded(log, keys, day + 1), 1);
    for (const TQsoRec *qso : log) {
        bool marked = qso->Call.str() == "XX1AA";
        EXPECT_EQ(QslState(qso->Extra, QslService::Lotw, false), marked ? 'Y' : 0) << qso->Call.str();
        EXPECT_EQ(QslServiceDate(qso->Extra, QslService::Lotw, false), marked ? day + 1 : 0);
    }
}

} // namespace
} // namespace vellum
