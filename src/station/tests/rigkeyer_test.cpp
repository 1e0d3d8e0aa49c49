// The rig daemon's keyer commands and answers, and the radio's keyer against the
// dummy radio of the real rigctld (rigctld -m 1), started by the tests on a free port.

#include "station/Frigkeyer.h"
#include "station/channels.h"
#include "station/rigkeyer.h"

#include "testsupport/Fstationpeers.h"
#include "textkeyertest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace vellum {
namespace {

using namespace std::chrono_literals;

TEST(RigKeyerCommands, LinesOfTheDaemonsProtocol)
{
    EXPECT_EQ(RigSendMorseCommand("CQ DE DL1ABC"), "\\send_morse CQ DE DL1ABC\n");
    EXPECT_EQ(RigStopMorseCommand(), "\\stop_morse\n");
    EXPECT_EQ(RigWaitMorseCommand(), "\\wait_morse\n");
    EXPECT_EQ(RigKeyerSpeedCommand(28), "L KEYSPD 28\n");
    EXPECT_EQ(RigKeyerSpeedCommand(1), "L KEYSPD 5\n");
    EXPECT_EQ(RigKeyerSpeedCommand(200), "L KEYSPD 60\n");
    EXPECT_EQ(RigKeyerSpeedQuery(), "l KEYSPD\n");
}

TEST(RigKeyerCommands, TextKeepsNoLineEndsNorTransmitterSwitches)
{
    EXPECT_EQ(RigMorseText("CQ <TEST>\r\nDE\x1b DL1ABC"), "CQ TESTDE DL1ABC")
        << "no line end may end the command early";
    EXPECT_EQ(RigMorseText("5NN-TU?"), "5NN-TU?");
    EXPECT_EQ(RigMorseText(" <>\r"), "") << "nothing to key";
}

TEST(RigKeyerCommands, AnswersAndProblems)
{
    EXPECT_EQ(RigReportCode("RPRT 0"), 0);
    EXPECT_EQ(RigReportCode("RPRT -11\r"), -11);
    EXPECT_EQ(RigReportCode("RPRT x"), std::nullopt);
    EXPECT_EQ(RigReportCode("25"), std::nullopt);
    EXPECT_TRUE(RigFunctionMissing(-11));
    EXPECT_TRUE(RigFunctionMissing(-4));
    EXPECT_FALSE(RigFunctionMissing(-9));
    EXPECT_EQ(RigKeyerProblem("sending Morse", -11),
              "The radio's keyer: sending Morse is not available on this radio (RPRT -11)");
    EXPECT_EQ(RigKeyerProblem("sending Morse", -9),
              "The radio's keyer: the rig daemon refused sending Morse (RPRT -9)");

    RigAnswerLines lines;
    EXPECT_TRUE(lines.Add("RPR").empty());
    EXPECT_EQ(lines.Add("T 0\n25\r\nRP"), (std::vector<std::string>{"RPRT 0", "25"}));
    EXPECT_EQ(lines.Add("RT -11\n"), (std::vector<std::string>{"RPRT -11"}));
    EXPECT_EQ(lines.Add(std::string(1000, 'x') + "\n").front().size(), 256u) << "an endless line is cut";
}

TEST(RigKeyerCommands, TheKeyersTimeAtItsSpeed)
{
    // PARIS: 50 units a word; 10 units a character, a unit 60 ms at 20 WPM.
    EXPECT_EQ(RigMorseDuration(5, 20), 3000ms);
    EXPECT_EQ(RigMorseDuration(5, 60), 1000ms);
    EXPECT_EQ(RigMorseDuration(0, 20), 0ms);
}

// --- against the dummy radio of the real rig daemon -----------------------------------------

class RigKeyerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A port found free may be taken by another program before the daemon binds it
        // (it then ends at once): another port is tried.
        for (int attempt = 0; attempt < 5 && !started(); ++attempt)
            port = test::freeTcpPort();
        ASSERT_EQ(m_daemon.state(), QProcess::Running) << "rigctld -m 1 (Debian libhamlib-utils)";
        keyer = std::make_unique<RigKeyer>("127.0.0.1", port);
        keyer->SetEvents(reports.Events());
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "rigctld " << (m_daemon.state() == QProcess::Running ? "runs" : "ended") << ", its output:\n"
                      << m_daemon.readAll().toStdString() << "\n";
        keyer.reset();
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }

    /// Whether rigctld started on port answers there (and is the one that answers).
    bool started()
    {
        if (port == 0)
            return false;
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start("rigctld", {"-m", "1", "-T", "127.0.0.1", "-t", QString::number(port)});
        const bool answers = m_daemon.waitForStarted(5000) && test::waitUntil([this] {
                                 QTcpSocket probe;
                                 probe.connectToHost("127.0.0.1", static_cast<quint16>(port));
                                 return probe.waitForConnected(100) || m_daemon.state() != QProcess::Running;
                             });
        return answers && !m_daemon.waitForFinished(100);
    }

    /// The daemon's answer to a line, asked on a connection of its own.
    std::string ask(const std::string &line)
    {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
        if (!socket.waitForConnected(2000))
            return "(no connection)";
        socket.write(line.c_str());
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(2000))
            answer += socket.readAll();
        return answer.trimmed().toStdString();
    }

    ChannelRuntime runtime;
    int port = 0;
    std::unique_ptr<RigKeyer> keyer;
    test::KeyerReports reports;

private:
    QProcess m_daemon;
};

TEST_F(RigKeyerTest, TheRadioTakesTheTextAndTheSpeed)
{
    keyer->Open();
    ASSERT_TRUE(test::pumpUntil([&] { return !reports.status.empty(); }));
    EXPECT_EQ(reports.status.back(), "") << "connected";
    keyer->SetSpeed(60);
    QElapsedTimer clock;
    clock.start();
    keyer->Send("CQ TEST");
    keyer->Send("<>");
    EXPECT_FALSE(keyer->Idle());
    ASSERT_TRUE(test::pumpUntil([&] { return reports.sent == 9; })) << reports.sent;
    // The dummy radio has no "\wait_morse": the 7 characters count as sent after their
    // time at 60 WPM (7 x 10 units of 20 ms).
    EXPECT_GE(clock.elapsed(), 1300);
    EXPECT_TRUE(keyer->Idle());
    EXPECT_EQ(reports.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(keyer->Problem(), "");
    EXPECT_EQ(ask("l KEYSPD\n"), "60") << "the keyer's speed level was set";
    keyer->SetSpeed(23);
    ASSERT_TRUE(test::pumpUntil([&] { return ask("l KEYSPD\n") == "23"; }, 5000));
}

TEST_F(RigKeyerTest, AbortDropsTheTextAndTellsARadioThatCannotStop)
{
    keyer->Open();
    keyer->SetSpeed(20);
    keyer->Send("CQ CQ CQ DE DL1ABC DL1ABC K");
    test::pumpUntil([] { return false; }, 300);
    keyer->Abort();
    EXPECT_TRUE(keyer->Idle());
    EXPECT_FALSE(reports.busy.back());
    // The dummy radio answers "\stop_morse" with RPRT -11.
    ASSERT_TRUE(test::pumpUntil([&] { return !keyer->Problem().empty(); }, 5000));
    EXPECT_EQ(keyer->Problem(), "The radio's keyer: stopping its text is not available on this radio (RPRT -11)");
    EXPECT_EQ(reports.sent, 0u) << "nothing aborted is reported as sent";
    test::pumpUntil([] { return false; }, 200);
    EXPECT_EQ(reports.sent, 0u);

    // The next text works again.
    keyer->SetSpeed(60);
    keyer->Send("E");
    ASSERT_TRUE(test::pumpUntil([&] { return reports.sent == 1; }));
    EXPECT_EQ(keyer->Problem(), "");
}

TEST(RigKeyerFailures, ADaemonThatIsNotThereIsToldAndTheTextNotSent)
{
    ChannelRuntime runtime;
    const int port = test::freeTcpPort();
    RigKeyer keyer("127.0.0.1", port);
    test::KeyerReports reports;
    keyer.SetEvents(reports.Events());
    keyer.Send("CQ TEST");
    ASSERT_TRUE(test::pumpUntil([&] { return !keyer.Problem().empty(); }, 5000));
    EXPECT_EQ(keyer.Problem().rfind(
                  "The radio's keyer: the rig daemon at 127.0.0.1:" + std::to_string(port) + " cannot be reached: ", 0),
              0u)
        << keyer.Problem();
    EXPECT_EQ(reports.status.back(), keyer.Problem());
    EXPECT_EQ(reports.sent, 0u);
    EXPECT_TRUE(keyer.Idle());

    // The next text tries again rather than waiting on a connection that is gone.
    keyer.Send("E");
    EXPECT_FALSE(keyer.Idle());
    ASSERT_TRUE(test::pumpUntil([&] { return keyer.Idle(); }, 5000));
    EXPECT_EQ(reports.sent, 0u);
    EXPECT_FALSE(reports.busy.back());
}

/// A rig daemon of a radio with "\wait_morse", which hamlib's dummy lacks: on 127.0.0.1,
/// it answers each line as answer() says, after the delay it gives.
class ScriptedRigDaemon {
public:
    struct Answer {
        std::string line;
        int delayMs = 0;
    };
    explicit ScriptedRigDaemon(std::function<Answer(const std::string &)> answer) : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }
    int Port() const { return m_server.serverPort(); }
    /// The lines received, in order.
    std::vector<std::string> lines;

private:
    void read(QTcpSocket *socket)
    {
        while (socket->canReadLine()) {
            const std::string line = socket->readLine().trimmed().toStdString();
            lines.push_back(line);
            const Answer answer = m_answer(line);
            QTimer::singleShot(answer.delayMs, socket,
                               [socket, text = answer.line + "\n"] { socket->write(text.c_str()); });
        }
    }

    QTcpServer m_server;
    std::function<Answer(const std::string &)> m_answer;
};

TEST(RigKeyerWaits, TextCountsAsSentWhenTheRadioHasKeyedItAndAbortDoesNotWait)
{
    ChannelRuntime runtime;
    ScriptedRigDaemon daemon([](const std::string &line) {
        return ScriptedRigDaemon::Answer{"RPRT 0", line == "\\wait_morse" ? 800 : 0};
    });
    RigKeyer keyer("127.0.0.1", daemon.Port());
    test::KeyerReports reports;
    keyer.SetEvents(reports.Events());
    QElapsedTimer clock;
    clock.start();
    keyer.Send("CQ TEST");
    ASSERT_TRUE(test::pumpUntil([&] { return reports.sent == 7; }));
    EXPECT_GE(clock.elapsed(), 700) << "counted as sent before the radio's keyer was done";
    EXPECT_TRUE(keyer.Idle());

    // While the radio's keyer is busy (a wait unanswered), the stop goes out at once.
    keyer.Send("CQ TEST");
    ASSERT_TRUE(test::pumpUntil([&] { return std::ranges::count(daemon.lines, "\\wait_morse") == 2; }));
    keyer.Abort();
    clock.restart();
    ASSERT_TRUE(test::pumpUntil([&] { return std::ranges::count(daemon.lines, "\\stop_morse") == 1; }));
    EXPECT_LT(clock.elapsed(), 500) << "the stop waited behind the wait";
    test::pumpUntil([] { return false; }, 1000); // the late answer to the wait comes
    EXPECT_EQ(reports.sent, 7u) << "the aborted text is not counted as sent";
    EXPECT_EQ(keyer.Problem(), "");
}

TEST(RigKeyerWaits, ARadioWithoutAKeyerIsTold)
{
    ChannelRuntime runtime;
    ScriptedRigDaemon daemon([](const std::string &) { return ScriptedRigDaemon::Answer{"RPRT -11"}; });
    RigKeyer keyer("127.0.0.1", daemon.Port());
    test::KeyerReports reports;
    keyer.SetEvents(reports.Events());
    keyer.Send("CQ TEST");
    ASSERT_TRUE(test::pumpUntil([&] { return !keyer.Problem().empty(); }));
    EXPECT_EQ(keyer.Problem(), "The radio's keyer: sending Morse is not available on this radio (RPRT -11)");
    EXPECT_EQ(reports.status.back(), keyer.Problem());
    EXPECT_EQ(reports.sent, 0u);
    EXPECT_TRUE(keyer.Idle());
    EXPECT_EQ(daemon.lines, (std::vector<std::string>{"\\send_morse CQ TEST"}));
}

} // namespace
} // namespace vellum
