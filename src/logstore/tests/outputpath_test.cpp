#include "logstore/outputpath.h"

#include "testsupport/logfilebuilder.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace vellum {
namespace {

namespace fs = std::filesystem;

/// A directory with the log L.VLL, its extended data L.VLX, its journal L.VLJ, another
/// log M.VLL and a previous report.csv.
class OutputGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::LogFileBuilder('H').writeTo(log);
        test::LogFileBuilder('H').writeTo(other);
        test::WriteFile(dir.file("L.VLX"), std::string_view("VLX1\x01\x00\x00\x00", 8));
        test::WriteFile(dir.file("L.VLJ"), std::string_view("VLJ1\x02\x00\x00\x00", 8));
        test::WriteFile(dir.file("report.csv"), "Callsign\r\n");
        fs::create_directory(dir.file("folder"));
        guard.ReadsLog(log, "the log the report is read from");
    }

    test::TempDir dir{"outputpath"};
    std::string log = dir.file("L.VLL");
    std::string other = dir.file("M.VLL");
    OutputGuard guard;
};

TEST_F(OutputGuardTest, KindsAreTakenFromTheFirstBytes)
{
    EXPECT_EQ(KindOfFile(log), FileKind::Log);
    EXPECT_EQ(KindOfFile(dir.file("L.VLX")), FileKind::ExtendedData);
    EXPECT_EQ(KindOfFile(dir.file("L.VLJ")), FileKind::Journal);
    EXPECT_EQ(KindOfFile(dir.file("report.csv")), FileKind::Other);
    EXPECT_EQ(KindOfFile(dir.file("folder")), FileKind::Folder);
    EXPECT_EQ(KindOfFile(dir.file("missing")), FileKind::Missing);
    EXPECT_EQ(KindOfFile(dir.file("report.csv/below")), FileKind::Missing);
    test::WriteFile(dir.file("short"), "\x08ZAPH");
    EXPECT_EQ(KindOfFile(dir.file("short")), FileKind::Other) << "a cut header is no log";
    // A log by any name: the backup log and a "~" generation are logs too.
    fs::copy_file(log, dir.file("L.~LL"));
    EXPECT_EQ(KindOfFile(dir.file("L.~LL")), FileKind::Log);
}

TEST_F(OutputGuardTest, TheInputIsRefusedHoweverItIsNamed)
{
    fs::create_symlink(log, dir.file("link.csv"));
    ASSERT_EQ(::link(log.c_str(), dir.file("hard.csv").c_str()), 0);
    const std::string relative = fs::relative(log, fs::current_path()).string();
    for (const std::string &name : {log, dir.file("./L.VLL"), dir.file("folder/../L.VLL"), dir.file("link.csv"),
                                    dir.file("hard.csv"), relative}) {
        SCOPED_TRACE(name);
        std::optional<OutputRefusal> refusal = guard.Check(name);
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->what.find("the output \"" + name + "\" is the log the report is read from"),
                  std::string::npos)
            << refusal->what;
        EXPECT_FALSE(refusal->replaceable);
        EXPECT_TRUE(guard.Check(name, OutputKind::ReplacedLog));
    }
    EXPECT_EQ(guard.Check(log)->Text(),
              "The output \"" + log + "\" is the log the report is read from; choose another file.");
}

TEST_F(OutputGuardTest, TheLogsCompanionsAndOtherLogsAreRefused)
{
    auto what = [&](const std::string &name, OutputKind kind = OutputKind::File) {
        std::optional<OutputRefusal> refusal = guard.Check(name, kind);
        return refusal ? refusal->what : std::string();
    };
    EXPECT_EQ(what(dir.file("L.VLX")),
              "the output \"" + dir.file("L.VLX") + "\" is the extended data of the log the report is read from");
    EXPECT_NE(what(dir.file("L.VLJ")).find("is the journal of the log the report is read from"), std::string::npos);
    // A companion that does not exist yet is the log's all the same.
    fs::remove(dir.file("L.VLX"));
    EXPECT_NE(what(dir.file("L.VLX")).find("extended data of the log"), std::string::npos);

    EXPECT_EQ(what(other), "the output \"" + other + "\" is an existing log file");
    EXPECT_FALSE(guard.Check(other)->replaceable) << "a report never replaces a log";
    EXPECT_TRUE(guard.Check(other, OutputKind::NewLog)->replaceable);
    EXPECT_FALSE(guard.Check(other, OutputKind::ReplacedLog)) << "--force replaces another log";
    EXPECT_FALSE(guard.Check(other, OutputKind::UpdatedLog));
    EXPECT_TRUE(guard.Check(log, OutputKind::UpdatedLog)) << "not even --force writes over the input";

    test::WriteFile(dir.file("N.VLX"), "VLX1....");
    EXPECT_EQ(what(dir.file("N.VLX")), "the output \"" + dir.file("N.VLX") + "\" holds the extended data of a log");
    EXPECT_TRUE(guard.Check(dir.file("N.VLX"), OutputKind::ReplacedLog));
    EXPECT_EQ(what(dir.file("folder")), "the output \"" + dir.file("folder") + "\" is a folder");
}

TEST_F(OutputGuardTest, ALogOutputsExtendedDataFileIsCheckedToo)
{
    // L.VLK keeps its extended data in L.VLX, which belongs to the input.
    std::optional<OutputRefusal> refusal = guard.Check(dir.file("L.VLK"), OutputKind::ReplacedLog);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->what, "the output \"" + dir.file("L.VLK") + "\" keeps its extended data in \"" +
                                 dir.file("L.VLX") +
                                 "\", which is the extended data of the log the report is read from");
    EXPECT_FALSE(guard.Check(dir.file("L.VLK"))) << "a report writes no extended data";

    // Extended data without its log: another log's, replaced only when asked.
    test::WriteFile(dir.file("N.VLX"), "VLX1....");
    EXPECT_TRUE(guard.Check(dir.file("N.VLL"), OutputKind::NewLog)->replaceable);
    EXPECT_FALSE(guard.Check(dir.file("N.VLL"), OutputKind::ReplacedLog));
    fs::copy_file(other, dir.file("N.VLL"));
    EXPECT_FALSE(guard.Check(dir.file("N.VLL"), OutputKind::ReplacedLog)) << "the log and its own extended data";
}

TEST_F(OutputGuardTest, OtherFilesAreReplacedAndNewNamesWritten)
{
    EXPECT_FALSE(guard.Check(dir.file("report.csv")));
    EXPECT_FALSE(guard.Check(dir.file("new.pdf")));
    EXPECT_FALSE(guard.Check(dir.file("new/below/report.csv")));
    EXPECT_FALSE(guard.Check(dir.file("new.VLL"), OutputKind::NewLog));

    // A file that is read is refused whatever it holds, even before it exists.
    OutputGuard plain;
    plain.Reads(dir.file("report.csv"), "the file the merge reads").Reads(dir.file("later.txt"), "the text");
    EXPECT_TRUE(plain.Check(dir.file("report.csv")));
    EXPECT_TRUE(plain.Check(dir.file("./later.txt")));
    EXPECT_FALSE(plain.Check(dir.file("later.txt2")));

    EXPECT_TRUE(CheckOutputBesideOpenLog(log, log));
    EXPECT_TRUE(CheckOutputBesideOpenLog(dir.file("L.VLX"), log));
    EXPECT_TRUE(CheckOutputBesideOpenLog(other, ""));
    EXPECT_FALSE(CheckOutputBesideOpenLog(dir.file("report.csv"), log));
}

} // namespace
} // namespace vellum
