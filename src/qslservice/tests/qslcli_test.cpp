// vellum-cli lotw merge and eqsl merge as a user runs them: the JSON summary, the
// log written only when something changed, and a clear failure for a file that
// is no report.

#include "logstore/daytime.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "testsupport/command.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"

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

} // namespace
} // namespace vellum
