// The keyer chosen beside the configuration, and the keyers named on the command line.

#include "station/keyerchoice.h"

#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vellum;

namespace {

TEST(KeyerChoiceFile, KeepsEveryChoiceAndAMissingOrOddFileIsTheKeyLine)
{
    test::TempDir dir("keyer-choice");
    const std::string file = dir.file("KEYER.CFG");
    EXPECT_EQ(LoadKeyerChoice(file), KeyerChoice{}) << "no file: the key line, as before";

    KeyerChoice choice;
    choice.kind = KeyerKind::CwDaemon;
    choice.cwDaemonHost = "shack.local";
    choice.cwDaemonPort = 6790;
    choice.startCwDaemon = true;
    choice.cwDaemonDevice = "/dev/ttyS0";
    choice.winKeyerDevice = "/dev/ttyUSB1\nkeyer=radio"; // a line break cannot add a setting
    SaveKeyerChoice(choice, file);
    KeyerChoice back = LoadKeyerChoice(file);
    EXPECT_EQ(back.kind, KeyerKind::CwDaemon);
    EXPECT_EQ(back.cwDaemonHost, "shack.local");
    EXPECT_EQ(back.cwDaemonPort, 6790);
    EXPECT_TRUE(back.startCwDaemon);
    EXPECT_EQ(back.cwDaemonDevice, "/dev/ttyS0");
    EXPECT_EQ(back.winKeyerDevice, "/dev/ttyUSB1 keyer=radio");

    {
        std::ofstream(file) << "keyer=telepathy\ncwdaemon_port=99999\n";
    }
    back = LoadKeyerChoice(file);
    EXPECT_EQ(back.kind, KeyerKind::KeyLine);
    EXPECT_EQ(back.cwDaemonPort, DefaultCwDaemonPort);
}

TEST(KeyerChoiceFile, SaysWhatAChoiceLacks)
{
    KeyerChoice choice;
    EXPECT_EQ(choice.Missing(), "");
    choice.kind = KeyerKind::WinKeyer;
    EXPECT_EQ(choice.Missing(), "the WinKeyer's device");
    choice.kind = KeyerKind::CwDaemon;
    choice.startCwDaemon = true;
    EXPECT_EQ(choice.Missing(), "the device cwdaemon keys");
    choice.kind = KeyerKind::Radio;
    EXPECT_EQ(choice.Missing(), "");
}

TEST(KeyerSpec, NamesEachKeyerAndRefusesTheRestWithAReason)
{
    std::string problem;
    std::optional<KeyerChoice> winkeyer = ParseKeyerSpec("winkeyer:/dev/ttyUSB0", problem);
    ASSERT_TRUE(winkeyer);
    EXPECT_EQ(winkeyer->kind, KeyerKind::WinKeyer);
    EXPECT_EQ(winkeyer->winKeyerDevice, "/dev/ttyUSB0");
    std::optional<KeyerChoice> daemon = ParseKeyerSpec("cwdaemon:127.0.0.1:7000", problem);
    ASSERT_TRUE(daemon);
    EXPECT_EQ(daemon->cwDaemonHost, "127.0.0.1");
    EXPECT_EQ(daemon->cwDaemonPort, 7000);
    daemon = ParseKeyerSpec("cwdaemon", problem);
    ASSERT_TRUE(daemon);
    EXPECT_EQ(daemon->cwDaemonHost, "localhost");
    EXPECT_EQ(daemon->cwDaemonPort, 6789);
    EXPECT_EQ(ParseKeyerSpec("radio", problem)->kind, KeyerKind::Radio);
    EXPECT_EQ(ParseKeyerSpec("line", problem)->kind, KeyerKind::KeyLine);

    for (const char *bad :
         {"winkeyer", "winkeyer:", "cwdaemon:host:0", "cwdaemon:host:67a", "cwdaemon::6789", "radio:x", "paddle"}) {
        problem.clear();
        EXPECT_FALSE(ParseKeyerSpec(bad, problem)) << bad;
        EXPECT_FALSE(problem.empty()) << bad;
    }
}

} // namespace
