// vellum-cli lotw merge and eqsl merge as a user runs them: the JSON summary, the
// log written only when something changed, and a clear failure for a file that
// is no report.

#include "logstore/daytime.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "testsupport/command.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"
#include "tqslstandin.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <vector>

namespace vellum {
namespace {

class QslCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProgramDir(dir.path());
        CreateProgramDirs();
        TQsoData log;
        log.NewLog(logFile);
        const std::uint16_t day = *DayNumber(2024, 3, 1);
        test::QsoBuilder("DL1ABC").day(day).time(12, 0).band(5).mode(4).addTo(log);
        test::QsoBuilder("K1ABC").day(day).time(13, 0).band(3).mode(14).addTo(log);
        log.WriteLog(true, EmptyLog::Write);
    }
    test::CommandRun run(const std::string &arguments) const
    {
        return test::RunCommand(std::string(VELLUM_CLI) + " --dir " + dir.path() + " " + arguments + " 2>" +
                                dir.file("stderr.txt"));
    }
    std::string write(const std::string &name, const std::string &text) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }
    static std::string text(const std::string &file)
    {
        std::vector<std::uint8_t> bytes = test::ReadFile(file);
        return std::string(bytes.begin(), bytes.end());
    }
    std::string logBytes() const { return text(logFile); }
    std::string errors() const { return text(dir.file("stderr.txt")); }

    test::TempDir dir{"qsl-cli"};
    std::string logFile = dir.file("SAVE/QSL.LOG");
};

TEST_F(QslCli, LotwMergePrintsTheSummaryAndWritesTheLog)
{
    std::string report = write("report.adi",
                               "LoTW report\n<APP_LoTW_LASTQSL:19>2024-03-20 10:00:00<eoh>\n"
                               "<CALL:6>DL1ABC<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:6>121500"
                               "<QSL_RCVD:1>Y<QSLRDATE:8>20240320<eor>\n"
                               "<CALL:5>F5XYZ<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:6>121500"
                               "<QSL_RCVD:1>Y<QSLRDATE:8>20240320<eor>\n");
    std::string before = logBytes();
    test::CommandRun result = run("lotw merge " + logFile + " " + report);
    ASSERT_EQ(result.status, 0) << errors();
    EXPECT_NE(logBytes(), before) << "the log was written";
    EXPECT_NE(result.out.find("\"read\":2,\"matched\":1,\"newlyConfirmed\":1,\"alreadyConfirmed\":0"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"unmatched\":[{\"call\":\"F5XYZ\",\"date\":\"2024-03-01\",\"time\":\"121500\","
                              "\"band\":\"20M\",\"mode\":\"CW\"}]"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"newEntities\":[{\"prefix\":\"DL\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"newModeSlots\":[{\"entity\":\"DL\",\"group\":\"CW\"}]"), std::string::npos)
        << result.out;

    test::CommandRun added = run("lotw merge " + logFile + " " + report + " --add-unmatched");
    ASSERT_EQ(added.status, 0);
    EXPECT_NE(added.out.find("\"matched\":1,\"newlyConfirmed\":0,\"alreadyConfirmed\":1"), std::string::npos)
        << "the confirmation was saved with the log: " << added.out;
    EXPECT_NE(added.out.find("\"added\":1,\"unmatched\":[]"), std::string::npos) << added.out;
    EXPECT_NE(added.out.find("\"prefix\":\"F\""), std::string::npos) << "France is new: " << added.out;
}

TEST_F(QslCli, LotwMergeListsEntityDisagreementsAndTakesLotwsWhenAsked)
{
    std::string report =
        write("entities.adi", "<APP_LoTW_LASTQSL:19>2024-03-20 10:00:00<eoh>\n"
                              "<CALL:6>DL1ABC<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:6>121500"
                              "<QSL_RCVD:1>Y<QSLRDATE:8>20240320<DXCC:3>230<eor>\n"
                              "<CALL:5>K1ABC<BAND:3>40M<MODE:3>SSB<QSO_DATE:8>20240301<TIME_ON:6>130000"
                              "<QSL_RCVD:1>Y<QSLRDATE:8>20240320<DXCC:3>110<CQZ:2>31<eor>\n");
    const std::string listed = "\"entityDisagreements\":[{\"call\":\"K1ABC\",\"date\":\"2024-03-01\","
                               "\"time\":\"130000\",\"band\":\"40m\",\"log\":{\"prefix\":\"K\",\"dxcc\":291},"
                               "\"lotw\":{\"prefix\":\"KH6\",\"dxcc\":110},\"taken\":";
    test::CommandRun merged = run("lotw merge " + logFile + " " + report);
    ASSERT_EQ(merged.status, 0) << errors();
    EXPECT_NE(merged.out.find(listed + "false}],\"entitiesTaken\":0}"), std::string::npos) << merged.out;
    EXPECT_NE(run("resolve K1ABC 2024-03-01").out.find("\"prefix\":\"K\""), std::string::npos);

    test::CommandRun taken = run("lotw merge " + logFile + " " + report + " --take-lotw-entity");
    ASSERT_EQ(taken.status, 0) << errors();
    EXPECT_NE(taken.out.find(listed + "true}],\"entitiesTaken\":1}"), std::string::npos) << taken.out;
    // Learned as an exception call for the QSO's date, kept in the country file.
    std::string resolved = run("resolve K1ABC 2024-03-01").out;
    EXPECT_NE(resolved.find("\"prefix\":\"KH6\""), std::string::npos) << resolved;
    EXPECT_NE(resolved.find("\"cq_zone\":31"), std::string::npos) << resolved;
    EXPECT_NE(run("resolve K1ABC 2024-02-29").out.find("\"prefix\":\"K\""), std::string::npos);
    // The log keeps LoTW's entity: a third merge finds no disagreement.
    test::CommandRun again = run("lotw merge " + logFile + " " + report);
    EXPECT_NE(again.out.find("\"entityDisagreements\":[],\"entitiesTaken\":0}"), std::string::npos) << again.out;
    // eQSL credits no entity.
    EXPECT_EQ(run("eqsl merge " + logFile + " " + report + " --take-lotw-entity").status, 1);
}

TEST_F(QslCli, NothingToChangeLeavesTheLogFileAlone)
{
    std::string report = write("none.adi", "<eoh><CALL:5>G3ZZZ<BAND:3>40M<MODE:3>SSB<QSO_DATE:8>20240301"
                                           "<TIME_ON:4>1300<QSL_RCVD:1>Y<eor>");
    std::string before = logBytes();
    auto stamp = std::filesystem::last_write_time(logFile);
    test::CommandRun result = run("lotw merge " + logFile + " " + report);
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("\"matched\":0"), std::string::npos) << result.out;
    EXPECT_EQ(logBytes(), before);
    EXPECT_EQ(std::filesystem::last_write_time(logFile), stamp);
}

TEST_F(QslCli, EqslMergeAndFailures)
{
    std::string inbox = write("inbox.adi", "eQSL.cc DownloadInBox<EOH>\n<CALL:5>K1ABC<QSO_DATE:8>20240301"
                                           "<TIME_ON:4>1310<BAND:3>40M<MODE:3>SSB<SUBMODE:3>LSB<EOR>\n");
    test::CommandRun merged = run("eqsl merge " + logFile + " " + inbox);
    ASSERT_EQ(merged.status, 0);
    EXPECT_NE(merged.out.find("\"matched\":1,\"newlyConfirmed\":1"), std::string::npos) << merged.out;

    std::string page = write("page.adi", "<html><body>Password incorrect</body></html>");
    std::string before = logBytes();
    test::CommandRun refused = run("lotw merge " + logFile + " " + page);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.empty());
    std::string error = errors();
    EXPECT_NE(error.find("not an ADIF file"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line: " << error;
    EXPECT_EQ(logBytes(), before);

    EXPECT_EQ(run("lotw merge " + logFile + " " + dir.file("missing.adi")).status, 1);
    test::CommandRun help = run("lotw merge --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("lotw merge LOG REPORT.adi"), std::string::npos);
}

/// A stand-in tqsl that records its arguments and ends with the status given.
std::string standInTqsl(const test::TempDir &dir, int status)
{
    std::string file = dir.file("tqsl-" + std::to_string(status));
    std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << dir.file("arguments.txt")
                        << "\"\nexit " << status << "\n";
    ::chmod(file.c_str(), 0755);
    return file;
}

TEST_F(QslCli, LotwUploadMarksTheQsosOnlyWhenTqslReportsSuccess)
{
    std::string before = logBytes();
    test::CommandRun rejected = run("lotw upload " + logFile + " --location 'Home QTH' --tqsl " + standInTqsl(dir, 2));
    EXPECT_EQ(rejected.status, 1);
    EXPECT_NE(rejected.out.find("\"uploaded\":0,\"status\":2,\"message\":\"LoTW rejected the upload\""),
              std::string::npos)
        << rejected.out;
    EXPECT_EQ(logBytes(), before) << "nothing marked, nothing written";
    std::string arguments = text(dir.file("arguments.txt"));
    EXPECT_EQ(arguments.rfind("-d\n-u\n-a\ncompliant\n-x\n-l\nHome QTH\n", 0), 0u) << arguments;

    EXPECT_EQ(run("lotw upload " + logFile + " --tqsl " + standInTqsl(dir, 0)).status, 1) << "no station location";
    EXPECT_NE(errors().find("no station location"), std::string::npos) << errors();
    test::CommandRun missing = run("lotw upload " + logFile + " --location X --tqsl " + dir.file("no-tqsl"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(errors().find("could not be started"), std::string::npos) << errors();
    EXPECT_EQ(logBytes(), before);

    test::CommandRun uploaded = run("lotw upload " + logFile + " --location 'Home QTH' --tqsl " + standInTqsl(dir, 0));
    EXPECT_EQ(uploaded.status, 0) << errors();
    EXPECT_NE(uploaded.out.find("\"uploaded\":2,\"status\":0"), std::string::npos) << uploaded.out;
    EXPECT_NE(logBytes(), before);

    test::CommandRun again = run("lotw upload " + logFile + " --location 'Home QTH' --tqsl " + standInTqsl(dir, 0));
    EXPECT_NE(again.out.find("\"uploaded\":0,\"status\":0,\"message\":\"nothing to upload\""), std::string::npos)
        << "the marks were saved with the log: " << again.out;
}

std::string lotwRecord(const std::string &call, const std::string &time, const std::string &band = "20M",
                       const std::string &mode = "CW")
{
    return "<CALL:" + std::to_string(call.size()) + ">" + call + "<BAND:" + std::to_string(band.size()) + ">" + band +
           "<MODE:" + std::to_string(mode.size()) + ">" + mode + "<QSO_DATE:8>20240301<TIME_ON:6>" + time +
           "<QSL_RCVD:1>Y<QSLRDATE:8>20240320<eor>\n";
}

TEST_F(QslCli, ARepeatedReportMergedTwiceChangesNothingTheSecondTime)
{
    // DL1ABC uploaded twice but logged once; F5XYZ uploaded twice and not logged:
    // added, it is logged twice, as the report has it.
    std::string records = lotwRecord("DL1ABC", "120000") + lotwRecord("F5XYZ", "140000") +
                          lotwRecord("DL1ABC", "120000") + lotwRecord("K1ABC", "130000", "40M", "SSB") +
                          lotwRecord("F5XYZ", "140000");
    std::string report =
        write("repeated.adi", "ARRL Logbook of the World Status Report\n"
                              "<APP_LoTW_LASTQSL:19>2024-03-20 10:00:00\n<APP_LoTW_NUMREC:1>5\n<eoh>\n" +
                                  records + "<APP_LoTW_EOF>\n");
    test::CommandRun first = run("lotw merge " + logFile + " " + report + " --add-unmatched");
    ASSERT_EQ(first.status, 0) << errors();
    EXPECT_NE(first.out.find("\"read\":5,\"matched\":3,\"newlyConfirmed\":2,\"alreadyConfirmed\":0,\"repeated\":1,"
                             "\"notConfirmed\":0,\"unreadable\":0,\"added\":2,\"unmatched\":[]"),
              std::string::npos)
        << first.out;

    for (int merge = 2; merge <= 3; ++merge) {
        std::string before = logBytes();
        test::CommandRun again = run("lotw merge " + logFile + " " + report + " --add-unmatched");
        ASSERT_EQ(again.status, 0) << errors();
        EXPECT_NE(again.out.find("\"read\":5,\"matched\":5,\"newlyConfirmed\":0,\"alreadyConfirmed\":4,"
                                 "\"repeated\":1,\"notConfirmed\":0,\"unreadable\":0,\"added\":0"),
                  std::string::npos)
            << "merge " << merge << ": " << again.out;
        EXPECT_EQ(logBytes(), before) << "merge " << merge << " changed nothing, so the log was not written";
    }

    // The same report cut off in the transfer, or one record short of its count: refused.
    std::string whole = text(report);
    std::string cut = write("cut.adi", whole.substr(0, whole.find("<CALL:5>K1ABC") + 30));
    std::string before = logBytes();
    test::CommandRun refused = run("lotw merge " + logFile + " " + cut);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        errors().find("cut.adi: the report was cut off inside a record, after 3 whole records; nothing was merged"),
        std::string::npos)
        << errors();
    std::string shortOne = whole;
    shortOne.erase(shortOne.find("<CALL:5>K1ABC"), lotwRecord("K1ABC", "130000", "40M", "SSB").size());
    EXPECT_EQ(run("lotw merge " + logFile + " " + write("short.adi", shortOne)).status, 1);
    EXPECT_NE(errors().find("it holds 4 of the 5 records it announces"), std::string::npos) << errors();
    EXPECT_EQ(logBytes(), before);
}

TEST_F(QslCli, LotwUploadMarksWhatTqslUploadedOrHasAlready)
{
    // K1ABC lies outside the callsign certificate's dates: tqsl signs DL1ABC alone.
    std::string tqsl = dir.file("tqsl");
    test::WriteTqslStandIn(tqsl, dir.path(),
                           {9,
                            {{"K1ABC", "QSO date is not within the date range specified on your Callsign Certificate"}},
                            {"Attempting to upload one QSO", "lotw-upload.adi: Log uploaded successfully with result:",
                             "", "File queued for processing"}});
    test::CommandRun some = run("lotw upload " + logFile + " --location Home --tqsl " + tqsl);
    EXPECT_EQ(some.status, 0) << errors();
    EXPECT_NE(some.out.find("\"uploaded\":1,\"status\":9,"), std::string::npos) << some.out;
    EXPECT_NE(some.out.find("1 of 2 QSOs marked as uploaded"), std::string::npos) << some.out;
    EXPECT_NE(some.out.find("Callsign Certificate on line "), std::string::npos) << "tqsl's own words: " << some.out;
    EXPECT_NE(some.out.find("\"offered\":2"), std::string::npos) << some.out;

    // The next upload offers K1ABC alone; now tqsl has it already (status 8): it is on LoTW.
    test::WriteTqslStandIn(tqsl, dir.path(),
                           {8, {{"K1ABC", "Already Uploaded QSO suppressed"}}, {"No records to upload"}});
    test::CommandRun duplicate = run("lotw upload " + logFile + " --location Home --tqsl " + tqsl);
    EXPECT_EQ(duplicate.status, 0) << errors();
    EXPECT_NE(duplicate.out.find("\"uploaded\":1,\"status\":8,"), std::string::npos) << duplicate.out;
    std::string offered = text(dir.file("uploaded.adi"));
    EXPECT_NE(offered.find("K1ABC"), std::string::npos);
    EXPECT_EQ(offered.find("DL1ABC"), std::string::npos) << offered;
    EXPECT_NE(run("lotw upload " + logFile + " --location Home --tqsl " + tqsl).out.find("nothing to upload"),
              std::string::npos);
}

} // namespace
} // namespace vellum
