// cwdaemon's requests and replies, and the keyer against the real daemon (Debian's
// cwdaemon on its null device), started by the tests on a free UDP port.

#include "station/Fcwdaemonkeyer.h"
#include "station/channels.h"
#include "station/cwdaemonprotocol.h"
#include "station/keyertext.h"

#include "testsupport/Fstationpeers.h"
#include "testsupport/tempdir.h"
#include "textkeyertest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <string>

namespace vellum {
namespace {

using namespace std::chrono_literals;

TEST(CwDaemonProtocol, RequestsAreEscapeSequencesWithinTheDaemonsRanges)
{
    EXPECT_EQ(CwDaemonSpeedRequest(30), "\x1b"
                                        "230");
    EXPECT_EQ(CwDaemonSpeedRequest(2), "\x1b"
                                       "24");
    EXPECT_EQ(CwDaemonSpeedRequest(99), "\x1b"
                                        "260");
    EXPECT_EQ(CwDaemonToneRequest(0), "\x1b"
                                      "30")
        << "tone 0 silences the daemon";
    EXPECT_EQ(CwDaemonToneRequest(700), "\x1b"
                                        "3700");
    EXPECT_EQ(CwDaemonWeightRequest(-60), "\x1b"
                                          "7-50");
    EXPECT_EQ(CwDaemonWeightRequest(10), "\x1b"
                                         "710");
    EXPECT_EQ(CwDaemonAbortRequest(), "\x1b"
                                      "4");
    EXPECT_EQ(CwDaemonResetRequest(), "\x1b"
                                      "0");
    EXPECT_EQ(CwDaemonEchoRequest(17), "\x1b"
                                       "h17");
}

TEST(CwDaemonProtocol, TextLeavesOutWhatTheDaemonWouldTakeAsCommands)
{
    EXPECT_EQ(CwDaemonText("CQ DE DL1ABC <TEST> 5NN-TU!\r"), "CQ DE DL1ABC TEST 5NNTU<")
        << "SK is the daemon's <; speed changes, transmitter switches and returns go";
    EXPECT_EQ(CwDaemonText("QRL+ ~\x1b"
                           "5"),
              "QRL* 5")
        << "AR is the daemon's *; no ESC reaches it inside text";
    EXPECT_EQ(CwDaemonText("\xc4\xd6"), "\xc4\xd6") << "cp1252 letters are kept";
    EXPECT_EQ(CwDaemonText(""), " ") << "an echo comes only for text";
    EXPECT_EQ(CwDaemonText("<>"), " ");
}

TEST(CwDaemonProtocol, LongTextIsCutIntoDatagramsAtBlanks)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "CQ" + std::to_string(i) + " ";
    const std::vector<std::string_view> pieces = KeyerTextPieces(text, CwDaemonMaxText);
    ASSERT_GT(pieces.size(), 1u);
    std::string joined;
    for (std::string_view piece : pieces) {
        EXPECT_LE(piece.size(), CwDaemonMaxText);
        EXPECT_EQ(piece.back(), ' ') << "cut after a blank";
        joined += piece;
    }
    EXPECT_EQ(joined, text);
    const std::string word(450, 'E');
    const std::vector<std::string_view> hard = KeyerTextPieces(word, CwDaemonMaxText);
    ASSERT_EQ(hard.size(), 3u);
    EXPECT_EQ(hard[0].size(), CwDaemonMaxText);
    EXPECT_EQ(hard[2].size(), 50u);
    EXPECT_TRUE(KeyerTextPieces("", CwDaemonMaxText).empty());
}

TEST(CwDaemonProtocol, RepliesAreEchoesOrBreaks)
{
    using Kind = CwDaemonReply::Kind;
    EXPECT_EQ(ReadCwDaemonReply("h12\r\n"), (CwDaemonReply{Kind::Echo, 12}));
    EXPECT_EQ(ReadCwDaemonReply("h4294967295"), (CwDaemonReply{Kind::Echo, 4294967295u}));
    EXPECT_EQ(ReadCwDaemonReply("break\r\n"), (CwDaemonReply{Kind::Break, 0}));
    for (const char *other : {"h", "hcat", "h12x", "h-1", "12", "", "h4294967296"})
        EXPECT_EQ(ReadCwDaemonReply(other).kind, Kind::Other) << other;
}

TEST(CwDaemonProtocol, TheTimeLimitCoversTheLongestTextAtItsSpeed)
{
    // "0" is the longest character: 5 dashes of 3 units, 4 gaps, the character gap: 22 units.
    const auto zeros = [](std::size_t count, int wpm) { return std::chrono::milliseconds(count * 22 * (1200 / wpm)); };
    EXPECT_GT(CwDaemonKeyingLimit(10, 20), zeros(10, 20));
    EXPECT_GT(CwDaemonKeyingLimit(200, 4), zeros(200, 4));
    EXPECT_LT(CwDaemonKeyingLimit(10, 60), CwDaemonKeyingLimit(10, 20));
    EXPECT_LT(CwDaemonKeyingLimit(10, 20), CwDaemonKeyingLimit(20, 20));
    EXPECT_EQ(CwDaemonKeyingLimit(0, 20), 1000ms);
}

TEST(CwDaemonProtocol, TheDaemonRunsInTheForegroundWithoutSoundOnItsDevice)
{
    EXPECT_EQ(CwDaemonArguments("/dev/ttyUSB0", 6790, 25),
              (std::vector<std::string>{"-n", "-x", "n", "-d", "ttyUSB0", "-p", "6790", "-s", "25"}))
        << "the daemon knows its ports by their names under /dev";
    EXPECT_EQ(CwDaemonArguments("null", 6789, 0),
              (std::vector<std::string>{"-n", "-x", "n", "-d", "null", "-p", "6789"}));
}

// --- against the real daemon ----------------------------------------------------------------

/// Debian's cwdaemon (in /usr/sbin); empty when it is not installed.
QString cwdaemonProgram() { return QStandardPaths::findExecutable("cwdaemon", {"/usr/sbin", "/usr/bin", "/sbin"}); }

int freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

class CwDaemonKeyerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (cwdaemonProgram().isEmpty())
            GTEST_SKIP() << "cwdaemon is not installed (Debian package cwdaemon): the keyer is not tried against it";
        daemon.SetProgram(cwdaemonProgram());
        daemon.OnMessage([this](const std::string &message) { messages += message + "\n"; });
        ASSERT_TRUE(daemon.Start("null", port, 60));
        ASSERT_TRUE(answers()) << "cwdaemon does not answer at port " << port << ": " << messages;
        keyer.SetEvents(told.Events());
    }

    /// Whether the daemon echoes an echo request (it needs a moment to open its port).
    bool answers()
    {
        QUdpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        for (int attempt = 0; attempt < 50; ++attempt) {
            socket.write(CwDaemonEchoRequest(0).c_str());
            socket.write(" ");
            if (socket.waitForReadyRead(200))
                return true;
        }
        return false;
    }

    ChannelRuntime runtime;
    int port = freeUdpPort();
    CwDaemonProcess daemon;
    std::string messages;
    CwDaemonKeyer keyer{"127.0.0.1", port};
    test::KeyerReports told;
};

TEST_F(CwDaemonKeyerTest, TextCountsAsSentOnlyOnceTheDaemonEchoedIt)
{
    keyer.Open();
    ASSERT_TRUE(test::pumpUntil([&] { return !told.status.empty(); }));
    EXPECT_EQ(told.LastStatus(), "") << "the daemon answered the keyer's first echo request";
    keyer.SetSpeed(60);
    QElapsedTimer clock;
    clock.start();
    keyer.Send("TEST");
    EXPECT_FALSE(keyer.Idle());
    EXPECT_EQ(told.sent, 0u);
    ASSERT_TRUE(test::pumpUntil([&] { return told.sent == 4; }));
    // TEST at 60 WPM: 21 units of 20 ms.
    EXPECT_GE(clock.elapsed(), 350) << "reported before it could have been keyed";
    EXPECT_TRUE(keyer.Idle());
    EXPECT_EQ(told.busy, (std::vector<bool>{true, false, true, false}));

    // Messages in a row: the daemon answers only its latest echo request, which covers all.
    for (const char *text : {"CQ ", "DE ", "DL1ABC!"})
        keyer.Send(text);
    ASSERT_TRUE(test::pumpUntil([&] { return told.sent == 4 + 13; })) << told.sent;
    EXPECT_TRUE(keyer.Idle());
    EXPECT_EQ(keyer.Problem(), "");
}

TEST_F(CwDaemonKeyerTest, SpeedSetsTheDaemonsKeyingTime)
{
    keyer.Open();
    ASSERT_TRUE(test::pumpUntil([&] { return !told.status.empty(); })) << "the first echo, of a blank";
    auto keyingTime = [&](int wpm) {
        keyer.SetSpeed(wpm);
        const std::size_t before = told.sent;
        QElapsedTimer clock;
        clock.start();
        keyer.Send("EEEEEEEEEE");
        EXPECT_TRUE(test::pumpUntil([&] { return told.sent == before + 10; }));
        return clock.elapsed();
    };
    const qint64 fast = keyingTime(60);
    const qint64 slow = keyingTime(20);
    // Ten E: 37 units (each E a dot and the character gap, the last without it), 20 ms each
    // at 60 WPM, 60 ms at 20 WPM: 1480 ms apart.
    EXPECT_GE(fast, 600);
    EXPECT_GE(slow - fast, 1000) << "fast " << fast << " ms, slow " << slow << " ms";
}

TEST_F(CwDaemonKeyerTest, AbortEmptiesTheDaemonAndCountsNothingAsSent)
{
    keyer.Open();
    keyer.SetSpeed(20);
    keyer.Send("PARIS PARIS PARIS PARIS"); // some 12 s
    test::pumpUntil([] { return false; }, 300);
    keyer.Abort();
    EXPECT_TRUE(keyer.Idle());
    EXPECT_FALSE(told.busy.back());
    QElapsedTimer clock;
    clock.start();
    keyer.SetSpeed(60);
    keyer.Send("E");
    ASSERT_TRUE(test::pumpUntil([&] { return told.sent > 0; }));
    EXPECT_LT(clock.elapsed(), 3000) << "the aborted text was still being keyed";
    EXPECT_EQ(told.sent, 1u) << "only the text after the abort was keyed";
    EXPECT_EQ(keyer.Problem(), "");
}

TEST_F(CwDaemonKeyerTest, TheDaemonTheProgramStartedEndsWhenStopped)
{
    EXPECT_GT(daemon.ProcessId(), 0);
    daemon.Stop();
    EXPECT_EQ(daemon.ProcessId(), 0);
    EXPECT_EQ(messages, "") << "a daemon stopped by the program is no news";
    keyer.SetSpeed(60);
    keyer.Open();
    keyer.Send("E");
    ASSERT_TRUE(test::pumpUntil([&] { return !keyer.Problem().empty(); }, 5000));
    EXPECT_NE(keyer.Problem().find("does not answer"), std::string::npos) << keyer.Problem();
    EXPECT_EQ(told.sent, 0u);
}

TEST(CwDaemonKeyerFailures, ADaemonThatStaysSilentIsToldAndItsTextNotSent)
{
    ChannelRuntime runtime;
    QUdpSocket silent; // takes the datagrams and never answers
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    CwDaemonKeyer keyer("127.0.0.1", silent.localPort());
    test::KeyerReports told;
    keyer.SetEvents(told.Events());
    keyer.SetSpeed(60);
    QElapsedTimer clock;
    clock.start();
    keyer.Send("TEST");
    ASSERT_TRUE(test::pumpUntil([&] { return !keyer.Problem().empty(); }, 10000));
    EXPECT_GE(clock.elapsed(), 1000) << "the time for the text and a second were given";
    EXPECT_EQ(keyer.Problem(), "cwdaemon at 127.0.0.1:" + std::to_string(silent.localPort()) + " does not answer");
    EXPECT_EQ(told.LastStatus(), keyer.Problem());
    EXPECT_EQ(told.sent, 0u);
    EXPECT_TRUE(keyer.Idle());
    EXPECT_FALSE(told.busy.back());
    EXPECT_TRUE(silent.hasPendingDatagrams()) << "the keyer did send";
}

TEST(CwDaemonKeyerFailures, ADeviceTheDaemonCannotKeyIsTold)
{
    const QString program = cwdaemonProgram();
    if (program.isEmpty())
        GTEST_SKIP() << "cwdaemon is not installed (Debian package cwdaemon)";
    ChannelRuntime runtime;
    test::PtyPair pty; // a device without modem lines: the daemon falls back to its null device
    ASSERT_TRUE(pty.ok);
    CwDaemonProcess daemon;
    daemon.SetProgram(program);
    std::string message;
    daemon.OnMessage([&](const std::string &text) { message = text; });
    ASSERT_TRUE(daemon.Start(pty.a, freeUdpPort(), 0));
    ASSERT_TRUE(test::pumpUntil([&] { return !message.empty(); }, 5000));
    EXPECT_EQ(message, "cwdaemon: no valid device found, setting cwdevice to null device");
    EXPECT_GT(daemon.ProcessId(), 0) << "it keeps running";
}

TEST(CwDaemonKeyerFailures, ADaemonThatCannotStartIsTold)
{
    ChannelRuntime runtime;
    CwDaemonProcess daemon;
    std::string message;
    daemon.OnMessage([&](const std::string &text) { message = text; });
    EXPECT_FALSE(daemon.Start("/dev/vellum-no-such-port", freeUdpPort(), 0));
    EXPECT_NE(message.find("/dev/vellum-no-such-port does not exist"), std::string::npos) << message;
    EXPECT_EQ(daemon.ProcessId(), 0);

    message.clear();
    daemon.SetProgram("false"); // a daemon that ends at once
    ASSERT_TRUE(daemon.Start("null", freeUdpPort(), 0));
    ASSERT_TRUE(test::pumpUntil([&] { return !message.empty(); }, 5000));
    EXPECT_NE(message.find("false ended (exit code 1)"), std::string::npos) << message;
}

} // namespace
} // namespace vellum

namespace vellum {
namespace {

/// vellum-cli run beside the test's event loop: what it printed and its exit status.
struct CliRun {
    int status = -1;
    std::string out, err;
};

CliRun runCli(const QStringList &arguments)
{
    test::TempDir dir("cw-send");
    QProcess process;
    process.start(QStringLiteral(VELLUM_CLI), QStringList{"--dir", QString::fromStdString(dir.path())} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST_F(CwDaemonKeyerTest, VellumCliSendsATextThroughItAndWaitsForItsEcho)
{
    const CliRun sent =
        runCli({"cw", "send", "cq test", "--keyer", QStringLiteral("cwdaemon:127.0.0.1:%1").arg(port), "--wpm", "60"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(sent.out, "{\"keyer\":\"cwdaemon:127.0.0.1:" + std::to_string(port) +
                            "\",\"text\":\"CQ TEST\",\"characters\":7,\"keyed\":7}\n");

    for (const char *bad : {"cwdaemon:127.0.0.1:0", "winkeyer", "morse"}) {
        const CliRun refused = runCli({"cw", "send", "E", "--keyer", bad});
        EXPECT_EQ(refused.status, 1) << bad;
        EXPECT_EQ(refused.out, "") << bad;
        EXPECT_EQ(refused.err.rfind("vellum-cli: cw send: ", 0), 0u) << refused.err;
    }
}

} // namespace
} // namespace vellum
