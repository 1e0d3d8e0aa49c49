#include "Fcluster.h"

#include "Fputout.h"
#include "Fspotsound.h"
#include "Fterminal.h"
#include "Fterminaldialogs.h"
#include "spotannounce.h"

#include "program/programcontext.h"
#include "program/setupchanges.h"
#include "host/Fwindowhost.h"
#include "host/Fwindowservices.h"
#include "config/configrecord.h"
#include "logstore/Ftext.h"
#include "logstore/services.h"
#include "logstore/trim.h"
#include "logstore/paths.h"
#include "logstore/qsotables.h"
#include "qso/qsoentry.h"
#include "station/keyerservice.h"
#include "station/radioservice.h"

#include <QTimer>

namespace vellum {

TClusterStation::TClusterStation(WindowHost &host)
    : QObject(&host), m_host(host), m_running(host.Context().Running())
{
    setObjectName(QStringLiteral("Cluster"));
    m_running.Provide<SpotService>(this);
    // Rescaling gives every control the program's fonts: the terminals take a fixed pitch again.
    host.Handle(HostMessage::WindowsRescaled, this, [this] {
        for (QPointer<TPacketW> &terminal : m_terminals)
            if (terminal)
                terminal->KeepFixedPitch();
    });
    // The spot list follows a new capacity and ranks again after new settings.
    m_settingsListening = host.Context().ListenToSettings([this](const TConfigRecord &) {
        if (TSpotListService *list = Spots())
            list->SettingsChanged();
    });
}

TClusterStation::~TClusterStation()
{
    m_running.Withdraw<SpotService>(this);
    // The host is going already; the services of the run stay until after it.
    if (auto *radio = m_running.Find<RadioService>(); radio && m_radioReceiver != 0)
        radio->RemoveReceiver(m_radioReceiver);
    Shutdown();
}

void TClusterStation::Shutdown()
{
    for (QPointer<TPacketW> &terminal : m_terminals) {
        delete terminal.data();
        terminal = nullptr;
    }
    stopSpotList();
    if (m_announcer)
        m_announcer->Cancel();
}

std::vector<TSpotRecord> TClusterStation::CurrentSpots() const
{
    return m_spots ? m_spots->List().Spots() : std::vector<TSpotRecord>();
}

void TClusterStation::AddDecodedSpot(const DecodedSpotReport &spot)
{
    if (m_spots)
        m_spots->AddDecodedSpot(spot);
}

namespace {

bool bringUp(QWidget *window)
{
    if (!window)
        return false;
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace

bool TClusterStation::ShowSpotList() { return bringUp(m_spotList); }

bool TClusterStation::ShowTerminal(TerminalKind kind)
{
    TPacketW *terminal = Terminal(kind);
    if (!bringUp(terminal))
        return false;
    terminal->Typing()->setFocus();
    return true;
}

TConfigRecord &TClusterStation::Config() const { return m_host.Context().Config(); }
UserNotifier &TClusterStation::Notifier() const { return m_host.Notifier(); }
bool TClusterStation::FakeMode() const { return m_host.Context().Station().fakeMode; }

void TClusterStation::SpotLine(const std::string &line)
{
    if (m_spots)
        m_spots->Receive(line);
    if (m_spotReceiver)
        m_spotReceiver(line);
}

void TClusterStation::SuspendSpotDisplay(bool suspended)
{
    if (m_spotList)
        m_spotList->HoldDisplay(suspended);
}

TPutoutW *TClusterStation::SpotList() const { return m_spotList; }
TSpotListService *TClusterStation::Spots() const { return m_spots; }

Tsndthread &TClusterStation::Announcer()
{
    if (!m_announcer) {
        TConfigRecord &config = Config();
        m_announcer = std::make_unique<Tsndthread>(std::make_unique<QtSoundPlayer>(), [&config](const TSpotRecord &spot) {
            auto voice = static_cast<SpotVoice>(config.Packet_DXVoice.get());
            return AnnouncementSounds(spot, voice, OnSpotAlertList(config, spot.Call.view()), SoundsDir());
        });
        m_announcer->SetSoundCardBusy([this] { return m_soundCardOwned.load(); });
    }
    return *m_announcer;
}

void TClusterStation::updateSpotList()
{
    bool feeds = false;
    for (const QPointer<TPacketW> &terminal : m_terminals)
        feeds = feeds || (terminal && terminal->Settings().checkSpots);
    if (feeds && !m_spots) {
        m_spots = new TSpotListService(*this);
        m_spotList = new TPutoutW(*this, *m_spots);
        m_host.Windows().ApplyWindowStyle(m_spotList);
        m_spotList->show();
        followRadio();
    } else if (!feeds) {
        stopSpotList();
    }
}

void TClusterStation::stopSpotList()
{
    delete m_spotList.data(); // stores the column widths
    delete m_spots.data();    // writes the spot file and stores the sort order
}

void TClusterStation::followRadio()
{
    auto *radio = m_host.Context().Running().Find<RadioService>();
    if (m_radioReceiver != 0 || !radio)
        return;
    m_radioReceiver = radio->AddReceiver([this] { return m_spotList && m_spotList->FollowsRadio(); },
                                         [this](int, double kHz) {
                                             if (m_spotList)
                                                 m_spotList->RadioFrequency(kHz);
                                         });
}

TPacketW *TClusterStation::Terminal(TerminalKind kind) const { return m_terminals[kind == TerminalKind::Packet ? 0 : 1]; }

void TClusterStation::OpenTerminals()
{
    for (TerminalKind kind : {TerminalKind::Packet, TerminalKind::Rtty})
        ReopenTerminal(kind);
}

void TClusterStation::openTerminal(TerminalKind kind)
{
    auto *terminal = new TPacketW(kind, *this);
    if (!terminal->Open()) {
        delete terminal;
        return;
    }
    terminal->SetFakeMode(FakeMode() && kind == TerminalKind::Packet);
    m_host.Windows().ApplyWindowStyle(terminal);
    terminal->KeepFixedPitch();
    terminal->show();
    m_terminals[kind == TerminalKind::Packet ? 0 : 1] = terminal;
}

bool TClusterStation::ReopenTerminal(TerminalKind kind)
{
    CloseTerminal(kind);
    if (ReadTerminalSettings(Config(), kind).Enabled())
        openTerminal(kind);
    updateSpotList();
    m_host.QsoMenusChanged();
    return Terminal(kind) != nullptr;
}

void TClusterStation::CloseTerminal(TerminalKind kind)
{
    QPointer<TPacketW> &terminal = m_terminals[kind == TerminalKind::Packet ? 0 : 1];
    delete terminal.data();
    terminal = nullptr;
    updateSpotList();
}

bool TClusterStation::CanAnnounce() const
{
    if (Terminal(TerminalKind::Packet))
        return true;
    TPacketW *second = Terminal(TerminalKind::Rtty);
    return second && second->Settings().Tcp() && second->Settings().checkSpots;
}

bool TClusterStation::AnnounceDx()
{
    std::vector<TPacketW *> targets;
    for (TPacketW *terminal : {Terminal(TerminalKind::Packet), Terminal(TerminalKind::Rtty)}) {
        if (!terminal || terminal->Page())
            continue; // a terminal reading a web page takes no announcements
        bool second = terminal->Kind() == TerminalKind::Rtty;
        if (second && (!terminal->Settings().checkSpots || (targets.size() > 0 && !Config().RTTY_CheckOtherW)))
            continue;
        targets.push_back(terminal);
    }
    if (targets.empty())
        return false;
    Announcement start;
    if (QsoEntry *entry = m_host.Entry())
        start.call = Trim(entry->Text(QsoField::Call));
    // The DX's frequency is where the radio listens; in split it listens on the other one.
    if (auto *radio = m_host.Context().Running().Find<RadioService>(); radio && !radio->FrequencyText().empty()) {
        const RadioState &state = radio->Last();
        start.kHz = state.rxKHz;
        start.qsxKHz = state.split ? state.secondKHz : 0;
    }
    TAnnounceDialog dialog(start, targets.front());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    std::string text = dialog.Result().Text();
    for (TPacketW *terminal : targets) {
        if (FakeMode())
            SpotLine(text); // fake mode: the announcement is a spot as if received
        else
            terminal->TypeText(ScreenText(text) + QChar('\r')); // the announcement is cp1252
    }
    return true;
}

namespace {

/// What the spot list hears from the rest of the program: idle time, changes of
/// the log and the settings, the periodic backup, the "/S" file and the setup's steps.
void registerSpotListHooks(WindowHost &host, TClusterStation *cluster)
{
    host.AddIdleHook(cluster, [cluster] {
        TSpotListService *list = cluster->Spots();
        auto *keyer = cluster->Host().Context().Running().Find<KeyerService>();
        if (list && (!keyer || keyer->Idle()))
            list->ProcessQueue();
    });
    auto rerank = [cluster] {
        if (TSpotListService *list = cluster->Spots())
            list->RequestRerank();
    };
    for (HostMessage message : {HostMessage::LogChanged, HostMessage::QsoWindowOpened, HostMessage::QsoWindowClosed})
        host.Handle(message, cluster, rerank);
    host.Handle(HostMessage::PeriodicBackup, cluster, [cluster] {
        if (TSpotListService *list = cluster->Spots(); list && cluster->Config().DefQSO_BackupDX)
            list->SaveSpotFile();
    });
    host.SetCommandLineFileReader(cluster, [cluster](const std::string &file) {
        if (TSpotListService *list = cluster->Spots())
            list->FeedFile(file);
    });
    host.AddSetupStep(cluster, {QStringLiteral("rank the spots again"), SetupPhase::Start, 60,
                                [cluster](const SetupChanges &changes, TConfigRecord &) {
                                    if (TSpotListService *list = cluster->Spots(); list && changes.grayNowIgnored)
                                        list->Rerank();
                                }});
    // Sound announcements need a sound that plays; the user is asked.
    host.AddSetupStep(cluster, {QStringLiteral("test the announcement sound"), SetupPhase::Check, 10,
                                [&host](const SetupChanges &, TConfigRecord &live) {
                                    constexpr std::int32_t CwAnnounce = 1;
                                    if (live.Packet_DXVoice > CwAnnounce && !RunSoundTest(host))
                                        live.Packet_DXVoice = 0; // "System Beep"
                                }});
}

/// New terminal settings from the setup: the terminal closes before and opens
/// again after, when its type has a link.
void registerTerminalSetupSteps(WindowHost &host, TClusterStation *cluster)
{
    struct TerminalSettings {
        TerminalKind kind;
        bool SetupChanges::*changed;
        std::uint8_t TConfigRecord::*type;
        int order;
    };
    for (const TerminalSettings terminal :
         {TerminalSettings{TerminalKind::Packet, &SetupChanges::packetTerminal, &TConfigRecord::TNC_Type, 20},
          TerminalSettings{TerminalKind::Rtty, &SetupChanges::secondTerminal, &TConfigRecord::RTTY_Type, 30}}) {
        const QString name = terminal.kind == TerminalKind::Packet ? QStringLiteral("the packet terminal")
                                                                   : QStringLiteral("the second terminal");
        host.AddSetupStep(cluster, {QStringLiteral("close ") + name, SetupPhase::Stop, terminal.order,
                                    [cluster, terminal](const SetupChanges &changes, TConfigRecord &) {
                                        if (changes.*terminal.changed)
                                            cluster->CloseTerminal(terminal.kind);
                                    }});
        host.AddSetupStep(cluster, {QStringLiteral("reopen ") + name, SetupPhase::Start, terminal.order + 20,
                                    [cluster, terminal](const SetupChanges &changes, TConfigRecord &live) {
                                        if (changes.*terminal.changed && live.*terminal.type > 1)
                                            cluster->ReopenTerminal(terminal.kind);
                                    }});
    }
}

} // namespace

void RegisterClusterWindows(WindowHost &host)
{
    auto *cluster = new TClusterStation(host);
    host.AddQsoMenuItem({"&QSO", "AnnounceDX1", "&Announce DX", QKeySequence(Qt::ALT | Qt::Key_A),
                         [cluster] { cluster->AnnounceDx(); }, {}, [cluster] { return cluster->CanAnnounce(); }});
    host.AddQsoMenuItem({"&Window", "Switchtopacket1", "Switch to packet", QKeySequence(Qt::ALT | Qt::Key_P),
                         [cluster] { cluster->ShowTerminal(TerminalKind::Packet); }, {},
                         [cluster] { return cluster->Terminal(TerminalKind::Packet) != nullptr; }});
    host.AddQsoMenuItem({"&Window", "SwitchtoRTTY1", "Switch to RTTY", {},
                         [cluster] { cluster->ShowTerminal(TerminalKind::Rtty); }, {},
                         [cluster] { return cluster->Terminal(TerminalKind::Rtty) != nullptr; }});
    host.AddQsoMenuItem({"&Window", "DXSpots1", "DX spots", {}, [cluster] { cluster->ShowSpotList(); }, {},
                         [cluster] { return cluster->Spots() != nullptr; }});
    registerTerminalSetupSteps(host, cluster);
    registerSpotListHooks(host, cluster);
    host.AddExitStep(cluster, [cluster] { cluster->Shutdown(); });
    // The terminals open once the program runs.
    QTimer::singleShot(0, cluster, [cluster] { cluster->OpenTerminals(); });
}

} // namespace vellum
