// vellum-cli never writes over what it reads or over a log: every command that
// writes a file, pointed at the log as a user could point it, is refused with one
// line and leaves the log and its extended data byte for byte; --force replaces
// another log only where a log is made; a write that fails leaves the old file and
// nothing else. Call signs on the command line and CSV files are UTF-8.

#include "clirun.h"

#include "logstore/cp1252.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vellum::test;

/// Two QSOs with extended fields (frequency, name), so the log has its extended data file.
const char *const QsosAdif = "Made by hand <ADIF_VER:5>3.1.4 <EOH>\n"
                             "<CALL:6>DL1ABC <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <MODE:2>CW "
                             "<FREQ:6>14.025 <NAME:6>M\xC3\xBCller <COMMENT:14>73 \xC2\xB7 tnx QSO <EOR>\n"
                             "<CALL:6>JA1XYZ <QSO_DATE:8>20240102 <TIME_ON:4>1300 <BAND:3>40m <MODE:3>SSB "
                             "<FREQ:5>7.150 <NAME:5>Taro <EOR>\n";

std::set<std::string> namesIn(const std::string &dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

class CliSafetyTest : public ::testing::Test {
protected:
    /// A program directory and the log L.VLL with its extended data L.VLX (made once).
    static void SetUpTestSuite()
    {
        shared = new TempDir("cli-safety");
        ::chmod(shared->path().c_str(), 0755); // readable by the unprivileged runs
        std::string adif = shared->file("qsos.adi");
        WriteFile(adif, QsosAdif);
        CliRun made = runCli({"--dir", programDir(), "adif", "import", shared->file("L.VLL"), adif});
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_TRUE(fs::exists(shared->file("L.VLX"))) << "the log has extended data";
        // A report of the names, which the log keeps as extended data.
        std::ofstream(programDir() + "/SAVE/VELLUM.REP", std::ios::app)
            << "\r\n[Names]\r\nSORT=Date\r\nNOTEWIDTH=30\r\n"
               "Callsign=\r\nName=\r\n";
    }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    static std::string programDir() { return shared->file("prog"); }

    /// L.VLL, L.VLX and another log M.VLL with its M.VLX in a directory of the test's own.
    void SetUp() override
    {
        ::chmod(work.path().c_str(), 0755);
        for (const char *name : {"L.VLL", "L.VLX"})
            fs::copy_file(shared->file(name), work.file(name));
        fs::copy_file(shared->file("L.VLL"), work.file("M.VLL"));
        fs::copy_file(shared->file("L.VLX"), work.file("M.VLX"));
        for (const char *name : {"L.VLL", "L.VLX", "M.VLL", "M.VLX"})
            before[name] = ReadFile(work.file(name));
    }

    /// Replaces {L} (the log), {X} (its extended data), {M} (another log), {w} (the
    /// test's directory) and {dir} (the program directory) in each word.
    Words expand(const Words &words) const
    {
        Words out{"--dir", programDir()};
        for (std::string word : words) {
            for (const auto &[key, value] : std::map<std::string, std::string>{{"{L}", work.file("L.VLL")},
                                                                               {"{X}", work.file("L.VLX")},
                                                                               {"{M}", work.file("M.VLL")},
                                                                               {"{w}", work.path()},
                                                                               {"{dir}", programDir()}})
                for (std::size_t at; (at = word.find(key)) != std::string::npos;)
                    word.replace(at, key.size(), value);
            out.push_back(word);
        }
        return out;
    }

    /// The logs and their extended data are as they were, byte for byte.
    void expectLogsUnchanged() const
    {
        for (const auto &[name, bytes] : before)
            EXPECT_EQ(ReadFile(work.file(name)), bytes) << name << " changed";
    }

    static TempDir *shared;
    TempDir work{"cli-safety-work"};
    std::map<std::string, std::vector<std::uint8_t>> before;
};

TempDir *CliSafetyTest::shared = nullptr;

// --- refusals ----------------------------------------------------------------------------

struct Refusal {
    Words words;
    std::string message; ///< the start of the line after "vellum-cli: "
};

TEST_F(CliSafetyTest, EveryCommandThatWouldWriteOverTheLogRefusesItAndLeavesItByteForByte)
{
    const std::vector<Refusal> cases = {
        {{"report", "{L}", "LogBook", "--csv", "{L}"}, "report: the output \"{L}\" is the log the report is read from"},
        {{"report", "{L}", "LogBook", "--pdf", "{L}"}, "report: the output \"{L}\" is the log the report is read from"},
        {{"report", "{L}", "DXCC Listing", "--csv", "{X}"},
         "report: the output \"{X}\" is the extended data of the log the report is read from"},
        {{"report", "{L}", "LogBook", "--pdf", "{M}"}, "report: the output \"{M}\" is an existing log file"},
        {{"report", "{L}", "LogBook", "--csv", "{dir}/SAVE/VELLUM.CFG"},
         "report: the output \"{dir}/SAVE/VELLUM.CFG\" is the settings file every command reads"},
        {{"labels", "{L}", "--pdf", "{L}"}, "labels: the output \"{L}\" is the log the labels are printed from"},
        {{"chart", "{L}", "--award", "DXCC", "--png", "{L}"}, "chart: the output \"{L}\" is the log the chart"},
        {{"chart", "{L}", "--award", "DXCC", "--svg", "{X}"}, "chart: the output \"{X}\" is the extended data"},
        {{"adif", "export", "{L}", "{L}"}, "adif export: the output \"{L}\" is the log exported"},
        {{"adif", "export", "{L}", "{M}"}, "adif export: the output \"{M}\" is an existing log file"},
        {{"export", "{L}", "{L}", "--filter", "ADIF"}, "export: the output \"{L}\" is the log exported"},
        {{"adif", "import", "{L}", "{L}"}, "adif import: the output \"{L}\" is the file imported"},
        {{"log", "generate", "--qsos", "0", "{L}"}, "log generate: the output \"{L}\" is an existing log file"},
        {{"log", "convert", "{L}", "{L}", "--force"}, "log convert: the output \"{L}\" is the log converted"},
        {{"log", "convert", "{L}", "{M}"}, "log convert: the output \"{M}\" is an existing log file"},
        {{"log", "convert", "{L}", "{w}/L.VLK", "--force"},
         "log convert: the output \"{w}/L.VLK\" keeps its extended data in \"{X}\", which is the extended data of "
         "the log converted"},
        {{"map", "--png", "{L}"}, "map: the output \"{L}\" is an existing log file"},
        {{"config", "ini-export", "{L}"}, "config ini-export: the output \"{L}\" is an existing log file"},
        {{"config", "defaults", "{X}"}, "config defaults: the output \"{X}\" holds the extended data of a log"},
        {{"psk31", "encode", "CQ", "--wav", "{M}"}, "psk31 encode: the output \"{M}\" is an existing log file"},
        {{"cty", "merge", "{dir}/SAVE/VELLUM.CTY", "{dir}/SAVE/VELLUM.CTY", "{L}"},
         "cty merge: the output \"{L}\" is an existing log file"},
        {{"cty", "merge", "{w}/A.CTY", "{dir}/SAVE/VELLUM.CTY", "{w}/A.CTY"},
         "cty merge: the output \"{w}/A.CTY\" is the country file the merge starts from"},
        {{"cty", "build", "{w}/cty.dat", "{L}"}, "cty build: the output \"{L}\" is an existing log file"},
        {{"filters", "compile", VELLUM_SOURCE_DIR "/data/import-export-filters.txt", "{L}"},
         "filters compile: the output \"{L}\" is an existing log file"},
        {{"master", "convert", "{dir}/VELLUM.MAS", "{X}"},
         "master convert: the output \"{X}\" holds the extended data"},
    };
    const std::set<std::string> files = namesIn(work.path());
    for (const Refusal &c : cases) {
        Words words = expand(c.words);
        SCOPED_TRACE(c.message);
        CliRun run = runCli(words);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("vellum-cli: " + expand({c.message}).back(), 0), 0u) << run.err;
        EXPECT_NE(run.err.find("; choose another file"), std::string::npos) << run.err;
        expectLogsUnchanged();
        EXPECT_EQ(namesIn(work.path()), files) << "no backup, no temporary file, nothing new";
    }
}

TEST_F(CliSafetyTest, TheLogIsRecognisedHoweverTheOutputNamesIt)
{
    fs::create_symlink(work.file("L.VLL"), work.file("link.csv"));
    ASSERT_EQ(::link(work.file("L.VLL").c_str(), work.file("hard.csv").c_str()), 0);
    const std::string relative = fs::relative(work.file("L.VLL")).string();
    const std::set<std::string> files = namesIn(work.path());
    for (const std::string &output :
         {work.path() + "/./L.VLL", work.path() + "/../" + fs::path(work.path()).filename().string() + "/L.VLL",
          work.file("link.csv"), work.file("hard.csv"), relative}) {
        SCOPED_TRACE(output);
        CliRun run = runCli(expand({"report", "{L}", "LogBook", "--csv", output}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "vellum-cli: report: the output \"" + output + "\" is the log the report is read from (\"" +
                               work.file("L.VLL") + "\"); choose another file\n");
        expectLogsUnchanged();
        EXPECT_EQ(namesIn(work.path()), files);
    }
}

// --- what --force replaces -------------------------------------------------------------------

TEST_F(CliSafetyTest, ForceReplacesAnotherLogWhereALogIsMadeAndNothingElse)
{
    CliRun refused = runCli(expand({"log", "generate", "--qsos", "0", "{M}"}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("choose another file, or give --force to replace it"), std::string::npos) << refused.err;
    expectLogsUnchanged();

    // An empty log is written, never a log deleted.
    CliRun empty = runCli(expand({"log", "generate", "--qsos", "0", "{w}/N.VLL"}));
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(runCli(expand({"log", "info", "{w}/N.VLL"})).out.find("\"qsos\":0"), std::string::npos);

    CliRun forced = runCli(expand({"log", "generate", "--qsos", "3", "--force", "{M}"}));
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(runCli(expand({"log", "info", "{M}"})).out.find("\"qsos\":3"), std::string::npos);
    before.erase("M.VLL"); // replaced, as asked
    before.erase("M.VLX");
    expectLogsUnchanged();

    // A copy of the log, then not again over it unless asked.
    ASSERT_EQ(runCli(expand({"log", "convert", "{L}", "{w}/C.VLL"})).status, 0);
    EXPECT_TRUE(fs::exists(work.file("C.VLX"))) << "the copy has the extended data too";
    EXPECT_EQ(runCli(expand({"log", "convert", "{L}", "{w}/C.VLL"})).status, 1);
    EXPECT_EQ(runCli(expand({"log", "convert", "{L}", "{w}/C.VLL", "--force"})).status, 0);

    // A report replaces its previous file; --force is no option of it.
    WriteFile(work.file("report.csv"), "old");
    CliRun report = runCli(expand({"report", "{L}", "LogBook", "--csv", "{w}/report.csv"}));
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(readText(work.file("report.csv")).find("DL1ABC"), std::string::npos);
    EXPECT_EQ(runCli(expand({"report", "{L}", "LogBook", "--csv", "{M}", "--force"})).status, 1);
    expectLogsUnchanged();
}

// --- whole or not at all ---------------------------------------------------------------------

TEST_F(CliSafetyTest, AWriteThatFailsLeavesTheOldFileAndNoPartOfTheNew)
{
    const std::vector<std::pair<Words, std::string>> cases = {
        {{"report", "{L}", "LogBook", "--csv", "{w}/out/r.csv"}, "r.csv"},
        {{"report", "{L}", "LogBook", "--pdf", "{w}/out/r.pdf"}, "r.pdf"},
        {{"labels", "{L}", "--pdf", "{w}/out/l.pdf"}, "l.pdf"},
        {{"chart", "{L}", "--award", "DXCC", "--png", "{w}/out/c.png"}, "c.png"},
        {{"map", "--png", "{w}/out/m.png", "--size", "400x300"}, "m.png"},
        {{"map", "--pdf", "{w}/out/m.pdf"}, "m.pdf"},
        {{"adif", "export", "{L}", "{w}/out/x.adi"}, "x.adi"},
        {{"psk31", "encode", "CQ CQ CQ", "--wav", "{w}/out/p.wav"}, "p.wav"},
        {{"log", "generate", "--qsos", "500", "{w}/out/g.vll"}, "g.vll"},
        {{"config", "ini-export", "{w}/out/s.ini"}, "s.ini"},
    };
    fs::create_directory(work.file("out"));
    for (const auto &[words, name] : cases) {
        SCOPED_TRACE(name);
        WriteFile(work.file("out/" + name), "the old file");
        // Every write past 100 bytes fails, as on a full disk.
        CliRun full = runCli(expand(words), {}, CliLimits{100, false});
        EXPECT_NE(full.status, 0) << full.out;
        EXPECT_FALSE(full.err.empty()) << "the failure is told (its message is cut by the limit too)";
        EXPECT_EQ(readText(work.file("out/" + name)), "the old file");
        EXPECT_EQ(namesIn(work.file("out")), std::set<std::string>{name}) << "no temporary file is left";
        fs::remove(work.file("out/" + name));

        // A folder nobody may write in.
        ::chmod(work.file("out").c_str(), 0555);
        CliRun locked = runCli(expand(words), {}, CliLimits{-1, true});
        ::chmod(work.file("out").c_str(), 0755);
        EXPECT_NE(locked.status, 0) << locked.out;
        EXPECT_NE(locked.err.find(work.file("out/" + name)), std::string::npos)
            << "the message names the file: " << locked.err;
        EXPECT_TRUE(namesIn(work.file("out")).empty());

        CliRun written = runCli(expand(words));
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(namesIn(work.file("out")), std::set<std::string>{name});
        fs::remove(work.file("out/" + name));
    }
    expectLogsUnchanged();
}

// --- UTF-8 -------------------------------------------------------------------------------------

TEST_F(CliSafetyTest, CallsOnTheCommandLineAreUtf8)
{
    const std::string call = "D\xC3\x96"
                             "1ABC"; // DÖ1ABC
    const std::string inJson = "\"call\":\"" + call + "\"";
    for (const Words &words : std::vector<Words>{{"resolve", call, "2024-01-01"},
                                                 {"manager", call, "2024-01-01"},
                                                 {"need", "{L}", call, "20m", "CW", "2024-01-01"}}) {
        SCOPED_TRACE(words.front());
        CliRun run = runCli(expand(words));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(inJson), std::string::npos) << run.out;
        EXPECT_TRUE(vellum::IsWellFormedUtf8(run.out));
    }
    CliRun lines = runCli(expand({"resolve", "-"}), call + " 2024-01-01\n");
    EXPECT_NE(lines.out.find(inJson), std::string::npos) << lines.out;
    CliRun wrong = runCli(expand({"resolve", "-"}), call + " 2024-13-01\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.out.find(inJson), std::string::npos) << "the line as it was read: " << wrong.out;
}

TEST_F(CliSafetyTest, CsvFilesAreUtf8)
{
    CliRun logbook = runCli(expand({"report", "{L}", "LogBook", "--csv", "{w}/logbook.csv"}));
    ASSERT_EQ(logbook.status, 0) << logbook.err;
    const std::string notes = readText(work.file("logbook.csv"));
    EXPECT_TRUE(vellum::IsWellFormedUtf8(notes)) << notes;
    EXPECT_NE(notes.find("73 \xC2\xB7 tnx QSO"), std::string::npos) << "the middle dot as UTF-8: " << notes;
    EXPECT_EQ(notes.rfind("\xEF\xBB\xBF", 0), std::string::npos) << "no byte order mark";

    CliRun names = runCli(expand({"report", "{L}", "Names", "--csv", "{w}/names.csv"}));
    ASSERT_EQ(names.status, 0) << names.err;
    EXPECT_NE(readText(work.file("names.csv")).find("DL1ABC,M\xC3\xBCller\r\n"), std::string::npos)
        << readText(work.file("names.csv"));

    CliRun listing = runCli(expand({"report", "{L}", "DXCC Listing", "--csv", "{w}/listing.csv"}));
    ASSERT_EQ(listing.status, 0) << listing.err;
    const std::string dxcc = readText(work.file("listing.csv"));
    EXPECT_TRUE(vellum::IsWellFormedUtf8(dxcc));
    EXPECT_NE(dxcc.find("\xC2\xB7"), std::string::npos) << "the listing marks what is not worked with a middle dot";
}

} // namespace
