// vellum-cli radio: poll, set and check against simulated radios of both
// command sets and against definitions that cannot be used.

#include "testsupport/radiopeers.h"
#include "testsupport/Fstationpeers.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace vellum {
namespace {

const QString Radios = QString(VELLUM_SOURCE_DIR) + "/data/RADIOS/";

struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

CliRun cli(const QStringList &arguments)
{
    test::TempDir home("radiocli");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELLUM_DIR", QString::fromStdString(home.path()));
    process.setProcessEnvironment(environment);
    process.start(VELLUM_CLI, arguments);
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

/// A simulated radio of the ASCII command set on a cable, and the options that reach it.
struct AsciiCable {
    test::PtyPair cable;
    test::AsciiRadio radio{cable.b};
    const QStringList rig = {"--rig", Radios + "ASCII Semicolon CAT.rig", "--port", QString::fromStdString(cable.a)};
    const bool ok = cable.ok && radio.Start();
};

TEST(RadioCli, PollsAndSetsBothCommandSets)
{
    test::PtyPair cable;
    ASSERT_TRUE(cable.ok);
    {
        test::AsciiRadio radio(cable.b);
        ASSERT_TRUE(radio.Start());
        CliRun poll = cli({"radio", "poll", "--rig", Radios + "ASCII Semicolon CAT.rig", "--port", QString::fromStdString(cable.a)});
        EXPECT_EQ(poll.exitCode, 0) << poll.err;
        EXPECT_EQ(poll.out, "{\"model\": \"ASCII Semicolon CAT\", \"freq_khz\": 14250.000, \"freq2_khz\": 14255.000, "
                            "\"mode\": \"SSB\", \"split\": false, \"smeter\": 6, \"error\": 0, \"error_text\": \"\"}\n");
    }
    test::FrameRadio radio(cable.b, 0x94);
    test::SimulatedState state;
    state.mode = 1;
    radio.SetState(state);
    ASSERT_TRUE(radio.Start());
    CliRun set = cli({"radio", "set", "--rig", Radios + "Binary Frame CAT.rig", "--port", QString::fromStdString(cable.a),
                      "--id", "148", "--freq", "7010", "--freq2", "7013.5", "--mode", "CW", "--trace"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(set.out.find("\"freq_khz\": 7010.000, \"freq2_khz\": 7013.500, \"mode\": \"CW\", \"split\": true"),
              std::string::npos)
        << set.out;
    EXPECT_NE(set.err.find("Echo: FE FE 94 E0"), std::string::npos) << "the trace shows the console";
    EXPECT_EQ(radio.State().vfoB, 7013500);
}

TEST(RadioCli, AFailedSetOrAGarbledReplyFailsTheCommand)
{
    AsciiCable bench;
    ASSERT_TRUE(bench.ok);
    // 100 GHz does not fit the radio's eleven digits of hertz: nothing is set, and the
    // read that follows succeeds, which must not hide the failed set. (The definition's
    // copy has no range, which would refuse the frequency before the radio is reached.)
    test::TempDir dir("radiocliset");
    std::vector<std::uint8_t> bytes =
        test::ReadFile(std::string(VELLUM_SOURCE_DIR) + "/data/RADIOS/ASCII Semicolon CAT.rig");
    std::string text(bytes.begin(), bytes.end());
    text.replace(text.find("FHIGH=60000"), 11, "FHIGH=0");
    test::WriteFile(dir.file("norange.rig"), text);
    const QStringList noRange = {"--rig", QString::fromStdString(dir.file("norange.rig")), "--port",
                                 QString::fromStdString(bench.cable.a)};
    CliRun tooHigh = cli(QStringList{"radio", "set"} + noRange + QStringList{"--freq", "100000000"});
    EXPECT_EQ(tooHigh.exitCode, 1) << tooHigh.out;
    EXPECT_EQ(tooHigh.err, "vellum-cli: radio set: A value does not fit its field\n");
    EXPECT_NE(tooHigh.out.find("\"error\": 10"), std::string::npos) << tooHigh.out;
    EXPECT_EQ(bench.radio.State().vfoA, 14250000);

    CliRun fine = cli(QStringList{"radio", "set"} + bench.rig + QStringList{"--freq", "7010"});
    EXPECT_EQ(fine.exitCode, 0) << fine.err;
    EXPECT_EQ(fine.err, "");
    EXPECT_EQ(bench.radio.State().vfoA, 7010000);

    // A reply with a letter among the frequency's digits is no frequency of 0: the poll fails.
    bench.radio.patch = "0001X";
    bench.radio.patchAt = 2;
    CliRun garbled = cli(QStringList{"radio", "poll"} + bench.rig);
    EXPECT_EQ(garbled.exitCode, 1) << garbled.out;
    EXPECT_NE(garbled.out.find("\"error\": 13"), std::string::npos) << garbled.out;
    EXPECT_NE(garbled.out.find("\"mode\": \"\""), std::string::npos) << "no values read" << garbled.out;
}

TEST(RadioCli, CheckNamesWhatIsWrongAndMissingPortsAreRefused)
{
    test::TempDir dir("radiocheck");
    test::WriteFile(dir.file("bad.rig"), "[GENERAL]\nMODEL=../../x\n[RF-VFO A]\nCMD=Read Status\nFMT=BCD\nPOS=40\nLM=12\n");
    CliRun check = cli({"radio", "check", QString::fromStdString(dir.file("bad.rig"))});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.err.find("MODEL"), std::string::npos) << check.err;
    EXPECT_NE(check.err.find("VFO A: 12 bytes"), std::string::npos) << check.err;
    CliRun good = cli({"radio", "check", Radios + "Binary Frame CAT.rig"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    CliRun noPort = cli({"radio", "poll", "--rig", Radios + "ASCII Semicolon CAT.rig"});
    EXPECT_EQ(noPort.exitCode, 1);
    EXPECT_NE(noPort.err.find("--port"), std::string::npos);
    int nobody = test::freeTcpPort();
    CliRun noDaemon = cli({"radio", "poll", "--rigctld", "127.0.0.1:" + QString::number(nobody)});
    EXPECT_EQ(noDaemon.exitCode, 1);
    EXPECT_NE(noDaemon.err.find("127.0.0.1:" + std::to_string(nobody)), std::string::npos) << noDaemon.err;
}

TEST(RadioCli, SetRefusesFrequenciesNoRadioTakesAndCheckNamesADirectory)
{
    AsciiCable bench;
    ASSERT_TRUE(bench.ok);
    struct Refused {
        QStringList options;
        std::string says;
    };
    for (const Refused &refused :
         {Refused{{"--freq", "0"}, "--freq takes a frequency in kHz above 0, not '0'"},
          Refused{{"--freq", "-7010"}, "--freq takes a frequency in kHz above 0"},
          Refused{{"--freq2", "0.0"}, "--freq2 takes a frequency in kHz above 0"},
          Refused{{"--freq", "70000"}, "--freq 70000 kHz lies outside the radio's range of 30 to 60000 kHz"},
          Refused{{"--freq", "7010", "--freq2", "20"}, "--freq2 20 kHz lies outside"}}) {
        CliRun set = cli(QStringList{"radio", "set"} + bench.rig + refused.options);
        EXPECT_EQ(set.exitCode, 1) << refused.options.join(' ').toStdString();
        EXPECT_NE(set.err.find(refused.says), std::string::npos) << set.err;
        EXPECT_EQ(std::count(set.err.begin(), set.err.end(), '\n'), 1) << "one line: " << set.err;
        EXPECT_EQ(set.out, "") << "nothing is printed as if the radio had been set";
    }
    EXPECT_TRUE(bench.radio.Commands().empty()) << "no refused frequency reached the radio";
    EXPECT_EQ(bench.radio.State().vfoA, 14250000);

    // A directory where the definition file belongs is named as one.
    test::TempDir dir("radioclidir");
    for (const QStringList &arguments : {QStringList{"radio", "check", QString::fromStdString(dir.path())},
                                         QStringList{"radio", "poll", "--rig", QString::fromStdString(dir.path()),
                                                     "--port", QString::fromStdString(bench.cable.a)}}) {
        CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(dir.path() + ": is a directory"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("no such file"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace vellum
