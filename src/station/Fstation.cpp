#include "Fstation.h"

#include "Ftextkeyers.h"

#include "Fmorsekb.h"
#include "Fbuttonframe.h"
#include "Fports.h"
#include "Fradiodb.h"
#include "Fscanner.h"
#include "Fstationdaemons.h"
#include "channels.h"
#include "portmap.h"
#include "banddecoder.h"

#include "program/programcontext.h"
#include "program/setupchanges.h"
#include "host/Fwindowhost.h"
#include "host/Fwindowservices.h"
#include "config/configrecord.h"
#include "logstore/services.h"
#include "qso/qsoentry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>

#include <cmath>

namespace vellum {

// --- the station parts -----------------------------------------------------------------

TStation::TStation(WindowHost &host)
    : QObject(&host), m_host(host), m_context(host.Context()), m_keyer(new TCwKeyer(host)),
      m_daemons(new TStationDaemons(host.Context().Config(), host.Notifier(), this))
{
    setObjectName(QStringLiteral("Station"));
    auto serial = [&host](const SerialSettings &settings) -> std::unique_ptr<ByteChannel> {
        std::vector<std::string> problems;
        PortMap ports = PortMap::Load(problems);
        for (const std::string &problem : problems)
            host.Notifier().warning(PortMap::FileName() + ": " + problem);
        return MakeSerialChannel(settings, ports.DevicePath(settings.comNumber));
    };
    auto tcp = [](const std::string &address, int port) { return MakeTcpChannel(address, std::to_string(port), false, 3000); };
    m_ports = {serial, tcp};
    m_rotator = std::make_unique<Rotator>(host.Context().Config(), host.Notifier(), serial, tcp);
    m_rotator->OnStatus([this](const std::string &text) {
        if (m_control)
            m_control->ShowStatus(text);
        if (!text.empty() && text.front() == '!')
            QApplication::beep();
    });
    m_rotator->OnActiveChanged([this](bool) { m_host.QsoMenusChanged(); });
    setUpRadio();
    host.Context().Running().Provide<RadioService>(m_radio.get());
    host.Context().Running().Provide<KeyerService>(m_keyer);
    m_keyer->SetTextKeyerFactory([this](const KeyerChoice &choice) {
        std::string problem;
        std::unique_ptr<TextKeyer> keyer = MakeTextKeyer(choice, m_context.Config(), problem);
        if (!problem.empty())
            m_host.Notifier().warning(problem + "; the key line keys meanwhile");
        return keyer;
    });
}

TStation::~TStation()
{
    // The host is going (its children go with it); the program context stays until after.
    m_context.Running().Withdraw<KeyerService>(m_keyer);
    m_context.Running().Withdraw<RadioService>(m_radio.get());
    if (m_radio->Running() && keysOnRadioPort())
        m_keyer->UseRadioLines(nullptr);
    m_radio.reset();
}

int TStation::QsoBand() const
{
    QsoEntry *entry = m_host.Entry();
    return entry ? entry->Index(QsoList::Band) + 1 : 0;
}

void TStation::Turn(int heading) { m_rotator->Turn(heading, QsoBand()); }

void TStation::Halt() { m_rotator->Halt(); }

void TStation::TurnToBearing(bool longPath)
{
    QsoEntry *entry = m_host.Entry();
    int bearing = entry ? entry->Bearing().value_or(0) : 0;
    int azimuth = bearing + (longPath ? 180 : 0);
    if (m_control)
        m_control->SetHeading(azimuth);
    Turn(azimuth);
}

void TStation::RestartRotator()
{
    m_rotator->Shutdown();
    m_rotator->Start();
}

TRotateForm *TStation::OpenRotatorControl()
{
    if (!m_control) {
        m_control = new TRotateForm(*this, m_host.QsoWindow());
        m_host.Windows().ApplyWindowStyle(m_control);
    }
    m_control->show();
    m_control->raise();
    m_control->activateWindow();
    return m_control;
}

// --- the radio -------------------------------------------------------------------------------

bool TStation::keysOnRadioPort() const
{
    std::uint8_t port = m_context.Config().hardware_cwport;
    return port == 5 || port == 6; // DTR or RTS of the radio's port
}

void TStation::setUpRadio()
{
    RadioPorts ports = m_ports;
    // The radio opens its port on its own thread, with the port map read when it starts.
    ports.serial = [this](const SerialSettings &settings) {
        auto channel = std::make_unique<TSerialChannel>(settings, m_radioDevices.DevicePath(settings.comNumber));
        m_radioPort = channel.get();
        return std::unique_ptr<ByteChannel>(std::move(channel));
    };
    m_radio = std::make_unique<RadioControl>(m_host.Context().Config(), m_host.Notifier(), ports);
    m_radio->SetThreadStarter(ChannelThreadStarter());
    m_radio->SetWake([this] { QMetaObject::invokeMethod(this, [this] { m_radio->DeliverResults(); }, Qt::QueuedConnection); });
    m_radio->KeepIgnoreModeIn(m_host.Context().Station().ignoreRadioMode);
    // The keyer may hold the radio's device for its lines: it lets go before the radio opens it.
    m_radio->OnStarting([this] {
        std::vector<std::string> problems;
        m_radioDevices = PortMap::Load(problems);
        for (const std::string &problem : problems)
            m_host.Notifier().warning(PortMap::FileName() + ": " + problem);
        if (keysOnRadioPort())
            m_keyer->ReleaseComPort();
    });
    m_radio->OnStopping([this] {
        if (keysOnRadioPort())
            m_keyer->UseRadioLines(nullptr);
    });
    m_radio->OnStatusChanged([this] { showRadioStatus(); });
    // A broken link to a daemon radio is opened again once its daemon runs (started
    // again when the program had started it); a radio that gave up needs its daemon no more.
    m_radio->SetReconnectGate([this](std::function<void(bool)> ready) { m_daemons->WhenRadioReady(std::move(ready)); });
    m_radio->OnGaveUp([this] { m_daemons->StopRadioDaemon(); });
    m_radio->OnIgnoreModeChanged([this] {
        m_host.QsoMenusChanged();
        if (QsoEntry *entry = m_host.Entry())
            entry->RadioStateChanged();
    });
    m_pollTimer = new QTimer(this);
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { m_radio->PollTriggerFired(); });
    m_radio->SetPollTimer([this](int ms) { m_pollTimer->start(ms); }, [this] { m_pollTimer->stop(); });
    m_radio->AddReceiver([this] { return qsoFollowsRadio(); },
                         [this](int mode, double kHz) {
                             if (QsoEntry *entry = m_host.Entry())
                                 entry->RadioReport(mode, kHz);
                         });
    m_radio->OnValuesShown([this] {
        if (m_frequencyWindow)
            m_frequencyWindow->ShowValues();
    });
    m_radio->OnRunningChanged([this](bool running) { radioRunningChanged(running); });
    m_host.Context().Station().frequencyText = [this] { return m_radio->FrequencyText(); };
}

void TStation::showRadioStatus()
{
    QString text = QString::fromStdString(m_radio->StatusText());
    if (QLabel *panel = m_host.StatusPanel(QStringLiteral("M_Radio"))) {
        panel->setText(text);
        panel->setVisible(!text.isEmpty());
    }
    if (m_frequencyWindow)
        m_frequencyWindow->ShowStatus(text);
}

bool TStation::qsoFollowsRadio() const
{
    QsoEntry *entry = m_host.Entry();
    return entry && entry->Mode() == QsoWindowMode::AddRealTime;
}

void TStation::radioRunningChanged(bool running)
{
    TConfigRecord &config = m_host.Context().Config();
    m_host.Context().Station().radioConnected = running;
    // The keyer keys through the running radio's own port.
    if (running && keysOnRadioPort() && m_radioPort && m_radioPort->NativeHandle() >= 0)
        m_keyer->UseRadioLines(std::make_shared<DeviceModemLines>(m_radioPort->NativeHandle()));
    if (!running) {
        config.ReopenFreqWindow = m_frequencyWindow != nullptr && m_frequencyWindow->isVisible();
        if (m_frequencyWindow)
            m_frequencyWindow->close();
        delete m_frequencyWindow;
    } else if (config.ReopenFreqWindow && !m_frequencyWindow) {
        OpenFrequencyWindow();
    }
    m_host.QsoMenusChanged();
    if (QsoEntry *entry = m_host.Entry())
        entry->RadioStateChanged();
}

void TStation::StartStopRadio()
{
    if (m_radio->Running()) {
        m_radio->Stop();
        m_daemons->StopRadioDaemon(); // one the program started for it; the next start starts it again
    } else {
        StartRadio();
    }
}

void TStation::StartRadio()
{
    // A radio behind a daemon starts once the daemon answers.
    m_daemons->WhenRadioReady([this](bool ready) {
        if (ready && !m_radio->Running() && m_radio->Start() && qsoFollowsRadio())
            m_pollTimer->start(m_host.Context().Config().Hardware_RadioPollRate);
    });
}

TSetRadioFrequency *TStation::OpenFrequencyWindow()
{
    if (!m_radio->Running())
        return nullptr;
    if (!m_frequencyWindow) {
        m_frequencyWindow = new TSetRadioFrequency(*this, m_host.MainWindow());
        m_frequencyWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_host.Windows().ApplyWindowStyle(m_frequencyWindow);
    }
    m_frequencyWindow->show();
    m_frequencyWindow->raise();
    m_frequencyWindow->activateWindow();
    return m_frequencyWindow;
}

void TStation::OpenScanner()
{
    if (!m_radio->Running())
        return;
    TScanner scanner(*this, m_host.MainWindow());
    m_host.Windows().ApplyWindowStyle(&scanner);
    scanner.exec();
}

void TStation::OpenPanorama()
{
    if (!m_radio->CanReadSMeter())
        return;
    TPanorama panorama(*this, m_host.MainWindow());
    m_host.Windows().ApplyWindowStyle(&panorama);
    panorama.exec();
}

void TStation::OpenRadioDatabase()
{
    bool wasRunning = m_radio->Running();
    m_radio->Stop();
    bool saved = false;
    {
        // The editor's test radio lets go of the port when the editor goes.
        TRadioDB editor(*this, m_host.MainWindow());
        m_host.Windows().ApplyWindowStyle(&editor);
        saved = editor.exec() == QDialog::Accepted;
    }
    if (!saved && wasRunning)
        StartStopRadio();
    m_host.QsoMenusChanged();
}

void TStation::ToggleIgnoreMode() { m_radio->SetIgnoreMode(!m_radio->IgnoreMode()); }

namespace {

/// The QSO window's keys while "Special Keys CW/RTTY" is on: F1 to F8 send the CW keyboard's
/// macros, Esc stops the keyer while it sends. True when the key was taken.
bool specialKey(WindowHost &host, TCwKeyer &keyer, const QKeyEvent &key)
{
    if (!host.SpecialKeys())
        return false;
    QsoEntry *entry = host.Entry();
    if (!entry || entry->Mode() != QsoWindowMode::AddRealTime) {
        host.SetSpecialKeys(false); // only real-time entry has them
        return false;
    }
    if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) {
        if (!keyer.Idle()) {
            keyer.Abort();
            return true;
        }
        host.SetSpecialKeys(false); // Esc leaves the add mode, and the special keys with it
        return false;
    }
    int number = TButtonFrame::KeyNumberOf(key.key(), key.modifiers());
    if (number < 1 || number > 8)
        return false;
    if (keyer.Keyboard())
        keyer.SendFunctionKey(number);
    else
        host.SetSpecialKeys(false); // no window to send the macro with
    return true;
}

void registerKeyer(WindowHost &host, TStation *station)
{
    TCwKeyer &keyer = station->Keyer();
    host.AddQsoMenuItem({"&Window", "CWKeyboard1", "CW Keyboard", QKeySequence(Qt::ALT | Qt::Key_K),
                         [&keyer] { keyer.OpenKeyboard(); }});
    host.AddQsoMenuItem({"&QSO", "SpecialKeys1", "Special Keys CW/RTTY", {},
                         [&host] { host.SetSpecialKeys(!host.SpecialKeys()); }, {},
                         [&host] { return host.Entry() && host.Entry()->Mode() == QsoWindowMode::AddRealTime; },
                         [&host] { return host.SpecialKeys(); }});
    host.SetQsoKeyHandler(station, [&host, &keyer](const QKeyEvent &key) { return specialKey(host, keyer, key); });
    // The keyboard reopens with the QSO window when it was open as the last one closed.
    host.Handle(HostMessage::QsoWindowOpened, station, [&host, &keyer] {
        if (host.Context().Config().WindowPos[WindowIndex::CW].Open)
            keyer.OpenKeyboard();
    });
    host.Handle(HostMessage::QsoWindowClosed, station, [&host, &keyer] {
        host.Context().Config().WindowPos[WindowIndex::CW].Open = keyer.Keyboard() != nullptr;
        if (TMorseKb *keyboard = keyer.Keyboard())
            keyboard->close();
        host.SetSpecialKeys(false);
    });
}

} // namespace

TStation *StationOf(WindowHost &host) { return host.findChild<TStation *>(QStringLiteral("Station"), Qt::FindDirectChildrenOnly); }

namespace {

void registerRadioMenu(WindowHost &host, TStation &station)
{
    const QString menu = QStringLiteral("R&adio");
    RadioControl &radio = station.Radio();
    auto running = [&radio] { return radio.Running(); };
    TConfigRecord &config = host.Context().Config();
    host.AddMenuItem({menu, "Panorama1", "&Panorama", {}, [&station] { station.OpenPanorama(); }, {},
                      [&radio] { return radio.CanReadSMeter(); }});
    host.AddMenuItem({menu, "Scanner1", "&Scanner", {}, [&station] { station.OpenScanner(); }, {}, running});
    host.AddMenuItem({menu, "SetFrequency1", "Set &Frequency", QKeySequence(Qt::SHIFT | Qt::Key_F12),
                      [&station] { station.OpenFrequencyWindow(); }, {}, running});
    auto startStop = [&station] { station.StartStopRadio(); };
    host.AddMenuItem({menu, "StartRadio1", "Start Radio", {}, startStop, {},
                      [&config] { return !config.Hardware_RadioType.view().empty(); }, nullptr,
                      [&radio] { return radio.Running() ? QStringLiteral("Stop Radio") : QStringLiteral("Start Radio"); }});
    host.AddMenuItem({menu, "IgnoreMode1", "Ignore Mode in real-time", {}, [&station] { station.ToggleIgnoreMode(); }, {},
                      running, [&host] { return host.Context().Station().ignoreRadioMode; }});
    host.AddMenuItem({"&File", "Radios1", "R&adios", {}, [&station] { station.OpenRadioDatabase(); }});
    // The polls of the radio run at idle moments.
    host.AddIdleHook(&station, [&radio] { radio.Idle(); });
    // The configured radio starts with the program.
    QTimer::singleShot(0, &station, [&station] { station.StartRadio(); });
    // New radio settings from the setup: stopped before, started after.
    host.AddSetupStep(&station, {QStringLiteral("stop the radio"), SetupPhase::Stop, 10,
                                 [&station](const SetupChanges &changes, TConfigRecord &) {
                                     if (!changes.radio)
                                         return;
                                     station.Radio().Stop();
                                     station.Daemons().StopRadioDaemon();
                                 }});
    host.AddSetupStep(&station, {QStringLiteral("start the radio"), SetupPhase::Start, 10,
                                 [startStop](const SetupChanges &changes, const TConfigRecord &live) {
                                     if (changes.radio && !live.Hardware_RadioType.empty())
                                         startStop();
                                 }});
    // Keying on the radio's port lines needs a running radio.
    host.AddSetupStep(&station, {QStringLiteral("key on the radio's port only while it runs"), SetupPhase::Start, 20,
                                 [&radio](const SetupChanges &, TConfigRecord &live) {
                                     const bool keysOnRadioPort =
                                         live.hardware_cwport == 5 || live.hardware_cwport == 6;
                                     if (keysOnRadioPort && !radio.Running())
                                         live.hardware_cwport = 1;
                                 }});
    // The key line is checked and opened again whenever the setup is saved: its port, the
    // radio's port or the device behind it may have changed, or been plugged in meanwhile.
    host.AddSetupStep(&station,
                      {QStringLiteral("open the key line again"), SetupPhase::Start, 30,
                       [&station](const SetupChanges &, TConfigRecord &) { station.Keyer().ReevaluateInterface(); }});
}

} // namespace

void RegisterStationWindows(WindowHost &host)
{
    auto *station = new TStation(host);
    Rotator &rotator = station->RotatorUnit();
    auto active = [&rotator] { return rotator.Active(); };
    const QString menu = QStringLiteral("Rotator");
    host.AddQsoMenuItem({menu, "ShortPath1", "Short Path", QKeySequence(Qt::Key_F11),
                         [station] { station->TurnToBearing(false); }, {}, active});
    host.AddQsoMenuItem({menu, "LongPath1", "Long Path", QKeySequence(Qt::CTRL | Qt::Key_F11),
                         [station] { station->TurnToBearing(true); }, {}, active});
    host.AddQsoMenuItem({menu, "StopRotator1", "Stop Rotator", QKeySequence(Qt::ALT | Qt::Key_F11),
                         [station] { station->Halt(); }, {}, active});
    host.AddQsoMenuItem({menu, "Parameters1", "Parameters", {}, [station] { station->OpenRotatorControl(); }});
    host.AddMenuItem({"&File", "CommunicationPorts1", "Communication Ports", {}, [&host] {
                          TPortsDialog dialog(host.Notifier(), host.MainWindow());
                          host.Windows().ApplyWindowStyle(&dialog);
                          dialog.exec();
                      }});
    registerRadioMenu(host, *station);
    TStationDaemons *daemons = &station->Daemons();
    // The rotator (and its daemon) runs while a QSO window is open.
    auto startRotator = [&rotator, &host, daemons] {
        daemons->WhenRotatorReady([&rotator, &host] {
            if (host.QsoWindow())
                rotator.Start();
        });
    };
    auto stopRotator = [&rotator, daemons] {
        rotator.Shutdown();
        daemons->StopRotatorDaemon();
        return true;
    };
    host.Handle(HostMessage::QsoWindowOpened, station, startRotator);
    host.Handle(HostMessage::QsoWindowClosed, station, stopRotator);
    // New rotator settings from the setup: stopped before, started after the windows
    // followed them, while a QSO window is open.
    host.AddSetupStep(station, {QStringLiteral("stop the rotator"), SetupPhase::Stop, 40,
                                [stopRotator](const SetupChanges &changes, TConfigRecord &) {
                                    if (changes.rotator)
                                        stopRotator();
                                }});
    host.AddSetupStep(station, {QStringLiteral("restart the rotator"), SetupPhase::Follow, 10,
                                [&host, startRotator](const SetupChanges &changes, TConfigRecord &) {
                                    if (changes.rotator && host.QsoWindow())
                                        startRotator();
                                }});
    registerKeyer(host, station);
    // Each QSO window's band goes out on the band decoder's port.
    host.Handle(HostMessage::QsoWindowOpened, station, [&host] {
        if (QsoEntry *entry = host.Entry())
            entry->AttachBandListener(
                std::make_unique<BandDecoderOutput>(host.Context().Config(), host.Context().Notifier()));
    });
    // Polls of the radio wait while the keyer has text to send.
    station->SetCwBusy([&keyer = station->Keyer()] { return !keyer.Idle(); });
}

} // namespace vellum
