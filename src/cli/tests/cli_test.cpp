// vellum-cli as a scripting user runs it: every command on a program directory
// that does not exist yet, --help and -h everywhere, hostile values for every
// numeric option, options nobody defined, text in UTF-8 both ways, and the spot
// list printed as the list keeps it.

#include "clirun.h"

#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vellum::test::CliRun;
using vellum::test::lineCount;
using vellum::test::readText;
using vellum::test::runCli;
using vellum::test::Words;
using vellum::test::operator+;

/// Replaces "{dir}", "{log}" and "{tmp}" in each word.
Words expand(const Words &words, const std::string &dir, const std::string &log, const std::string &tmp)
{
    Words out;
    for (std::string word : words) {
        for (const auto &[key, value] : {std::pair{"{dir}", dir}, {"{log}", log}, {"{tmp}", tmp}})
            for (std::size_t at; (at = word.find(key)) != std::string::npos;)
                word.replace(at, std::string(key).size(), value);
        out.push_back(word);
    }
    return out;
}

class CliTest : public ::testing::Test {
protected:
    /// A log of generated QSOs that the commands read (made once, in a program directory of its own).
    static void SetUpTestSuite()
    {
        shared = new vellum::test::TempDir("cli-shared");
        CliRun made = runCli({"--dir", shared->file("prog"), "log", "generate", "--qsos", "40", "--seed", "3",
                           shared->file("L.VLL")});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    static std::string sharedLog() { return shared->file("L.VLL"); }

    /// The words of a command run in a program directory that does not exist yet.
    Words inNewDir(const Words &words) const
    {
        return Words{"--dir", newDir} + expand(words, newDir, sharedLog(), temp.path());
    }

    static vellum::test::TempDir *shared;
    vellum::test::TempDir temp{"cli"};
    std::string newDir = temp.file("new/program");
};

vellum::test::TempDir *CliTest::shared = nullptr;

// --- a new program directory ----------------------------------------------------

struct NewDirCase {
    Words words;
    int status;
    std::string inOutput; ///< a text stdout holds (empty: nothing checked)
};

TEST_F(CliTest, EveryCommandMakesANewDirectoryAsTheProgramsFirstStartDoes)
{
    const std::vector<NewDirCase> cases = {
        {{"calendar", "add", "2026-05-01", "2026-05-03", "Field Day"}, 0, "\"Field Day\""},
        {{"calendar", "list"}, 0, "[]"},
        {{"report", "list"}, 0, "\"LogBook\""},
        {{"report", "{log}", "LogBook", "--text"}, 0, "Callsign"},
        {{"filters"}, 0, "\"ADIF\""},
        {{"filters", "compile", VELLUM_SOURCE_DIR "/data/import-export-filters.txt", "{tmp}/f.iep"}, 0, "\"filters\":"},
        {{"config", "show"}, 0, "\"Personal_Callsign\""},
        {{"config", "set", "Personal_Callsign=DL1NEW"}, 0, "\"written\""},
        {{"config", "ini-export", "{tmp}/setup.ini"}, 0, "setup.ini"},
        {{"config", "defaults", "{tmp}/defaults.cfg"}, 0, "defaults.cfg\"}"},
        {{"config", "ini-merge", "{tmp}/missing.ini"}, 1, ""},
        {{"cty", "info", "{dir}/SAVE/VELLUM.CTY"}, 0, "\"countries\""},
        {{"cty", "check", "{dir}/SAVE/VELLUM.CTY"}, 0, "\"problems\""},
        {{"cty", "merge", "{dir}/SAVE/VELLUM.CTY", "{dir}/SAVE/VELLUM.CTY", "{tmp}/m.cty"}, 0, "\"iota\""},
        {{"resolve", "DL1ABC", "2024-01-01"}, 0, "\"cq_zone\":14"},
        {{"manager", "DL1ABC"}, 0, "\"route\""},
        {{"master", "search", "{dir}/VELLUM.MAS", "DL1"}, 0, "\"calls\""},
        {{"geo", "locator", "52.5", "13.4"}, 0, "JO62"},
        {{"map", "at", "52.5,13.4"}, 0, "\"position\""},
        {{"log", "info", "{log}"}, 0, "\"qsos\":40"},
        {{"log", "dump", "{log}"}, 0, "\"Call\""},
        {{"log", "convert", "{log}", "{tmp}/C.VLL"}, 0, "\"qsos\":40"},
        {{"log", "generate", "--qsos", "3", "{tmp}/G.VLL"}, 0, "\"qsos\":3"},
        {{"awards", "{log}", "--award", "DXCC"}, 0, "\"DXCC\""},
        {{"awards", "confirmations"}, 0, "\"confirmedBy\""},
        {{"need", "{log}", "JA1XYZ", "20m", "CW"}, 0, "\"class\""},
        {{"chart", "{log}", "--award", "DXCC", "--svg", "{tmp}/c.svg"}, 0, "\"months\""},
        {{"labels", "{log}", "--pdf", "{tmp}/l.pdf"}, 0, "\"labels\""},
        {{"spots", "{log}", "-"}, 0, ""},
        {{"adif", "export", "{log}", "{tmp}/x.adi"}, 0, "\"qsos\":40"},
        {{"export", "{log}", "{tmp}/y.adi", "--filter", "ADIF"}, 0, "\"qsos\":40"},
        {{"adif", "import", "{tmp}/N.VLL", "{tmp}/missing.adi"}, 1, ""},
        {{"awd", "check", "{tmp}/missing.awd"}, 1, ""},
        {{"cw", "timeline", "E"}, 0, "\"down\": true"},
        {{"cw", "expand", "CQ %~"}, 0, "\"text\""},
        {{"psk31", "encode", "CQ", "--wav", "{tmp}/p.wav"}, 0, "\"samples\""},
        {{"psk31", "decode", "{tmp}/missing.wav"}, 1, ""},
        {{"radio", "check", "{dir}/RADIOS/Rig Daemon.rig"}, 0, "\"valid\": true"},
        {{"rotator", "halt"}, 1, ""},
        {{"callbook", "DL1ABC"}, 1, ""},
        {{"cluster", "127.0.0.1", "1", "--seconds", "1"}, 1, ""},
        {{"http", "http://127.0.0.1:1/spots"}, 1, ""},
        {{"listen", "--log", "{tmp}/W.VLL", "--port", "47913", "--seconds", "1"}, 1, ""},
        {{"lotw", "merge", "{log}", "{tmp}/missing.adi"}, 1, ""},
        {{"lotw", "upload", "{log}"}, 1, ""},
        {{"eqsl", "download", "{log}", "--url", "http://127.0.0.1:1/"}, 1, ""},
    };
    for (const NewDirCase &c : cases) {
        fs::remove_all(temp.path());
        fs::create_directories(temp.path());
        Words words = inNewDir(c.words);
        SCOPED_TRACE(c.words.front() + " " + (c.words.size() > 1 ? c.words[1] : ""));
        CliRun run = runCli(words);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.inOutput), std::string::npos) << run.out;
        if (!run.out.empty() && std::find(c.words.begin(), c.words.end(), "--text") == c.words.end()) {
            // JSON (or JSON lines); --text asks for a text table
            EXPECT_TRUE(run.out.front() == '{' || run.out.front() == '[') << run.out;
            EXPECT_TRUE(run.out.ends_with("}\n") || run.out.ends_with("]\n")) << run.out;
        }
        if (c.status != 0) {
            EXPECT_EQ(lineCount(run.err), 1u) << "one line says what failed: " << run.err;
            // One form: "vellum-cli: COMMAND: MESSAGE", the subcommand named where there is one.
            const std::string command = c.words.size() > 1 && std::regex_match(c.words[1], std::regex("[a-z][a-z-]*"))
                                            ? c.words[0] + " " + c.words[1]
                                            : c.words[0];
            EXPECT_EQ(run.err.rfind("vellum-cli: " + command + ": ", 0), 0u) << run.err;
            EXPECT_EQ(run.err.find("error:"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(": " + c.words[0] + ": ", 11), std::string::npos) << "named once: " << run.err;
        }
        EXPECT_EQ(run.err.find("??noname"), std::string::npos);
        // Filled as the first start fills it, whether the command worked or not.
        for (const char *file : {"SAVE/VELLUM.CTY", "SAVE/VELLUM.REP", "SAVE/VELLUM.IEP", "SAVE/VELLUM.LAB",
                                 "RADIOS/Rig Daemon.rig", "VELLUM.MAS"})
            EXPECT_TRUE(fs::exists(newDir + "/" + file)) << file;
        for (const char *sub : {"IMPORT", "EXTDATA", "sounds", "maps"})
            EXPECT_TRUE(fs::is_directory(newDir + "/" + sub)) << sub;
    }
}

// --- answers ------------------------------------------------------------------------

TEST_F(CliTest, CommandsThatWriteOrReadFilesAnswerWithOneJsonObject)
{
    struct Answer {
        Words words;
        std::vector<std::string> facts;
    };
    const std::vector<Answer> answers = {
        {{"log", "generate", "--qsos", "12", "--seed", "4", "{tmp}/G.VLL"},
         {"{\"output\":\"{tmp}/G.VLL\"", "\"seed\":4", "\"qsos\":12"}},
        {{"log", "convert", "{tmp}/G.VLL", "{tmp}/C.VLL"},
         {"{\"input\":\"{tmp}/G.VLL\",\"output\":\"{tmp}/C.VLL\"", "\"qsos\":12", "\"notes\":", "\"swl\":0"}},
        {{"adif", "export", "{tmp}/G.VLL", "{tmp}/g.adi"}, {"\"qsos\":12"}},
        {{"adif", "import", "{tmp}/N.VLL", "{tmp}/g.adi"},
         {"{\"log\":\"{tmp}/N.VLL\",\"file\":\"{tmp}/g.adi\"", "\"outcome\":\"finished\"", "\"read\":12",
          "\"duplicates\":0", "\"qsos\":12", "\"summary\":\"Import Finished\\n"}},
        {{"adif", "import", "{tmp}/N.VLL", "{tmp}/g.adi", "--dupes", "ignore"}, {"\"duplicates\":12", "\"qsos\":12"}},
        {{"psk31", "encode", "TEST DE QQ0ABC", "--wav", "{tmp}/t.wav"}, {"\"samples\":"}},
        {{"psk31", "decode", "{tmp}/t.wav", "--freq", "1000"},
         {"{\"wav\":\"{tmp}/t.wav\"", "\"freq_hz\":1000", "\"mode\":\"BPSK\"", "TEST DE QQ0ABC"}},
        {{"filters", "compile", VELLUM_SOURCE_DIR "/data/import-export-filters.txt", "{tmp}/f.iep"},
         {"{\"file\":\"{tmp}/f.iep\",\"filters\":"}},
    };
    for (const Answer &answer : answers) {
        SCOPED_TRACE(answer.words.front() + " " + answer.words[1]);
        CliRun run = runCli(inNewDir(answer.words));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lineCount(run.out), 1u) << run.out;
        EXPECT_EQ(run.out.front(), '{') << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - 2), "}\n") << run.out;
        for (const std::string &fact : expand(answer.facts, newDir, sharedLog(), temp.path()))
            EXPECT_NE(run.out.find(fact), std::string::npos) << fact << " in " << run.out;
    }
}

TEST_F(CliTest, Psk31DecodeSaysWhyAFileGivesNoSound)
{
    fs::create_directories(temp.file("folder.wav"));
    std::ofstream(temp.file("empty.wav")).flush();
    std::ofstream(temp.file("text.wav")) << "RIFX, no sound here";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {temp.file("folder.wav"), "is a folder, not a WAV file"},
        {temp.path(), "is a folder, not a WAV file"},
        {temp.file("missing.wav"), "no such file"},
        {temp.file("empty.wav"), "not a WAV file (it is empty)"},
        {temp.file("text.wav"), "not a WAV file (no RIFF WAVE header)"},
    };
    for (const auto &[file, why] : cases) {
        CliRun run = runCli(inNewDir({"psk31", "decode", file}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vellum-cli: psk31 decode: " + file + ": " + why + "\n");
    }
}

// --- callsigns ------------------------------------------------------------------------

TEST_F(CliTest, CommandsThatTakeACallRefuseWhatIsNoCall)
{
    const std::vector<std::pair<std::string, std::string>> noCalls = {
        {"", "it is empty"},
        {"!!!", "a call holds letters, digits and \"/\" only"},
        {"DL1 ABC", "a call holds letters, digits and \"/\" only"},
        {"DL/", "a \"/\" stands between parts of the call"},
        {"DL//1A", "a \"/\" stands between parts of the call"},
        {"1234", "a call holds at least one letter"},
    };
    for (const auto &[call, why] : noCalls)
        for (const Words &words : std::vector<Words>{
                 {"resolve", call, "2024-01-01"}, {"need", "{log}", call, "20m", "SSB"}, {"manager", call}}) {
            SCOPED_TRACE(words.front() + " '" + call + "'");
            CliRun run = runCli(inNewDir(words));
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "vellum-cli: " + words.front() + ": '" + call + "' is no callsign: " + why + "\n");
        }
    // Calls of every shape a station uses pass, letters beyond ASCII too, and a prefix alone.
    for (const std::string call : {"DL1ABC", "dl1abc", "DL", "F", "MM/W6PNG", "W6PNG/MM", "3B8CF",
                                   "D\xC3\x96"
                                   "1ABC"}) {
        CliRun run = runCli(inNewDir({"resolve", call, "2024-01-01"}));
        EXPECT_EQ(run.status, 0) << call << ": " << run.err;
    }
    // Lines of standard input: each line that holds no call says so, the others are resolved.
    CliRun lines = runCli(inNewDir({"resolve", "-"}), "DL1ABC\n!!!\nK1ABC 2024-01-01\n");
    EXPECT_EQ(lines.status, 1);
    ASSERT_EQ(lineCount(lines.out), 3u) << lines.out;
    EXPECT_NE(lines.out.find("{\"call\":\"!!!\",\"error\":\"a call holds letters, digits and \\\"/\\\" only\"}"),
              std::string::npos)
        << lines.out;
    EXPECT_NE(lines.out.find("\"name\":\"United States of America\""), std::string::npos) << lines.out;
}

// --- country files ---------------------------------------------------------------------

TEST_F(CliTest, CtyBuildRefusesAFileThatListsNoCountriesAndWritesNothing)
{
    fs::create_directories(temp.path());
    std::ofstream(temp.file("empty.dat")).flush();
    std::ofstream(temp.file("blank.dat")) << "\n  \r\n\t\n";
    std::ofstream(temp.file("log.adi")) << "<CALL:6>DL1ABC<EOR>\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty.dat", ": no countries in it ("},
        {"blank.dat", ": no countries in it ("},
        {"log.adi", ": not a cty.dat file (cty.dat line 1: "},
    };
    for (const auto &[name, why] : cases) {
        SCOPED_TRACE(name);
        CliRun run =
            runCli(inNewDir({"cty", "build", "{tmp}/" + name, "{tmp}/OUT.CTY", "--data", VELLUM_SOURCE_DIR "/data"}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("vellum-cli: cty build: " + temp.file(name) + why, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("nothing is written"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(temp.file("OUT.CTY")));
    }
    // Two countries make a country file of two countries (and the "none" country 0).
    std::ofstream(temp.file("two.dat")) << "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
                                           "    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR;\n"
                                           "Austria:                  15:  28:  EU:   47.33:   -13.33:    -1.0:  OE:\n"
                                           "    OE;\n";
    CliRun built =
        runCli(inNewDir({"cty", "build", "{tmp}/two.dat", "{tmp}/OUT.CTY", "--data", VELLUM_SOURCE_DIR "/data"}));
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.out.find("\"countries\":"), std::string::npos) << built.out;
    EXPECT_TRUE(fs::exists(temp.file("OUT.CTY")));
}

TEST_F(CliTest, FiltersCompileSaysEachFaultyLineAsAFailureAndWritesNothing)
{
    fs::create_directories(temp.path());
    std::ofstream(temp.file("bad.txt")) << "garbage line\nmore\n";
    CliRun run = runCli(inNewDir({"filters", "compile", "{tmp}/bad.txt", "{tmp}/bad.iep"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vellum-cli: filters compile: " + temp.file("bad.txt") +
                           " line 1: no [ID] before it, or no key=value\n"
                           "vellum-cli: filters compile: " +
                           temp.file("bad.txt") + " line 2: no [ID] before it, or no key=value\n");
    EXPECT_FALSE(fs::exists(temp.file("bad.iep")));
}

// --- pictures and PDF files ---------------------------------------------------------

TEST_F(CliTest, PdfAndPictureCommandsSayNothingOnStandardErrorWhenTheyWork)
{
    // A desktop session has a runtime directory; without one Qt would say so.
    const std::string runtime = temp.file("runtime");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0), 0);
    const std::vector<Words> commands = {
        {"report", "{log}", "LogBook", "--pdf", "{tmp}/r.pdf"},
        {"report", "{log}", "DXCC Listing", "--pdf", "{tmp}/d.pdf"},
        {"labels", "{log}", "--pdf", "{tmp}/l.pdf"},
        {"chart", "{log}", "--award", "DXCC", "--png", "{tmp}/c.png"},
        {"map", "--size", "400x200", "--png", "{tmp}/m.png"},
        {"map", "--pdf", "{tmp}/m.pdf"},
    };
    for (const Words &words : commands) {
        SCOPED_TRACE(words.front() + " " + words.back());
        CliRun run = runCli(inNewDir(words));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << "no Qt warnings from an application ended too late";
        EXPECT_GT(fs::file_size(expand({words.back()}, newDir, sharedLog(), temp.path()).front()), 0u);
    }
}

// --- help -----------------------------------------------------------------------------

TEST_F(CliTest, EveryCommandAnswersHelpOnStandardOutputAndTouchesNothing)
{
    CliRun top = runCli({"--help"});
    ASSERT_EQ(top.status, 0);
    EXPECT_TRUE(top.err.empty());
    EXPECT_EQ(runCli({"-h"}).out, top.out);
    EXPECT_NE(top.out.find("psk31 encode"), std::string::npos);
    EXPECT_NE(top.out.find("psk31 decode"), std::string::npos);
    CliRun none = runCli({});
    EXPECT_EQ(none.status, 1) << "no command is a mistake";
    EXPECT_TRUE(none.out.empty());

    // Every command the overview names, and the subcommands registered on their own.
    std::vector<Words> commands;
    std::istringstream lines(top.out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        commands.push_back({first});
    }
    ASSERT_GT(commands.size(), 30u);
    for (Words sub : std::vector<Words>{{"awards", "confirmations"}, {"config", "set"}, {"config", "ini-export"},
                                        {"config", "ini-merge"}, {"cty", "check"}, {"cty", "merge"},
                                        {"report", "list"}, {"lotw", "merge"}, {"lotw", "download"},
                                        {"lotw", "upload"}, {"eqsl", "merge"}, {"eqsl", "download"},
                                        {"psk31", "encode"}, {"psk31", "decode"}, {"log", "dump"}, {"cw", "timeline"}})
        commands.push_back(sub);

    for (const Words &command : commands)
        for (const Words &around : std::vector<Words>{{"--help"}, {"-h"}, {"{tmp}/FILE", "--help", "{tmp}/OUT"}}) {
                Words words = inNewDir(command + around);
                SCOPED_TRACE(command.front() + " " + (command.size() > 1 ? command[1] : "") + " " + around.front());
                CliRun run = runCli(words);
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_EQ(run.out.rfind("usage: vellum-cli", 0), 0u) << run.out;
                EXPECT_NE(run.out.find(command.front()), std::string::npos);
                EXPECT_TRUE(run.err.empty()) << run.err;
                EXPECT_FALSE(fs::exists(temp.file("OUT"))) << "--help is no file name";
                EXPECT_FALSE(fs::exists(newDir)) << "help changes nothing";
            }
}

// --- numbers ----------------------------------------------------------------------------

struct NumberCase {
    Words words;         ///< "{}" stands for the value
    std::string option;  ///< what the message names
    std::string outside; ///< a number out of the option's range
};

TEST_F(CliTest, EveryNumericOptionRefusesWhatIsNoNumberInItsRange)
{
    const std::vector<NumberCase> cases = {
        {{"cw", "timeline", "E", "--wpm", "{}"}, "--wpm", "61"},
        {{"cw", "timeline", "E", "--char-wpm", "{}"}, "--char-wpm", "0"},
        {{"cw", "timeline", "E", "--weight", "{}"}, "--weight", "1001"},
        {{"cw", "expand", "X", "--nr", "{}"}, "--nr", "1000000"},
        {{"psk31", "encode", "X", "--wav", "{tmp}/p.wav", "--freq", "{}"}, "--freq", "50"},
        {{"psk31", "encode", "X", "--wav", "{tmp}/p.wav", "--rate", "{}"}, "--rate", "96000"},
        {{"psk31", "decode", "{tmp}/p.wav", "--freq", "{}"}, "--freq", "1e9"},
        {{"geo", "locator", "{}", "13"}, "latitude", "91"},
        {{"geo", "locator", "52", "{}"}, "longitude", "-181"},
        {{"geo", "sun", "{}", "13", "2024-06-21"}, "latitude", "-90.5"},
        {{"geo", "path", "{},0", "1,1"}, "latitude", "100"},
        {{"log", "generate", "--qsos", "{}", "{tmp}/g.vll"}, "--qsos", "-1"},
        {{"log", "generate", "--seed", "{}", "{tmp}/g.vll"}, "--seed", "-5"},
        {{"map", "--png", "{tmp}/m.png", "--zoom", "{}"}, "--zoom", "0.1"},
        {{"map", "--png", "{tmp}/m.png", "--projection", "{}"}, "--projection", "8"},
        {{"map", "--png", "{tmp}/m.png", "--size", "{}x100"}, "--size", "100000"},
        {{"map", "--png", "{tmp}/m.png", "--center", "0,{}"}, "longitude", "180.5"},
        {{"map", "at", "{},0"}, "latitude", "90.01"},
        {{"radio", "set", "--rigctld", "127.0.0.1:1", "--freq", "{}"}, "--freq", "-1"},
        {{"radio", "poll", "--rigctld", "127.0.0.1:1", "--baud", "{}"}, "--baud", "65536"},
        {{"radio", "poll", "--rigctld", "127.0.0.1:1", "--id", "{}"}, "--id", "256"},
        {{"radio", "poll", "--rigctld", "127.0.0.1:1", "--tries", "{}"}, "--tries", "21"},
        {{"rotator", "turn", "{}", "--band", "20m"}, "azimuth", "721"},
        {{"cluster", "127.0.0.1", "{}"}, "port", "65536"},
        {{"cluster", "127.0.0.1", "7300", "--seconds", "{}"}, "--seconds", "0"},
        {{"listen", "--log", "{tmp}/W.VLL", "--port", "{}"}, "--port", "0"},
        {{"listen", "--log", "{tmp}/W.VLL", "--seconds", "{}"}, "--seconds", "86401"},
        {{"callbook", "DL1ABC", "--timeout", "{}"}, "--timeout", "301"},
    };
    for (const NumberCase &c : cases)
        for (const std::string value : {"abc", "nan", "inf", "-inf", "1e400", "", "12abc", c.outside.c_str()}) {
            Words words;
            for (std::string word : c.words) {
                if (auto at = word.find("{}"); at != std::string::npos)
                    word.replace(at, 2, value);
                words.push_back(word);
            }
            SCOPED_TRACE(c.words.front() + " " + c.option + " '" + value + "'");
            CliRun run = runCli(inNewDir(words));
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_TRUE(run.out.empty()) << run.out;
            EXPECT_EQ(lineCount(run.err), 1u) << run.err;
            EXPECT_NE(run.err.find(c.option), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("sto"), std::string::npos) << run.err;
        }
}

// --- options ---------------------------------------------------------------------------

TEST_F(CliTest, AnOptionNoCommandDefinedIsAnErrorBeforeAnythingHappens)
{
    const std::vector<std::pair<Words, std::string>> cases = {
        {{"cw", "timeline", "E", "--wmp", "5"}, "--wmp"},
        {{"geo", "path", "0,0", "1,1", "--bogus"}, "--bogus"},
        {{"cw", "expand", "E", "--wpm", "5"}, "--wpm"}, // timeline's option, not expand's
        {{"config", "set", "Personal_Callsign=X", "--force"}, "--force"},
        {{"calendar", "add", "2026-01-01", "2026-01-02", "X", "--note", "Y"}, "--note"},
        {{"report", "list", "--all"}, "--all"},
        {{"log", "generate", "--qsos", "5", "--sed", "1", "{tmp}/g.vll"}, "--sed"},
    };
    for (const auto &[words, option] : cases) {
        SCOPED_TRACE(option);
        CliRun run = runCli(inNewDir(words));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find("unknown option '" + option + "'"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(newDir)) << "refused before the directory is made";
        EXPECT_FALSE(fs::exists(temp.file("g.vll")));
    }
    // The macro fields are options of the timeline too: its key line is of the call.
    CliRun withCall = runCli(inNewDir({"cw", "timeline", "%@", "--call", "E"}));
    EXPECT_EQ(withCall.status, 0) << withCall.err;
    EXPECT_EQ(withCall.out, runCli(inNewDir({"cw", "timeline", "E"})).out);
    // Values that look like options are values all the same.
    CliRun note = runCli(inNewDir({"calendar", "add", "2026-01-01", "2026-01-02", "--wpm"}));
    EXPECT_EQ(note.status, 1) << "--wpm is an option nobody defined here";
    CliRun value = runCli(inNewDir({"cw", "expand", "%@", "--call", "--wpm"}));
    EXPECT_EQ(value.status, 0) << value.err;
    EXPECT_NE(value.out.find("--WPM"), std::string::npos) << value.out;
}

// --- text -------------------------------------------------------------------------------

std::vector<long long> keyDownLengths(const std::string &timeline)
{
    std::vector<long long> lengths;
    std::regex down(R"("down": true, "ms": (\d+))");
    for (auto it = std::sregex_iterator(timeline.begin(), timeline.end(), down); it != std::sregex_iterator(); ++it)
        lengths.push_back(std::stoll((*it)[1]));
    return lengths;
}

TEST_F(CliTest, CommandLineTextIsUtf8AndTheRecordsHoldTheProgramsCharacters)
{
    CliRun added = runCli(inNewDir({"calendar", "add", "2026-01-01", "2026-01-02", "Köln"}));
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.out.find("\"note\":\"Köln\""), std::string::npos) << added.out;
    EXPECT_NE(readText(newDir + "/SAVE/VELLUM.CAL").find("K\xF6ln"), std::string::npos) << "one cp1252 byte";
    EXPECT_NE(runCli(inNewDir({"calendar", "list"})).out.find("Köln"), std::string::npos);

    CliRun set = runCli(inNewDir({"config", "set", "Personal_Addr1=Köln"}));
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_NE(readText(newDir + "/SAVE/VELLUM.CFG").find("\x04K\xF6ln"), std::string::npos);
    EXPECT_NE(runCli(inNewDir({"config", "show"})).out.find("\"Personal_Addr1\": \"Köln\""), std::string::npos);

    // A character the program's character set lacks is said, and kept as "?".
    CliRun polish = runCli(inNewDir({"calendar", "add", "2026-01-01", "2026-01-02", "Łódź"}));
    EXPECT_EQ(polish.status, 0);
    EXPECT_NE(polish.out.find("\"?ód?\""), std::string::npos) << polish.out;
    EXPECT_NE(polish.err.find("warning"), std::string::npos);

    // The keyer sends Ä as its own sign (.-.-), not as "?"; a carriage return keys nothing.
    CliRun umlaut = runCli(inNewDir({"cw", "timeline", "Ä", "--wpm", "20"}));
    std::vector<long long> elements = keyDownLengths(umlaut.out);
    ASSERT_EQ(elements.size(), 4u) << umlaut.out;
    EXPECT_LT(elements[0], elements[1]);
    EXPECT_EQ(elements[0], elements[2]);
    EXPECT_EQ(elements[1], elements[3]);
    EXPECT_EQ(runCli(inNewDir({"cw", "timeline", "E%MT"})).out, runCli(inNewDir({"cw", "timeline", "ET"})).out);

    // File names stay as they are: the file is found and named right in the answer.
    CliRun wav = runCli(inNewDir({"psk31", "encode", "CQ CQ", "--wav", temp.file("Köln.wav")}));
    ASSERT_EQ(wav.status, 0) << wav.err;
    EXPECT_TRUE(fs::exists(temp.file("Köln.wav")));
    EXPECT_NE(wav.out.find("Köln.wav\""), std::string::npos) << wav.out;
    CliRun decoded = runCli(inNewDir({"psk31", "decode", temp.file("Köln.wav"), "--freq", "1000"}));
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_NE(decoded.out.find("CQ CQ"), std::string::npos) << decoded.out;
}

// --- spots -------------------------------------------------------------------------------

std::string spotLine(const std::string &spotter, const std::string &kHz, const std::string &call, int minute)
{
    char line[120];
    std::snprintf(line, sizeof line, "DX de %s:%12s  %-12s %-28s 12%02dZ\n", spotter.c_str(), kHz.c_str(),
                  call.c_str(), "", minute);
    return line;
}

TEST_F(CliTest, SpotsPrintsTheListAsItKeepsItWithFrequenciesToATenthOfAKiloHertz)
{
    std::string lines = spotLine("DL1ABC", "14025.0", "JA1XYZ", 0) + spotLine("DL2ABC", "14025.3", "JA1XYZ", 1) +
                        spotLine("K1ABC", "147024.3", "W1AW", 2) + spotLine("K1ABC", "1248001.4", "W2AW", 2);
    CliRun run = runCli(inNewDir({"spots", "{log}", "-", "--time", "1230", "--today", "2026-12-13"}), lines);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lineCount(run.out), 3u) << "the second report of JA1XYZ replaced the first:\n" << run.out;
    EXPECT_NE(run.out.find("\"freq_khz\":14025.3"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\"freq_khz\":14025.0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"freq_khz\":147024.3"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"freq_khz\":1248001.4"), std::string::npos) << run.out;

    // 131 stations into a list of 100: the list keeps 100.
    std::string many;
    for (int i = 0; i < 131; ++i)
        many += spotLine("DL1ABC", std::to_string(14000 + i) + ".0", "K" + std::to_string(i % 10) + "A" +
                                                                          std::string(1, static_cast<char>('A' + i / 10)) + "Z",
                         i % 30);
    CliRun full = runCli(inNewDir({"spots", "{log}", "-", "--time", "1230", "--today", "2026-12-13"}), many);
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(lineCount(full.out), 100u);
}

} // namespace
