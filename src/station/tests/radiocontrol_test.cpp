// The radio of the run: its poll loop on its own thread, its retries, and the
// rig-control daemon it starts, loses and opens again.

#include "radiobench.h"

namespace vellum {
namespace {

using namespace radiotest;

// --- the radio of the run --------------------------------------------------------------------------

class RadioControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bench.ok);
        SetProgramDir(dir.path());
        std::filesystem::create_directories(RadiosDir());
        std::filesystem::copy_file(ShippedRadios + "/" + Ascii + ".rig", RadiosDir() + "/" + Ascii + ".rig");
        config.Hardware_RadioType = Ascii;
        config.Hardware_RadioPollRate = 500;
        config.Hardware_RadioMaxTries = 2;
        ports.serial = [this](const SerialSettings &settings) {
            serialSeen = settings;
            return MakeSerialChannel(settings, bench.cable.a);
        };
        control = std::make_unique<RadioControl>(config, notifier, ports);
        control->SetThreadStarter(ChannelThreadStarter()); // the serial port's notifiers need a Qt thread
        control->SetTiming({200, 200, 200});
        control->SetPollTimer([this](int ms) { armed.push_back(ms); }, [this] { armed.push_back(-1); });
        control->AddReceiver([this] { return following; },
                             [this](int mode, double kHz) { taken.emplace_back(mode, kHz); });
        control->OnRunningChanged([this](bool running) { runningChanges.push_back(running); });
    }
    test::TempDir dir{"radiocontrol"};
    Bench bench{Ascii};
    TConfigRecord config{};
    RecordingNotifier notifier;
    RadioPorts ports;
    SerialSettings serialSeen;
    std::unique_ptr<RadioControl> control;
    std::vector<int> armed;
    std::vector<std::pair<int, double>> taken;
    std::vector<bool> runningChanges;
    bool following = true;

    /// Runs the results that come back from the radio's thread until done (about five seconds at most).
    template <typename Done>
    bool deliverUntil(Done done)
    {
        for (int i = 0; i < 500 && !done(); ++i) {
            if (!control->DeliverResults())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
};

TEST_F(RadioControlTest, PollsOnItsOwnThreadAndRetriesARadioThatFallsSilent)
{
    config.Hardware_RTSHigh = true;
    config.Hardware_DTRHigh = true;
    config.hardware_cwport = 5; // CW keyed on DTR of the radio port
    ASSERT_TRUE(control->Start()) << notifier.shown.size();
    EXPECT_EQ(control->Status(), RadioStatus::Starting) << "the port opens on the radio's thread";
    ASSERT_TRUE(deliverUntil([&] { return control->Opened(); })) << notifier.shown.size();
    EXPECT_EQ(serialSeen.baud, 38400);
    EXPECT_EQ(serialSeen.dataBits, 8);
    EXPECT_FALSE(serialSeen.dtr);
    EXPECT_TRUE(serialSeen.rts);
    EXPECT_EQ(runningChanges, std::vector<bool>{true});
    bench.settled();
    ASSERT_FALSE(bench.peer->Commands().empty());
    EXPECT_EQ(bench.peer->Commands().front(), "AI0;") << "Init ran";

    // The CW keyer's text waits; one poll at a time is on its way; a poll hands the values on.
    bool cwWaiting = true;
    control->SetCwBusy([&cwWaiting] { return cwWaiting; });
    control->PollTriggerFired();
    control->Idle();
    EXPECT_TRUE(control->PollRequested());
    EXPECT_FALSE(control->Polling());
    cwWaiting = false;
    control->Idle();
    EXPECT_FALSE(control->PollRequested());
    EXPECT_TRUE(control->Polling());
    control->RequestPoll();
    control->Idle();
    EXPECT_TRUE(control->PollRequested()) << "no second poll while one is on its way";
    ASSERT_TRUE(deliverUntil([&] { return !control->Polling(); }));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.back(), std::make_pair(ModeOfName("SSB"), 14250.0));
    EXPECT_EQ(armed, std::vector<int>{500});
    control->Idle();
    ASSERT_TRUE(deliverUntil([&] { return !control->Polling(); }));

    // Nobody follows the radio: no read, no re-arm; following again asks for a poll.
    std::size_t armedBefore = armed.size();
    following = false;
    control->RequestPoll();
    control->Idle();
    EXPECT_FALSE(control->Polling());
    EXPECT_EQ(armed.size(), armedBefore);
    following = true;
    control->Idle();
    ASSERT_TRUE(deliverUntil([&] { return !control->Polling(); }));
    EXPECT_EQ(armed.size(), armedBefore + 1);

    // A reply with a letter among the frequency's digits: an error of the poll, counted,
    // nothing handed on, shown, and tried again after the retry pause; the next good
    // poll hands the values on again.
    std::size_t takenBefore = taken.size();
    bench.peer->patch = "0001X";
    bench.peer->patchAt = 2;
    control->RequestPoll();
    control->Idle();
    ASSERT_TRUE(deliverUntil([&] { return !control->Polling(); }));
    EXPECT_EQ(taken.size(), takenBefore);
    EXPECT_EQ(armed.back(), 2000) << "retried after the first pause";
    EXPECT_EQ(control->PollErrors(), 1);
    EXPECT_EQ(control->LastPollError(), static_cast<int>(RadioError::BadReply));
    EXPECT_EQ(control->Status(), RadioStatus::Failing);
    EXPECT_NE(control->StatusText().find("retrying"), std::string::npos) << control->StatusText();
    EXPECT_TRUE(control->Running());
    bench.peer->patch.clear();
    control->RequestPoll();
    control->Idle();
    ASSERT_TRUE(deliverUntil([&] { return !control->Polling(); }));
    ASSERT_GT(taken.size(), takenBefore);
    EXPECT_EQ(taken.back(), std::make_pair(ModeOfName("SSB"), 14250.0));
    EXPECT_EQ(control->PollErrors(), 1);
    EXPECT_EQ(control->Status(), RadioStatus::Answering);
    EXPECT_EQ(control->StatusText(), "");

    // Falling silent: not answering, retried with growing pauses, never disabled; the
    // last values stay for Ctrl+R.
    EXPECT_EQ(control->FrequencyText(), "14,250KHz");
    bench.peer->silent = true;
    for (int expectedPause : {2000, 4000}) {
        control->RequestPoll();
        control->Idle();
        ASSERT_TRUE(deliverUntil([&] { return !control->Polling(); }));
        EXPECT_EQ(control->Status(), RadioStatus::NotAnswering);
        EXPECT_EQ(armed.back(), expectedPause);
    }
    EXPECT_EQ(control->StatusText(), "Radio: not answering, retrying");
    EXPECT_TRUE(control->Running());
    EXPECT_EQ(control->FrequencyText(), "14,250KHz");
    EXPECT_TRUE(notifier.shown.empty()) << notifier.shown.back().text;
    EXPECT_EQ(runningChanges, std::vector<bool>{true});

    // It answers again: back to normal, the values flow again.
    bench.peer->silent = false;
    takenBefore = taken.size();
    control->PollTriggerFired();
    control->Idle();
    ASSERT_TRUE(deliverUntil([&] { return !control->Polling(); }));
    EXPECT_EQ(control->Status(), RadioStatus::Answering);
    EXPECT_EQ(taken.size(), takenBefore + 1);
    EXPECT_EQ(armed.back(), 500);

    control->Stop();
    EXPECT_FALSE(control->Running());
    EXPECT_EQ(runningChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(control->FrequencyText(), "");
}

TEST_F(RadioControlTest, StoppingEndsATransactionInProgressAtOnce)
{
    config.Hardware_RadioMaxTries = 6;
    control->SetTiming({3000, 3000, 3000}); // a silent radio would hold a poll for 18 s
    ASSERT_TRUE(control->Start());
    ASSERT_TRUE(deliverUntil([&] { return control->Opened(); }));
    bench.settled();
    bench.peer->silent = true;
    control->RequestPoll();
    control->Idle();
    ASSERT_TRUE(control->Polling());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the poll waits for its reply
    auto before = std::chrono::steady_clock::now();
    control->Stop();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_LT(took.count(), 1500) << "the thread is joined once the wait in progress ends";
    EXPECT_FALSE(control->Running());
    EXPECT_EQ(runningChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(control->DeliverResults()) << "nothing of the stopped run comes back";
    EXPECT_TRUE(notifier.shown.empty());

    // Started again on the same port, it answers as before.
    bench.peer->silent = false;
    ASSERT_TRUE(control->Start());
    ASSERT_TRUE(deliverUntil([&] { return control->Opened(); }));
    control->RequestPoll();
    control->Idle();
    ASSERT_TRUE(deliverUntil([&] { return !control->Polling(); }));
    EXPECT_EQ(control->Status(), RadioStatus::Answering);
    EXPECT_EQ(control->FrequencyText(), "14,250KHz");
}

TEST_F(RadioControlTest, StartFailuresLeaveNoRadio)
{
    config.Hardware_RadioType = "Nothing Here";
    EXPECT_FALSE(control->Start());
    EXPECT_EQ(notifier.shown.back().text, "Radio error number 1\rPress Help for details");
    config.Hardware_RadioType = "../secrets";
    EXPECT_FALSE(control->Start());
    EXPECT_NE(notifier.shown.back().text.find("names no file"), std::string::npos);
    config.Hardware_RadioType = Ascii;
    ports.serial = [](const SerialSettings &settings) { return MakeSerialChannel(settings, "/nonexistent/tty"); };
    RadioControl broken(config, notifier, ports);
    broken.SetThreadStarter(ChannelThreadStarter());
    EXPECT_TRUE(broken.Start()) << "the port opens on the radio's thread";
    for (int i = 0; i < 500 && broken.Running(); ++i) {
        broken.DeliverResults();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(broken.Running());
    EXPECT_NE(notifier.shown.back().text.find("/nonexistent/tty"), std::string::npos);
    config.Hardware_RadioType = "";
    EXPECT_FALSE(control->Start());
    EXPECT_TRUE(runningChanges.empty());
}

/// The radio of the run behind a rig-control daemon at 127.0.0.1:port, with short waits.
struct DaemonRadioRun {
    explicit DaemonRadioRun(int port)
    {
        SetProgramDir(dir.path());
        std::filesystem::create_directories(RadiosDir());
        std::filesystem::create_directories(SaveDir());
        TRadioDefinition definition = shipped("Rig Daemon");
        definition.daemon = "127.0.0.1:" + std::to_string(port);
        TIniFile ini(RadiosDir() + "/Rig Daemon.rig");
        WriteRadioDefinition(ini, definition);
        ini.UpdateFile();
        config.Hardware_RadioType = "Rig Daemon";
        config.Hardware_RadioPollRate = 100;
        RadioPorts ports{nullptr, [](const std::string &host, int number) {
                             return MakeTcpChannel(host, std::to_string(number), false, 1000);
                         }};
        control = std::make_unique<RadioControl>(config, notifier, ports);
        control->SetThreadStarter(ChannelThreadStarter());
        control->SetTiming({200, 200, 200});
        control->SetPollTimer([this](int ms) { armed.push_back(ms); }, [] {});
        control->AddReceiver([] { return true; }, [this](int, double kHz) { taken.push_back(kHz); });
        control->OnRunningChanged([this](bool running) { runningChanges.push_back(running); });
        control->OnGaveUp([this] { ++gaveUp; });
    }
    /// Runs the results that come back from the radio's thread until done (about five seconds at most).
    template <typename Done>
    bool deliverUntil(Done done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            if (!control->DeliverResults())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    /// The retry pause is over: the next idle moment opens the link again or polls.
    void retryDue()
    {
        control->PollTriggerFired();
        control->Idle();
    }
    test::TempDir dir{"daemonradio"};
    TConfigRecord config{};
    RecordingNotifier notifier;
    std::unique_ptr<RadioControl> control;
    std::vector<int> armed;
    std::vector<double> taken;
    std::vector<bool> runningChanges;
    int gaveUp = 0;
};

TEST(RadioControlDaemon, ASilentStartIsRetriedAndADroppedConnectionIsOpenedAgain)
{
    ChannelRuntime runtime;
    const int port = test::freeTcpPort();
    DaemonRadioRun run(port);
    int gateAsked = 0;
    run.control->SetReconnectGate([&gateAsked](std::function<void(bool)> ready) {
        ++gateAsked;
        ready(true);
    });

    // A daemon whose radio is silent: connections are taken (by the kernel) and never answered.
    auto silent = std::make_unique<QTcpServer>();
    ASSERT_TRUE(silent->listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
    ASSERT_TRUE(run.control->Start());
    ASSERT_TRUE(run.deliverUntil([&] { return run.control->Status() == RadioStatus::NotAnswering; }))
        << (run.notifier.shown.empty() ? "" : run.notifier.shown.back().text);
    EXPECT_TRUE(run.control->Running()) << "never disabled";
    EXPECT_FALSE(run.control->Opened());
    EXPECT_EQ(run.control->StatusText(), "Radio: not answering, retrying");
    EXPECT_EQ(run.armed, std::vector<int>{2000}) << "tried again after the first pause";
    EXPECT_TRUE(run.notifier.shown.empty()) << run.notifier.shown.back().text;
    EXPECT_TRUE(run.runningChanges.empty());
    run.retryDue();
    ASSERT_TRUE(run.deliverUntil([&] { return run.armed.size() == 2; }));
    EXPECT_EQ(run.armed.back(), 4000) << "the pause grows";
    EXPECT_EQ(run.control->Status(), RadioStatus::NotAnswering);

    // The silent daemon goes and the real one comes on the same port: the dropped
    // connection is opened anew, the radio answers and the polls run.
    silent.reset();
    auto daemon = std::make_unique<RigDaemon>(port);
    ASSERT_TRUE(daemon->ok);
    for (int i = 0; i < 4 && !run.control->Opened(); ++i) {
        run.retryDue();
        std::size_t before = run.armed.size();
        run.deliverUntil([&] { return run.control->Opened() || run.armed.size() > before; });
    }
    ASSERT_TRUE(run.control->Opened()) << run.control->StatusText();
    EXPECT_EQ(run.control->Status(), RadioStatus::Answering);
    EXPECT_EQ(run.control->StatusText(), "");
    EXPECT_EQ(run.runningChanges, std::vector<bool>{true});
    run.retryDue();
    ASSERT_TRUE(run.deliverUntil([&] { return !run.taken.empty(); }));
    EXPECT_DOUBLE_EQ(run.taken.back(), 145000.0) << "the dummy radio's frequency";

    // The daemon ends: the connection is lost, told as such, and tried again with growing
    // pauses while nobody answers; whatever the radio needs is asked for first.
    daemon.reset();
    run.retryDue();
    ASSERT_TRUE(run.deliverUntil([&] { return run.control->Status() == RadioStatus::Reconnecting; }));
    EXPECT_NE(run.control->StatusText().find("Radio: connection lost, reconnecting"), std::string::npos)
        << run.control->StatusText();
    EXPECT_FALSE(run.control->Opened());
    int asked = gateAsked;
    std::size_t pauses = run.armed.size();
    run.retryDue();
    ASSERT_TRUE(run.deliverUntil([&] { return run.armed.size() > pauses; }));
    EXPECT_EQ(gateAsked, asked + 1);
    EXPECT_EQ(run.control->Status(), RadioStatus::Reconnecting);
    EXPECT_NE(run.control->StatusText().find(std::to_string(port)), std::string::npos) << run.control->StatusText();
    EXPECT_GT(run.armed.back(), run.armed[pauses - 1]) << "the pause grows";

    // It is back: reopened, polled again.
    daemon = std::make_unique<RigDaemon>(port);
    ASSERT_TRUE(daemon->ok);
    std::size_t takenBefore = run.taken.size();
    run.retryDue();
    ASSERT_TRUE(run.deliverUntil([&] { return run.control->Opened(); })) << run.control->StatusText();
    run.retryDue();
    ASSERT_TRUE(run.deliverUntil([&] { return run.taken.size() > takenBefore; }));
    EXPECT_EQ(run.control->Status(), RadioStatus::Answering);
    EXPECT_TRUE(run.notifier.shown.empty()) << run.notifier.shown.back().text;
    EXPECT_EQ(run.gaveUp, 0);

    // What the radio needs cannot run again (its daemon could not be started): the radio stops.
    run.control->SetReconnectGate([](std::function<void(bool)> ready) { ready(false); });
    daemon.reset();
    run.retryDue();
    ASSERT_TRUE(run.deliverUntil([&] { return run.control->Status() == RadioStatus::Reconnecting; }));
    run.retryDue();
    EXPECT_FALSE(run.control->Running());
    EXPECT_EQ(run.gaveUp, 1);
    EXPECT_EQ(run.runningChanges, (std::vector<bool>{true, true, false}));
}

TEST(RadioControlDaemon, NoDaemonAnsweringAndNoneToStartSaysWhereToChooseOne)
{
    ChannelRuntime runtime;
    const int nobody = test::freeTcpPort();
    DaemonRadioRun run(nobody);
    ASSERT_TRUE(run.control->Start());
    ASSERT_TRUE(run.deliverUntil([&] { return !run.control->Running(); }));
    ASSERT_EQ(run.notifier.shown.size(), 1u);
    const std::string &text = run.notifier.shown.back().text;
    EXPECT_EQ(text.rfind("Radio daemon not reachable: ", 0), 0u) << text;
    EXPECT_NE(text.find("127.0.0.1:" + std::to_string(nobody)), std::string::npos) << text;
    EXPECT_NE(text.find("choose the radio's model in the setup"), std::string::npos) << text;
    EXPECT_EQ(run.gaveUp, 1);

    // With a model the program starts the daemon itself: no such hint.
    DaemonSettingsFile settings;
    settings.radio.model = 1;
    SaveDaemonSettings(settings, DaemonSettingsFileName());
    EXPECT_EQ(RigDaemonStartHint(), "");
}

} // namespace
} // namespace vellum
