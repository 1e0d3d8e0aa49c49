// vellum-cli with Club Log's country data: cty clublog takes a file into the program
// directory and re-resolves a log, resolve and the award counts follow the QSO's date.

#include "clirun.h"

#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vellum::test::CliRun;
using vellum::test::readText;
using vellum::test::runCli;
using vellum::test::Words;
using vellum::test::operator+;

const std::string Samples = std::string(VELLUM_SOURCE_DIR) + "/fuzz/corpus/clublog_reader/";

const char *const Adif = "made by a test <EOH>\n"
                         "<CALL:3>K1N<QSO_DATE:8>20150210<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n"
                         "<CALL:3>K1N<QSO_DATE:8>20150211<TIME_ON:4>1300<BAND:3>40m<MODE:2>CW<EOR>\n"
                         "<CALL:3>K1N<QSO_DATE:8>20150301<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n"
                         "<CALL:5>2O12L<QSO_DATE:8>20120727<TIME_ON:4>1200<BAND:3>20m<MODE:3>SSB<EOR>\n"
                         "<CALL:5>TX5XX<QSO_DATE:8>20160301<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n"
                         "<CALL:4>W1AW<QSO_DATE:8>20150210<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n";

class ClubLogCliTest : public ::testing::Test {
protected:
    CliRun cli(const Words &words) const { return runCli(Words{"--dir", dir} + words); }
    std::string resolve(const std::string &call, const std::string &date) const
    {
        CliRun run = cli({"resolve", call, "--date", date});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
    /// The DXCC entities worked (mixed) the awards command counts in the log.
    std::string dxccWorked() const
    {
        CliRun run = cli({"awards", log, "--award", "DXCC"});
        EXPECT_EQ(run.status, 0) << run.err;
        std::size_t at = run.out.find("\"mixed\":{\"worked\":");
        return at == std::string::npos ? "?" : run.out.substr(at + 18, run.out.find(',', at) - at - 18);
    }
    void makeLog() const
    {
        std::string adif = temp.file("q.adi");
        vellum::test::WriteFile(adif, std::string_view(Adif));
        CliRun imported = cli({"adif", "import", log, adif});
        ASSERT_EQ(imported.status, 0) << imported.err;
    }

    vellum::test::TempDir temp{"clublog-cli"};
    std::string dir = temp.file("program");
    std::string log = temp.file("L.VLL");
};

TEST_F(ClubLogCliTest, TakingInAFileResolvesOnTheQsosDateAndListsWhatMoved)
{
    EXPECT_NE(resolve("K1N", "2015-02-10").find("\"prefix\":\"K\","), std::string::npos);
    makeLog();
    EXPECT_EQ(dxccWorked(), "2"); // the USA and France

    CliRun taken = cli({"cty", "clublog", Samples + "small.xml.gz", "--log", log});
    ASSERT_EQ(taken.status, 0) << taken.err;
    EXPECT_NE(taken.out.find("\"exceptions\":5,\"prefixes\":3,\"invalid_operations\":1"), std::string::npos);
    EXPECT_NE(taken.out.find("\"unmapped\":[{\"adif\":998,\"prefix\":\"Q9Q\",\"name\":\"ATLANTIS & FRIENDS\","
                             "\"deleted\":true}]"),
              std::string::npos);
    EXPECT_NE(taken.out.find("\"qsos_moved\":4"), std::string::npos) << taken.out;
    EXPECT_NE(taken.out.find("{\"call\":\"K1N\",\"from\":{\"country\":179,\"prefix\":\"K\""), std::string::npos);
    EXPECT_NE(
        taken.out.find("\"prefix\":\"KP1\",\"name\":\"Navassa Island\"},\"qsos\":2,\"first_date\":\"2015-02-10\""),
        std::string::npos)
        << taken.out;
    EXPECT_NE(taken.out.find("{\"call\":\"TX5XX\",\"from\":{\"country\":117,\"prefix\":\"F\",\"name\":\"France\"},"
                             "\"to\":{\"country\":0,"),
              std::string::npos);
    EXPECT_NE(readText(dir + "/SAVE/CLUBLOG.XML").find("<clublog "), std::string::npos); // stored unpacked

    // Later runs load it at start: resolve and the award counts follow it.
    std::string k1n = resolve("K1N", "2015-02-10");
    EXPECT_NE(k1n.find("\"prefix\":\"KP1\",\"name\":\"Navassa Island\""), std::string::npos) << k1n;
    EXPECT_NE(k1n.find("\"cq_zone\":8"), std::string::npos);
    EXPECT_NE(k1n.find("\"clublog\":\"exception\""), std::string::npos);
    EXPECT_NE(resolve("K1N", "2015-03-01").find("\"prefix\":\"K\","), std::string::npos);
    EXPECT_NE(resolve("TX5XX", "2016-03-01").find("\"country\":0,"), std::string::npos);
    EXPECT_NE(resolve("TX5XX", "2016-03-01").find("\"clublog\":\"invalid_operation\",\"dxcc\":false"),
              std::string::npos);
    EXPECT_EQ(dxccWorked(), "3"); // the USA, Navassa Island and England; TX5XX counts for none

    // The same file again moves nothing.
    CliRun again = cli({"cty", "clublog", Samples + "small.xml", "--log", log});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("\"qsos_changed\":0,\"qsos_moved\":0,\"moves\":[]"), std::string::npos) << again.out;
}

TEST_F(ClubLogCliTest, ADamagedFileIsRefusedAndTheStoredOneStays)
{
    ASSERT_EQ(cli({"cty", "clublog", Samples + "small.xml"}).status, 0);
    std::string stored = readText(dir + "/SAVE/CLUBLOG.XML");
    for (const char *damaged : {"cut-short.xml", "cut-short.gz"}) {
        CliRun refused = cli({"cty", "clublog", Samples + damaged});
        EXPECT_NE(refused.status, 0);
        EXPECT_NE(refused.err.find(damaged), std::string::npos) << refused.err;
        EXPECT_EQ(readText(dir + "/SAVE/CLUBLOG.XML"), stored);
    }
    CliRun self = cli({"cty", "clublog", dir + "/SAVE/CLUBLOG.XML"});
    EXPECT_NE(self.status, 0);
    EXPECT_EQ(readText(dir + "/SAVE/CLUBLOG.XML"), stored);

    // A stored file damaged later: a warning, and calls resolve by the country file.
    vellum::test::WriteFile(dir + "/SAVE/CLUBLOG.XML", std::string_view("<clublog><exceptions>"));
    CliRun warned = cli({"resolve", "K1N", "--date", "2015-02-10"});
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.err.find("cut short"), std::string::npos) << warned.err;
    EXPECT_NE(warned.out.find("\"prefix\":\"K\","), std::string::npos);
}

// The download's success is tested with the window, over the same downloader; here
// what the command line says when it cannot download, never showing the key.
TEST_F(ClubLogCliTest, ADownloadThatFailsSaysWhyWithoutTheKey)
{
    ASSERT_EQ(cli({"resolve", "K1N"}).status, 0); // makes the program directory
    CliRun noKey = cli({"cty", "clublog", "--download"});
    EXPECT_NE(noKey.status, 0);
    EXPECT_NE(noKey.err.find("no API key"), std::string::npos) << noKey.err;

    vellum::test::WriteFile(dir + "/SAVE/CLUBLOG.CFG",
                            std::string_view("api_key=SECRET-1\nurl=http://127.0.0.1:1/cty.php\ntimeout=5\n"));
    CliRun refused = cli({"cty", "clublog", "--download"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("Club Log: no connection"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("SECRET"), std::string::npos);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(readText(dir + "/SAVE/CLUBLOG.XML"), "");
}

} // namespace
