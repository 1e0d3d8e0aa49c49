#include "Fcwkeyer.h"

#include "Fmorsedialog.h"
#include "Fmorsekb.h"
#include "Fsidetone.h"
#include "Ftextkeyers.h"
#include "portmap.h"

#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "host/Fwindowservices.h"
#include "config/configrecord.h"
#include "logstore/fileio.h"
#include "logstore/services.h"
#include "qso/qsoentry.h"

#include <algorithm>
#include <cmath>

namespace vellum {

TCwKeyer::TCwKeyer(WindowHost &host) : QObject(&host), m_host(host), m_sidetone(std::make_unique<TSidetone>())
{
    setObjectName(QStringLiteral("CwKeyer"));
    PublishSettings();
    ProgramContext &context = host.Context();
    m_sender =
        std::make_unique<TMorseSender>([&context] { return context.SettingsSnapshot(); }, m_port, m_sidetone.get());
    ReevaluateInterface();
}

TCwKeyer::~TCwKeyer()
{
    if (m_textKeyer)
        m_textKeyer->Close(); // WinKeyer's host close at exit
    m_sender.reset(); // the thread ends before the line and the sidetone go
    m_port.Replace(nullptr);
}

void TCwKeyer::PublishSettings()
{
    m_host.Context().PublishSettings();
    if (m_textKeyer) {
        const KeyerSettings settings = m_host.Context().SettingsOf<KeyerSettings>();
        if (settings.wpm != m_textKeyerSpeed) {
            m_textKeyerSpeed = settings.wpm;
            m_textKeyer->SetSpeed(settings.wpm);
        }
    }
}

void TCwKeyer::SetTextKeyerFactory(TextKeyerFactory factory)
{
    m_textKeyerFactory = std::move(factory);
    ReevaluateInterface();
}

bool TCwKeyer::useTextKeyer()
{
    const KeyerChoice choice = LoadKeyerChoice(KeyerChoiceFileName());
    if (choice.kind == KeyerKind::KeyLine || !m_textKeyerFactory) {
        dropTextKeyer();
        return false;
    }
    if (m_textKeyer && choice == m_textKeyerChoice)
        return true;
    dropTextKeyer(); // the old keyer lets go before the new one opens
    m_textKeyerChoice = choice;
    m_textKeyer = m_textKeyerFactory(choice);
    if (!m_textKeyer)
        return false;
    TextKeyerEvents events;
    events.status = [this](const std::string &problem) {
        m_textKeyerProblem = QString::fromStdString(problem);
        emit TextKeyerStatus(m_textKeyerProblem);
    };
    events.sent = [this](std::size_t characters) { textKeyerSent(characters); };
    events.speedControl = [this](int wpm) { followKeyerSpeed(wpm); };
    events.paddleEcho = [this](const std::string &text) { emit PaddleEcho(QString::fromLatin1(text.c_str())); };
    m_textKeyer->SetEvents(std::move(events));
    const KeyerSettings settings = m_host.Context().SettingsOf<KeyerSettings>();
    m_textKeyerSpeed = settings.wpm;
    m_textKeyer->Open();
    m_textKeyer->SetSpeed(settings.wpm);
    return true;
}

bool TCwKeyer::offerRadioKeyer(const KeyerSettings &settings)
{
    using Interface = KeyerSettings::Interface;
    const bool radioLine = settings.keyInterface == Interface::RadioDtr || settings.keyInterface == Interface::RadioRts;
    if (!radioLine || !m_textKeyerFactory || !RadioRunsThroughDaemon(m_host.Context().Config()))
        return false;
    // The daemon holds the radio's port: its DTR or RTS cannot key here. Rather than key
    // nothing without a word, the radio's own keyer through the daemon is offered.
    if (m_radioKeyerDeclined)
        return true; // keys nothing, as was said
    const Answer answer = m_host.Notifier().confirm(
        "The radio runs through the rig daemon, which holds its port: CW cannot key its DTR or RTS line.\n\n"
        "Key the CW with the radio's own keyer through the rig daemon?",
        Buttons::YesNo);
    if (answer != Answer::Yes) {
        m_radioKeyerDeclined = true;
        m_host.Notifier().warning("CW keys nothing: the radio's port is the rig daemon's (CW Parameters, Keyer)");
        return true;
    }
    KeyerChoice choice = LoadKeyerChoice(KeyerChoiceFileName());
    choice.kind = KeyerKind::Radio;
    try {
        SaveKeyerChoice(choice, KeyerChoiceFileName());
    } catch (const EFileError &error) {
        m_host.Notifier().warning(error.what());
    }
    useTextKeyer();
    return true;
}

void TCwKeyer::dropTextKeyer()
{
    if (m_textKeyer)
        m_textKeyer->Close();
    m_textKeyer.reset();
    m_textPending.clear();
    if (!m_textKeyerProblem.isEmpty()) {
        m_textKeyerProblem.clear();
        emit TextKeyerStatus(m_textKeyerProblem);
    }
}

void TCwKeyer::textKeyerSent(std::size_t characters)
{
    m_textPending.erase(0, std::min(characters, m_textPending.size()));
}

void TCwKeyer::followKeyerSpeed(int wpm)
{
    // The keyer's own speed control (WinKeyer's pot) sets both speeds, as "+" and "-" do.
    TConfigRecord &config = m_host.Context().Config();
    if (wpm < 5 || wpm > 99 || (config.Speed == wpm && config.wpm == wpm))
        return;
    config.Speed = wpm;
    config.wpm = wpm;
    m_textKeyerSpeed = wpm; // the keyer has it already
    PublishSettings();
    if (m_keyboard)
        m_keyboard->SettingsChanged(); // its title shows the speed
}

bool TCwKeyer::Idle() const { return m_textKeyer ? m_textKeyer->Idle() && m_textPending.empty() : m_sender->Idle(); }

void TCwKeyer::Queue(std::string_view text)
{
    if (!m_textKeyer) {
        m_sender->Queue(text);
        return;
    }
    m_textPending += text;
    m_textKeyer->Send(text);
}

void TCwKeyer::Abort()
{
    m_sender->Abort();
    if (m_textKeyer) {
        m_textKeyer->Abort();
        m_textPending.clear();
    }
}

void TCwKeyer::DeleteLast()
{
    if (!m_textKeyer)
        m_sender->DeleteLast();
}

std::string TCwKeyer::Buffer() const { return m_textKeyer ? m_textPending : m_sender->Buffer(); }

void TCwKeyer::ReevaluateInterface()
{
    PublishSettings();
    if (useTextKeyer()) {
        m_port.Replace(nullptr); // the text keyer keys: no line is held
        return;
    }
    KeyerSettings settings = m_host.Context().SettingsOf<KeyerSettings>();
    if (offerRadioKeyer(settings)) {
        m_port.Replace(nullptr);
        return;
    }
    std::string device;
    if (!m_radioLines) {
        std::vector<std::string> problems;
        device = PortMap::Load(problems).DevicePath(settings.comPort);
    }
    m_port.Replace(nullptr); // a COM device held for its lines is closed before it is opened again
    std::string error;
    std::unique_ptr<KeyLine> line = OpenKeyLine(settings, m_radioLines, device, error);
    if (!error.empty())
        m_host.Notifier().warning(error);
    m_port.Replace(std::move(line));
}

void TCwKeyer::UseRadioLines(std::shared_ptr<ModemLines> lines)
{
    m_radioLines = std::move(lines);
    ReevaluateInterface();
}

void TCwKeyer::ReleaseComPort()
{
    m_port.Replace(nullptr);
}

void TCwKeyer::ChangeSpeed(int step)
{
    TConfigRecord &config = m_host.Context().Config();
    int speed = config.Speed, wpm = config.wpm;
    if (step > 0 ? (speed > 58 || wpm > 58) : (speed < 7 || wpm < 7))
        return;
    config.Speed = speed + step;
    config.wpm = wpm + step;
    PublishSettings();
}

int TCwKeyer::DisplayedWpm() const
{
    return static_cast<int>(std::lround(m_host.Context().SettingsOf<KeyerSettings>().Timing().DisplayedWpm()));
}

MacroEnvironment TCwKeyer::Environment() const
{
    QsoEntry *entry = m_host.Entry();
    return CurrentMacroEnvironment(m_host.Context().Config(), entry ? entry->MacroFields() : QsoMacroFields{});
}

void TCwKeyer::SendFunctionKey(int key)
{
    MacroExpansion expansion = MacroExpand(key, m_host.Context().Config().CWKEYS, Environment(), m_host.Notifier());
    Queue(KeyerUpperCase(expansion.text) + " ");
    if (expansion.enterQso)
        EnterQso();
}

void TCwKeyer::EnterQso()
{
    QsoEntry *entry = m_host.Entry();
    if (entry && entry->Mode() == QsoWindowMode::AddRealTime)
        entry->AddQso();
}

TMorseKb *TCwKeyer::Keyboard() const { return m_keyboard.data(); }

TMorseKb *TCwKeyer::OpenKeyboard()
{
    if (!m_keyboard) {
        m_keyboard = new TMorseKb(*this, m_host.MainWindow());
        m_host.Windows().ApplyWindowStyle(m_keyboard);
        m_host.Windows().RestoreWindowPos(m_keyboard, WindowIndex::CW);
    }
    m_keyboard->show();
    m_keyboard->raise();
    m_keyboard->activateWindow();
    return m_keyboard;
}

void TCwKeyer::OpenSettings(QWidget *parent)
{
    Abort();
    TMorseDialog dialog(*this, parent);
    m_host.Windows().ApplyWindowStyle(&dialog);
    dialog.exec();
}


} // namespace vellum
