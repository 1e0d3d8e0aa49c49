// The radio in the program: the "R&adio" menu, the poll loop feeding the QSO
// window, "Radio Frequency control", a silent radio retried without freezing the program,
// and the definition editor with its test console - against a simulated radio
// speaking the shipped ASCII command set on a pseudo-terminal.

#include "testsupport/radiopeers.h"
#include "testsupport/Fstationpeers.h"

#include "station/Fradiodb.h"
#include "station/Fscanner.h"
#include "station/Fdaemonprocess.h"
#include "station/Fstation.h"
#include "station/Fstationdaemons.h"
#include "station/daemonsetup.h"
#include "station/portmap.h"

#include "app/testing/Fprogram.h"
#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "program/setupchanges.h"
#include "config/configrecord.h"
#include "logstore/paths.h"
#include "logstore/qsotables.h"
#include "qso/Fqso.h"
#include "qso/qsoentry.h"
#include "testsupport/Fwindowtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>

namespace vellum {
namespace {

class RadioWindowTest : public test::ProgramTest {
protected:
    RadioWindowTest() : ProgramTest(VELLUM_DEFAULT_DATA_DIR, "radio") {}
    void SetUp() override
    {
        ASSERT_TRUE(cable.ok && peer.Start());
        config.LASTLOG = "<none>";
        config.Hardware_RadioType = "ASCII Semicolon CAT";
        config.Hardware_RadioCOMPort = 2;
        config.Hardware_RadioPollRate = 100;
        config.Hardware_RadioMaxTries = 1;
        config.ReopenFreqWindow = false;
        config.DefQSO_band = 5;
    }
    /// The program with a new log open in real time; the radio port is COM2 (the cable's
    /// end unless another device is given).
    void openLog(const std::string &radioDevice = {})
    {
        program.Start({RegisterQsoWindows, RegisterStationWindows});
        PortMap ports;
        ports.SetDevicePath(2, radioDevice.empty() ? cable.a : radioDevice);
        ports.Save();
        chooser.file = QString::fromStdString(program.SaveFile("RADIO.VLL"));
        main->NewClick();
        QCoreApplication::processEvents();
        station = StationOf(main->Host());
        ASSERT_NE(station, nullptr);
        station->Radio().SetTiming({300, 300, 300});
        station->Radio().SetRetry({300, 600});
    }
    /// Starts the radio (when the start with the program came before the ports file) and waits for its port.
    void startRadio()
    {
        if (!station->Radio().Running())
            mainAction("StartRadio1")->trigger();
        ASSERT_TRUE(station->Radio().Running()) << lastMessage();
        ASSERT_TRUE(runUntil([&] { return station->Radio().Opened(); })) << lastMessage();
    }
    QAction *mainAction(const char *name) { return main->findChild<QAction *>(name); }
    TDaemonProcess &radioDaemon() { return station->Daemons().RadioDaemon(); }
    /// The radio is the rig-control daemon's, at 127.0.0.1:port, started by the program with model.
    void useRigDaemon(int model, int port)
    {
        config.Hardware_RadioType = "Rig Daemon";
        DaemonSettingsFile daemons;
        daemons.radio = {model, 0, "127.0.0.1:" + std::to_string(port)};
        SaveDaemonSettings(daemons, DaemonSettingsFileName());
    }
    QsoEntry &entry() { return *main->Host().Entry(); }
    /// Runs the event loop and the idle work (where polls run) until done or about five seconds passed.
    template <typename Done>
    bool runUntil(Done done)
    {
        for (int i = 0; i < 250 && !done(); ++i) {
            QTest::qWait(20);
            main->AppIdle();
        }
        return done();
    }

    test::PtyPair cable;
    test::AsciiRadio peer{cable.b};
    TStation *station = nullptr;
};

TEST_F(RadioWindowTest, TheQsoWindowFollowsTheRadioAndASilentRadioIsRetriedWithoutFreezingIt)
{
    openLog();
    QAction *startStop = mainAction("StartRadio1");
    ASSERT_NE(startStop, nullptr);
    startRadio();
    main->UpdateRadioMenus();
    EXPECT_EQ(startStop->text(), "Stop Radio");
    EXPECT_TRUE(mainAction("SetFrequency1")->isEnabled());
    EXPECT_TRUE(mainAction("Panorama1")->isEnabled()) << "the definition reads the S meter";
    EXPECT_TRUE(main->Host().Context().Station().radioConnected);

    // The radio moves to 40 m CW: the QSO window follows at the next polls.
    test::SimulatedState state = peer.State();
    state.vfoA = 7010250;
    state.mode = 3;
    peer.SetState(state);
    station->Radio().RequestPoll();
    ASSERT_TRUE(runUntil([&] { return entry().Index(QsoList::Band) + 1 == BandOfFreq(7010); }));
    EXPECT_EQ(entry().Index(QsoList::Mode) + 1, ModeOfName("CW"));
    EXPECT_EQ(entry().Text(QsoField::Freq), "7010.25") << "the QSO takes the exact frequency";

    // "Ignore Mode in real-time": the band still follows, the mode no longer.
    mainAction("IgnoreMode1")->trigger();
    main->UpdateRadioMenus();
    EXPECT_TRUE(mainAction("IgnoreMode1")->isChecked());
    state.vfoA = 14200000;
    state.mode = 2;
    peer.SetState(state);
    ASSERT_TRUE(runUntil([&] { return entry().Index(QsoList::Band) + 1 == BandOfFreq(14200); }));
    EXPECT_EQ(entry().Index(QsoList::Mode) + 1, ModeOfName("CW"));
    mainAction("IgnoreMode1")->trigger();

    // Ctrl+R in a note adds the frequency text.
    entry().AppendRadioFrequency(QsoField::QsoNote);
    EXPECT_EQ(entry().Text(QsoField::QsoNote), "14,200KHz");

    // The radio falls silent: shown as not answering in the status panel and the
    // frequency window's caption, retried, never disabled.
    TSetRadioFrequency *window = station->OpenFrequencyWindow();
    ASSERT_NE(window, nullptr);
    QLabel *panel = main->Host().StatusPanel("M_Radio");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());
    std::size_t messages = notifier.shown.size();
    peer.silent = true;
    station->Radio().RequestPoll();
    ASSERT_TRUE(runUntil([&] { return station->Radio().Status() == RadioStatus::NotAnswering; }));
    EXPECT_EQ(panel->text(), "Radio: not answering, retrying");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(window->windowTitle().endsWith("Radio: not answering, retrying")) << window->windowTitle().toStdString();
    EXPECT_TRUE(station->Radio().Running());
    EXPECT_EQ(notifier.shown.size(), messages) << "no message box for a radio that does not answer";

    // While a poll waits for the silent radio, the QSO window answers at once: keys typed
    // into the call field show up, and a zero timer of the user-interface thread fires
    // within 50 ms every time.
    ASSERT_TRUE(runUntil([&] { return station->Radio().Polling(); }));
    auto *call = main->Host().QsoWindow()->findChild<QLineEdit *>("FQso_Call");
    ASSERT_NE(call, nullptr);
    call->setFocus();
    QTest::keyClicks(call, "DL1ABC");
    EXPECT_EQ(call->text(), "DL1ABC");
    qint64 worst = 0;
    int samples = 0;
    while (station->Radio().Polling() && samples < 200) {
        QElapsedTimer clock;
        clock.start();
        bool fired = false;
        QTimer::singleShot(0, main.get(), [&fired] { fired = true; });
        while (!fired && clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        worst = std::max(worst, clock.elapsed());
        ++samples;
        main->AppIdle(); // the idle step that used to run the poll on this thread
        QTest::qWait(10);
    }
    EXPECT_GE(samples, 5) << "sampled through the poll's wait of 300 ms";
    EXPECT_LT(worst, 50) << "the user-interface thread waited on the radio";
    RecordProperty("worst_event_loop_ms", static_cast<int>(worst));
    RecordProperty("event_loop_samples", samples);

    // It answers again: the state goes, the polls feed the QSO window again.
    peer.silent = false;
    state.vfoA = 21074000;
    peer.SetState(state);
    ASSERT_TRUE(runUntil([&] { return station->Radio().Status() == RadioStatus::Answering; }));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(window->windowTitle(), "Radio Frequency control");
    ASSERT_TRUE(runUntil([&] { return entry().Index(QsoList::Band) + 1 == BandOfFreq(21074); }));

    // "Stop Radio" stops it, also in the middle of a transaction with a silent radio.
    peer.silent = true;
    station->Radio().RequestPoll();
    ASSERT_TRUE(runUntil([&] { return station->Radio().Polling(); }));
    QElapsedTimer stopping;
    stopping.start();
    startStop->trigger();
    EXPECT_LT(stopping.elapsed(), 1500);
    EXPECT_FALSE(station->Radio().Running());
    main->UpdateRadioMenus();
    EXPECT_EQ(startStop->text(), "Start Radio");
    EXPECT_FALSE(mainAction("SetFrequency1")->isEnabled());
    EXPECT_FALSE(main->Host().Context().Station().radioConnected);
    EXPECT_TRUE(config.ReopenFreqWindow) << "the window was open when the radio stopped";
    EXPECT_EQ(station->FrequencyWindow(), nullptr);

    // Started again, the frequency window comes back.
    peer.silent = false;
    startStop->trigger();
    ASSERT_TRUE(station->Radio().Running()) << lastMessage();
    ASSERT_TRUE(runUntil([&] { return station->FrequencyWindow() != nullptr; }));
}

TEST_F(RadioWindowTest, NewRadioSettingsStopAndStartTheRadioAndKeyingOnItsPortNeedsItRunning)
{
    openLog();
    startRadio();
    WindowHost &host = main->Host();
    EXPECT_EQ(host.SetupStepNames(SetupPhase::Stop),
              (std::vector<QString>{QStringLiteral("stop the radio"), QStringLiteral("stop the rotator")}));
    TConfigRecord &live = host.Context().Config();
    SetupChanges radioChanged;
    radioChanged.radio = true;
    host.RunSetupSteps(SetupPhase::Stop, SetupChanges{}, live);
    EXPECT_TRUE(station->Radio().Running()) << "its settings did not change";
    host.RunSetupSteps(SetupPhase::Stop, radioChanged, live);
    EXPECT_FALSE(station->Radio().Running());

    live.hardware_cwport = 5; // DTR on the radio's port
    host.RunSetupSteps(SetupPhase::Start, SetupChanges{}, live);
    EXPECT_EQ(live.hardware_cwport, 1) << "no radio runs to key on";
    live.hardware_cwport = 5;
    host.RunSetupSteps(SetupPhase::Start, radioChanged, live);
    EXPECT_TRUE(station->Radio().Running());
    EXPECT_EQ(live.hardware_cwport, 5) << "the radio started before keying on its port was checked";
    ASSERT_TRUE(runUntil([&] { return station->Radio().Opened(); })) << lastMessage();
}

TEST_F(RadioWindowTest, TheFrequencyWindowSetsTheRadioAsItIsEdited)
{
    openLog();
    startRadio();
    mainAction("SetFrequency1")->trigger();
    TSetRadioFrequency *window = station->FrequencyWindow();
    ASSERT_NE(window, nullptr);
    auto *vfoA = window->findChild<QLineEdit *>("VfoA");
    auto *mode = window->findChild<QComboBox *>("RadioMode");
    ASSERT_TRUE(runUntil([&] { return vfoA->text() == "14250.00"; })) << vfoA->text().toStdString();
    EXPECT_EQ(mode->findText("SSTV"), -1) << "only modes the radio can be set to";

    vfoA->setText("14074.5");
    QTest::keyClick(vfoA, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return peer.State().vfoA == 14074500; }));
    QTest::keyClick(vfoA, Qt::Key_Up); // 0.5 kHz in a phone mode
    EXPECT_EQ(vfoA->text(), "14075.00");
    QTest::keyClick(vfoA, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(vfoA->text(), "14074.99");
    mode->setCurrentText("CW");
    ASSERT_TRUE(test::waitUntil([&] { return peer.State().mode == 3 && peer.State().vfoA == 14074990; }));
    QTest::keyClick(vfoA, Qt::Key_Up, Qt::ShiftModifier); // 1 kHz in CW
    EXPECT_EQ(vfoA->text(), "14075.99");

    // The radio changed by hand: the window shows it after the next read.
    ASSERT_TRUE(test::waitUntil([&] { return peer.State().vfoA == 14075990; }));
    test::SimulatedState state = peer.State();
    state.vfoA = 21025000;
    peer.SetState(state);
    window->findChild<QPushButton *>("ReadRadio")->click();
    ASSERT_TRUE(runUntil([&] { return vfoA->text() == "21025.00"; })) << vfoA->text().toStdString();
    test::SaveScreenshot(window, "radio-frequency.png");

    // Commas as the user types them: thousands in "7,030", a decimal comma in "7030,5".
    vfoA->setText("7,030");
    QTest::keyClick(vfoA, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return peer.State().vfoA == 7030000; })) << peer.State().vfoA;
    vfoA->setText("7030,5");
    QTest::keyClick(vfoA, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return peer.State().vfoA == 7030500; })) << peer.State().vfoA;
    // What is no frequency of a band is told and never sent.
    for (const char *text : {"7,03", "abc", "", "100000"}) {
        std::size_t sent = peer.Commands().size();
        vfoA->setText(text);
        QTest::keyClick(vfoA, Qt::Key_Return);
        QTest::qWait(50);
        EXPECT_EQ(lastMessage(), std::string("Not a frequency of a band (kHz): ") + text);
        EXPECT_EQ(peer.Commands().size(), sent) << text;
        EXPECT_EQ(peer.State().vfoA, 7030500) << text;
    }
}

TEST_F(RadioWindowTest, TheScannerTunesItsChannelsAndThePanoramaSweeps)
{
    openLog();
    startRadio();
    TScanChannel &channel = config.ScanChannel[4];
    channel.InUse = true;
    channel.Mode = static_cast<std::uint8_t>(ModeOfName("CW"));
    channel.Freq = 7010.0;
    channel.Freq2 = 7012.0;
    config.ScanDelay = 1;
    {
        TScanner scanner(*station, main.get());
        scanner.Scan();
        EXPECT_EQ(scanner.CurrentState(), TScanner::State::Scanning);
        // The split command follows the two frequencies, so wait for all three.
        ASSERT_TRUE(test::waitUntil([&] {
            test::SimulatedState state = peer.State();
            return state.vfoA == 7010000 && state.vfoB == 7012000 && state.txOnB;
        })) << "tuned to channel 5 with split to the second frequency";
        scanner.Stop();
        EXPECT_EQ(scanner.CurrentState(), TScanner::State::Idle);
        scanner.findChild<QTableWidget *>("Channels")->selectRow(0);
        scanner.ReadIntoSelected();
        ASSERT_TRUE(runUntil([&] { return config.ScanChannel[0].InUse; }));
        EXPECT_DOUBLE_EQ(config.ScanChannel[0].Freq, 7010.0);
        EXPECT_DOUBLE_EQ(config.ScanChannel[0].Freq2, 7012.0);
        scanner.findChild<QSpinBox *>("ScanDelay")->setValue(7);
    }
    EXPECT_EQ(config.ScanDelay, 7) << "the dwell time is stored when the window closes";

    TPanorama panorama(*station, main.get());
    panorama.findChild<QLineEdit *>("CentreFreq")->setText("7050");
    panorama.ScanColumn(0);
    ASSERT_TRUE(test::waitUntil([&] { return peer.State().vfoA == (7050 - panorama.Columns() / 2) * 1000; }));
    ASSERT_TRUE(runUntil([&] { return panorama.ColumnsRead() == 1; }));
    EXPECT_DOUBLE_EQ(panorama.FrequencyAt(12), 7050 - panorama.Columns() / 2 + 2);
}

TEST_F(RadioWindowTest, CancellingTheEditorAfterATestRunsTheRadioAgain)
{
    openLog();
    startRadio();
    // "R&adios": the radio stops while the editor is open; a Test opens the same port.
    bool tested = false;
    QTimer::singleShot(0, main.get(), [&] {
        auto *editor = qobject_cast<TRadioDB *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(station->Radio().Running());
        editor->TestRead();
        tested = editor->ConsoleText().endsWith("Last error = 0");
        editor->reject();
    });
    config.Personal_UserLevel = 3; // the radio definitions are an expert's
    main->UpdateLevelMenus();
    mainAction("Radios1")->trigger();
    EXPECT_TRUE(tested) << "the test read went through the port";
    ASSERT_TRUE(station->Radio().Running()) << lastMessage();
    ASSERT_TRUE(runUntil([&] { return station->Radio().Opened() || !station->Radio().Running(); }));
    ASSERT_TRUE(station->Radio().Opened()) << lastMessage();
    // It answers as before.
    test::SimulatedState state = peer.State();
    state.vfoA = 7020000;
    peer.SetState(state);
    station->Radio().RequestPoll();
    ASSERT_TRUE(runUntil([&] { return entry().Index(QsoList::Band) + 1 == BandOfFreq(7020); })) << lastMessage();
}

TEST_F(RadioWindowTest, TheDefinitionEditorTestsAndSavesDefinitions)
{
    openLog();
    station->Radio().Stop(); // as opening the editor does
    TRadioDB editor(*station, main.get());
    editor.show();
    EXPECT_EQ(editor.Shown().model, "ASCII Semicolon CAT") << "the configured radio is shown";
    EXPECT_NE(editor.List().Find("Binary Frame CAT"), nullptr);

    editor.TestRead();
    QString console = editor.ConsoleText();
    EXPECT_TRUE(console.contains("Cmd: Read Status")) << console.toStdString();
    EXPECT_TRUE(console.endsWith("Last error = 0")) << console.toStdString();
    EXPECT_EQ(editor.findChild<QListWidget *>("TestLog")->count() > 5, true);
    test::SaveScreenshot(&editor, "radio-database.png");

    editor.CopyRadio();
    EXPECT_EQ(editor.Shown().model, "&ASCII Semicolon CAT");
    EXPECT_EQ(editor.Shown().notes, "Cpy Text commands ending in ;");
    editor.SaveAndExit();
    EXPECT_TRUE(std::filesystem::exists(RadiosDir() + "/&ASCII Semicolon CAT.rig"));
    EXPECT_TRUE(config.Hardware_RadioType.view().empty()) << "no radio runs until one is chosen again";
}

TEST_F(RadioWindowTest, AnIc7300OnADeviceThatDoesNotExistIsNamedAndNoDaemonIsStarted)
{
    const int port = test::freeTcpPort();
    useRigDaemon(3073, port); // IC-7300
    const std::string missing = dir.file("ttyUSB0");
    openLog(missing);
    ASSERT_TRUE(runUntil([&] { return !notifier.shown.empty(); }));
    EXPECT_EQ(lastMessage(), "The radio daemon: " + missing +
                                 " does not exist (COM2, File > Communication Ports)\rrigctld is not started.");
    EXPECT_EQ(notifier.shown.size(), 1u) << "no \"Radio timed out\" after it";
    EXPECT_EQ(radioDaemon().ProcessId(), 0);
    EXPECT_FALSE(station->Radio().Running());
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", static_cast<quint16>(port));
    EXPECT_FALSE(probe.waitForConnected(300)) << "nothing listens where its daemon would";

    // A directory is no device either.
    std::filesystem::create_directories(missing);
    mainAction("StartRadio1")->trigger();
    ASSERT_TRUE(runUntil([&] { return notifier.shown.size() == 2; }));
    EXPECT_NE(lastMessage().find(missing + " is a directory, not a serial device"), std::string::npos) << lastMessage();
    EXPECT_EQ(radioDaemon().ProcessId(), 0);
}

TEST_F(RadioWindowTest, TheDaemonItStartedIsStartedAgainWhenItEndsAndTheRadioReconnects)
{
    const int port = test::freeTcpPort();
    useRigDaemon(1, port); // the dummy radio
    openLog();
    ASSERT_TRUE(runUntil([&] { return station->Radio().Opened(); })) << lastMessage();
    const qint64 first = radioDaemon().ProcessId();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(runUntil([&] { return station->Radio().FrequencyText() == "145,000KHz"; }));
    QLabel *panel = main->Host().StatusPanel("M_Radio");
    ASSERT_NE(panel, nullptr);

    // The daemon is killed: told, started again by the program, and the radio opens its
    // connection anew and follows the radio again.
    ::kill(static_cast<pid_t>(first), SIGKILL);
    ASSERT_TRUE(runUntil([&] { return lastMessage().find("rigctld ended") != std::string::npos; }));
    ASSERT_TRUE(runUntil([&] { return station->Radio().Status() == RadioStatus::Reconnecting; }))
        << station->Radio().StatusText();
    EXPECT_TRUE(panel->text().startsWith("Radio: connection lost, reconnecting")) << panel->text().toStdString();
    ASSERT_TRUE(runUntil([&] { return station->Radio().Opened(); })) << station->Radio().StatusText();
    const qint64 second = radioDaemon().ProcessId();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    std::vector<double> polled;
    const int receiver =
        station->Radio().AddReceiver([] { return true; }, [&polled](int, double kHz) { polled.push_back(kHz); });
    station->Radio().RequestPoll();
    ASSERT_TRUE(runUntil([&] { return !polled.empty(); })) << "the polls resume";
    EXPECT_DOUBLE_EQ(polled.back(), 145000.0);
    station->Radio().RemoveReceiver(receiver);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(station->Radio().Running());

    // "Stop Radio" stops the daemon the program started for it.
    mainAction("StartRadio1")->trigger();
    EXPECT_FALSE(station->Radio().Running());
    EXPECT_EQ(radioDaemon().ProcessId(), 0);
    EXPECT_TRUE(runUntil([&] { return ::kill(static_cast<pid_t>(second), 0) != 0; })) << "the process is gone";
}

TEST_F(RadioWindowTest, SavingTheSetupChecksTheKeyLineAgain)
{
    config.hardware_cwport = 1; // None
    openLog();
    std::size_t messages = notifier.shown.size();
    WindowHost &host = main->Host();
    TConfigRecord &live = host.Context().Config();
    // LPT1 chosen in the setup: the parallel port is opened at once, and here it is not there.
    live.hardware_cwport = 2;
    SetupChanges keyer;
    keyer.cwKeyer = true;
    host.RunSetupSteps(SetupPhase::Start, keyer, live);
    ASSERT_EQ(notifier.shown.size(), messages + 1);
    EXPECT_EQ(lastMessage(), "Could not open CW driver");
    // Saved again with nothing changed: checked again (the port may have come meanwhile).
    host.RunSetupSteps(SetupPhase::Start, SetupChanges{}, live);
    EXPECT_EQ(notifier.shown.size(), messages + 2);
    // Back to None: nothing to open, nothing to tell.
    live.hardware_cwport = 1;
    host.RunSetupSteps(SetupPhase::Start, keyer, live);
    EXPECT_EQ(notifier.shown.size(), messages + 2);
}

} // namespace
} // namespace vellum
