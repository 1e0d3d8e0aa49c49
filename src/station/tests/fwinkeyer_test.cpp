// The WinKeyer back end against the simulated keyer on a socat pseudo-terminal
// pair: the bytes of each operation, text keyed and echoed, abort, XOFF, the
// speed pot, a paddle break-in and a keyer that stops answering.

#include "station/Fwinkeyer.h"
#include "station/channels.h"
#include "testsupport/Fstationpeers.h"
#include "testsupport/winkeyersim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace vellum {
namespace {

/// Runs the event loop until done() holds or ms pass.
template <typename Done>
bool spinUntil(Done done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

/// What the keyer told its owner.
struct Told {
    std::size_t sent = 0;
    std::vector<std::string> statuses;
    std::vector<int> speeds;
    std::string paddle;
    std::vector<bool> busy;
};

class WinKeyerOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("socat").isEmpty())
            GTEST_SKIP() << "socat is missing (Debian package socat): no pseudo-terminal pair for the WinKeyer";
        cable = std::make_unique<test::PtyPair>();
        ASSERT_TRUE(cable->ok) << "socat makes the pseudo-terminals";
        sim = std::make_unique<test::WinKeyerSim>(cable->b);
        ASSERT_TRUE(sim->Start());
    }

    std::unique_ptr<WinKeyer> makeKeyer(WinKeyer::Options options = {})
    {
        auto keyer = std::make_unique<WinKeyer>(cable->a, options);
        keyer->SetEvents({[this](const std::string &problem) { told.statuses.push_back(problem); },
                          [this](std::size_t characters) { told.sent += characters; },
                          [this](int wpm) { told.speeds.push_back(wpm); },
                          [this](const std::string &text) { told.paddle += text; },
                          [this](bool busy) { told.busy.push_back(busy); }});
        return keyer;
    }

    std::unique_ptr<WinKeyer> openKeyer(WinKeyer::Options options = {})
    {
        std::unique_ptr<WinKeyer> keyer = makeKeyer(options);
        keyer->Open();
        EXPECT_TRUE(spinUntil([&] { return keyer->Ready(); })) << keyer->Problem();
        return keyer;
    }

    /// A keyer at speed that has keyed the first character of text.
    std::unique_ptr<WinKeyer> keyingAt(int speed, const std::string &text)
    {
        WinKeyer::Options options;
        options.settings.speed = speed;
        std::unique_ptr<WinKeyer> keyer = openKeyer(options);
        keyer->Send(text);
        EXPECT_TRUE(spinUntil([&] { return told.sent >= 1; }));
        return keyer;
    }

    ChannelRuntime runtime;
    std::unique_ptr<test::PtyPair> cable;
    std::unique_ptr<test::WinKeyerSim> sim;
    Told told;
};

TEST_F(WinKeyerOnPty, OpensWithTheVersionSetsTheKeyerAndClosesIt)
{
    WinKeyer::Options options;
    options.settings.speed = 25;
    options.settings.weight = 45;
    options.settings.leadInMs = 30;
    options.settings.tailMs = 80;
    options.settings.sidetoneHz = 700;
    std::unique_ptr<WinKeyer> keyer = openKeyer(options);
    EXPECT_EQ(keyer->Version(), 31);
    EXPECT_EQ(keyer->Problem(), "");
    EXPECT_EQ(told.statuses, (std::vector<std::string>{""})) << "the owner hears that it is open";
    ASSERT_TRUE(spinUntil([&] { return sim->Commands().size() >= 8; }));
    EXPECT_EQ(sim->Commands(),
              (std::vector<std::string>{"00 02", "0E 44", "02 19", "03 2D", "04 03 08", "01 06", "05 0A 1E 00", "15"}));
    EXPECT_TRUE(sim->HostOpen());

    keyer->SetSpeed(30);
    keyer->SetWeight(60);
    ASSERT_TRUE(spinUntil([&] { return sim->Commands().size() >= 10; }));
    EXPECT_EQ(sim->Commands()[8], "02 1E");
    EXPECT_EQ(sim->Commands()[9], "03 3C");
    EXPECT_EQ(sim->Speed(), 30);

    keyer->Send("TEST TEST");
    keyer->Close();
    EXPECT_TRUE(keyer->Idle());
    ASSERT_TRUE(spinUntil([&] { return !sim->HostOpen(); }));
    std::vector<std::string> commands = sim->Commands();
    EXPECT_EQ(commands.back(), "00 03");
    EXPECT_EQ(commands[commands.size() - 2], "0A") << "the keyer's buffer cleared first";
}

TEST_F(WinKeyerOnPty, AKeyerThatCannotBeOpenedOrDoesNotAnswerSaysSo)
{
    std::unique_ptr<WinKeyer> nowhere = std::make_unique<WinKeyer>(cable->dir.file("none"), WinKeyer::Options{});
    nowhere->Open();
    EXPECT_NE(nowhere->Problem().find("cannot be opened"), std::string::npos) << nowhere->Problem();

    // A device that answers with something other than a version is no WinKeyer.
    sim->version = 0;
    WinKeyer::Options options;
    options.openTimeoutMs = 300;
    std::unique_ptr<WinKeyer> echoing = makeKeyer(options);
    echoing->Open();
    ASSERT_TRUE(spinUntil([&] { return !told.statuses.empty(); }));
    EXPECT_FALSE(echoing->Ready());
    echoing.reset();
    told.statuses.clear();

    sim->silent = true;
    std::unique_ptr<WinKeyer> keyer = makeKeyer(options);
    keyer->Open();
    ASSERT_TRUE(spinUntil([&] { return !told.statuses.empty(); }));
    EXPECT_EQ(told.statuses.back(), "WinKeyer on " + cable->a + " does not answer (no version after the host open)");
    EXPECT_FALSE(keyer->Ready());
}

TEST_F(WinKeyerOnPty, TextIsKeyedAndItsEchoCountedAsSent)
{
    sim->timeScale = 0.2;
    WinKeyer::Options options;
    options.settings.speed = 40;
    std::unique_ptr<WinKeyer> keyer = openKeyer(options);
    std::string text = "cq de k1abc*";
    keyer->Send(text);
    EXPECT_FALSE(keyer->Idle());
    ASSERT_TRUE(spinUntil([&] { return told.sent == text.size() && keyer->Idle(); })) << told.sent;
    EXPECT_EQ(sim->Keyed(), "CQ DE K1ABCAR");
    ASSERT_TRUE(spinUntil([&] { return !told.busy.empty() && !told.busy.back(); }));
    EXPECT_TRUE(told.busy.front()) << "busy while keying, then idle";
}

TEST_F(WinKeyerOnPty, AbortClearsTheKeyerAtOnce)
{
    std::string text = "PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS";
    std::unique_ptr<WinKeyer> keyer = keyingAt(20, text);
    ASSERT_GE(told.sent, 1u);

    QElapsedTimer clock;
    clock.start();
    keyer->Abort();
    EXPECT_TRUE(keyer->Idle());
    ASSERT_TRUE(spinUntil([&] { return sim->ClearCount() > 0; }, 2000));
    EXPECT_LT(clock.elapsed(), 50) << "the clear reaches the keyer within 50 ms";

    std::string keyed = sim->Keyed();
    spinFor(400);
    EXPECT_LE(sim->Keyed().size(), keyed.size() + 1) << "at most the character under way ends";
    EXPECT_LT(told.sent, text.size());
    EXPECT_EQ(sim->Speed(), 20) << "the settings a cut command could have changed are set again";
}

TEST_F(WinKeyerOnPty, XoffHoldsALongTextUntilTheBufferDrains)
{
    // Each character takes about 40 ms: far longer than the host needs to answer an echo.
    sim->timeScale = 0.3;
    sim->xoffAbove = 6;
    WinKeyer::Options options;
    options.settings.speed = 99;
    std::unique_ptr<WinKeyer> keyer = openKeyer(options);
    std::string text;
    for (int i = 0; i < 11; ++i)
        text += "TEST " + std::to_string(i) + " ";
    ASSERT_GT(text.size(), options.window + 10);
    keyer->Send(text);
    ASSERT_TRUE(spinUntil([&] { return told.sent == text.size(); })) << told.sent << " of " << text.size();
    EXPECT_EQ(sim->Keyed(), text);
    EXPECT_GT(sim->xoffCount.load(), 0);
    EXPECT_EQ(sim->ignoredXoff.load(), 0) << "nothing sent while the keyer said XOFF";
    EXPECT_EQ(sim->overflows.load(), 0);
}

TEST_F(WinKeyerOnPty, ThePotSetsTheSpeed)
{
    std::unique_ptr<WinKeyer> keyer = openKeyer();
    ASSERT_TRUE(spinUntil([&] { return sim->Commands().size() >= 8; }));
    sim->TurnPot(12);
    ASSERT_TRUE(spinUntil([&] { return !told.speeds.empty(); }));
    EXPECT_EQ(told.speeds, (std::vector<int>{22})) << "the pot's lowest speed 10 plus 12";
    ASSERT_TRUE(spinUntil([&] { return sim->Speed() == 22; })) << "the keyer follows the pot";
}

TEST_F(WinKeyerOnPty, BreakInByThePaddleStopsTheRest)
{
    std::string text = "TEST TEST TEST TEST TEST";
    std::unique_ptr<WinKeyer> keyer = keyingAt(30, text);
    ASSERT_GE(told.sent, 1u);
    sim->PaddleSend("R");
    ASSERT_TRUE(spinUntil([&] { return told.paddle == "R"; })) << told.paddle;
    EXPECT_TRUE(keyer->Idle());
    spinFor(300);
    EXPECT_LT(told.sent, text.size());
    EXPECT_EQ(told.sent, sim->Keyed().size()) << "sent is what was keyed, no more";
    EXPECT_EQ(sim->Keyed(), text.substr(0, told.sent));
}

TEST_F(WinKeyerOnPty, AKeyerThatStopsAnsweringKeepsTheText)
{
    WinKeyer::Options options;
    options.answerTimeoutMs = 400;
    std::unique_ptr<WinKeyer> keyer = openKeyer(options);
    ASSERT_TRUE(spinUntil([&] { return sim->Commands().size() >= 8; }));
    spinFor(50);
    sim->silent = true;
    keyer->Send("CQ CQ");
    ASSERT_TRUE(spinUntil([&] { return !keyer->Problem().empty(); }));
    EXPECT_EQ(keyer->Problem(), "WinKeyer on " + cable->a + " does not answer");
    EXPECT_EQ(told.statuses.back(), keyer->Problem());
    EXPECT_FALSE(keyer->Idle()) << "the text stays queued";
    EXPECT_EQ(told.sent, 0u) << "nothing reported sent that was not";
}

TEST_F(WinKeyerOnPty, AKeyerThatIsGoneSaysSoAndKeepsTheText)
{
    WinKeyer::Options options;
    options.answerTimeoutMs = 500;
    std::unique_ptr<WinKeyer> keyer = openKeyer(options);
    keyer->Send("CQ CQ CQ DE K1ABC");
    ASSERT_TRUE(spinUntil([&] { return told.sent >= 1; }));
    std::size_t sent = told.sent;
    cable->Stop(); // the pseudo-terminals vanish, as a USB keyer pulled out
    ASSERT_TRUE(spinUntil([&] { return keyer->Problem().find("is gone") != std::string::npos; })) << keyer->Problem();
    EXPECT_EQ(keyer->Problem().rfind("WinKeyer on " + cable->a + " is gone: ", 0), 0u) << keyer->Problem();
    EXPECT_FALSE(keyer->Idle()) << "the text stays queued";
    spinFor(200);
    EXPECT_EQ(told.sent, sent) << "nothing more counted sent";
}

} // namespace
} // namespace vellum
