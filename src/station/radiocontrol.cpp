#include "radiocontrol.h"

#include "rigdaemon.h"

#include "config/configrecord.h"
#include "config/inifile.h"
#include "logstore/paths.h"
#include "logstore/services.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace vellum {

namespace {

constexpr std::uint8_t CwOnRadioDtr = 5;
constexpr std::uint8_t CwOnRadioRts = 6;

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += "\r" + line;
    return text;
}

} // namespace

SerialSettings RadioSerialSettings(const TRadioDefinition &definition, const TConfigRecord &config)
{
    SerialSettings s;
    s.comNumber = config.Hardware_RadioCOMPort;
    s.baud = config.Hardware_baudrate != 0 ? static_cast<int>(config.Hardware_baudrate) : definition.baud;
    s.dataBits = 7 + definition.dataBitsCode;
    s.parity = Parity::None;
    s.stopBits = 1 + definition.stopBitsCode;
    s.inSize = s.outSize = 1024;
    s.flow = FlowControl::None;
    // A line that keys CW is kept low here.
    s.dtr = config.hardware_cwport != CwOnRadioDtr && config.Hardware_DTRHigh;
    s.rts = config.hardware_cwport != CwOnRadioRts && config.Hardware_RTSHigh;
    return s;
}

std::optional<TRadioDefinition> LoadRadioDefinition(const std::string &directory, const std::string &model,
                                                    std::vector<std::string> &problems)
{
    std::optional<std::string> name = RadioFileName(model);
    if (!name) {
        problems.push_back("\"" + model + "\" names no file in " + directory);
        return std::nullopt;
    }
    std::string path = FindFileNoCase(directory, *name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    TIniFile ini(path);
    TRadioDefinition definition = ReadRadioDefinition(ini, problems);
    if (!problems.empty())
        return std::nullopt;
    return definition;
}

std::unique_ptr<RadioLink> MakeRadio(const TRadioDefinition &definition, const TConfigRecord &config,
                                     const RadioPorts &ports, const RadioTiming &timing, std::string &openError)
{
    if (!definition.daemon.empty()) {
        auto [host, port] = RigDaemonAddress(definition.daemon);
        std::unique_ptr<ByteChannel> channel = ports.tcp ? ports.tcp(host, port) : nullptr;
        if (!channel || !channel->Open()) {
            openError = "Radio daemon not reachable: " +
                        (channel ? channel->LastError() : host + ":" + std::to_string(port));
            return nullptr;
        }
        return std::make_unique<RigDaemonRadio>(definition, std::move(channel), timing);
    }
    RadioSettings settings{config.Hardware_RadioID, std::max<int>(config.Hardware_RadioMaxTries, 1),
                           config.Hardware_RadioCOMPort, timing};
    if (!definition.fileInterface.empty())
        return std::make_unique<TRadio>(definition, settings);
    std::unique_ptr<ByteChannel> channel = ports.serial ? ports.serial(RadioSerialSettings(definition, config)) : nullptr;
    if (!channel || !channel->Open()) {
        openError = channel ? channel->LastError() : "No serial port";
        return nullptr;
    }
    return std::make_unique<TRadio>(definition, settings, std::move(channel));
}

RadioControl::RadioControl(TConfigRecord &config, UserNotifier &notifier, RadioPorts ports)
    : m_config(config), m_notifier(notifier), m_ports(std::move(ports))
{
    m_timing.abort = &m_abort;
}

RadioControl::~RadioControl()
{
    // Whoever was told about the radio may be gone already: the thread just ends.
    m_runningChanged = nullptr;
    m_stopping = nullptr;
    m_statusChanged = nullptr;
    m_stopPoll = nullptr;
    Stop();
}

void RadioControl::SetTiming(const RadioTiming &timing)
{
    m_timing = timing;
    m_timing.abort = &m_abort;
}

void RadioControl::post(std::function<void()> function)
{
    m_mailbox.Post([this, run = m_run, function = std::move(function)] {
        if (run == m_run && Running())
            function();
    });
}

bool RadioControl::Start()
{
    if (Running() || m_config.Hardware_RadioType.view().empty())
        return Running();
    std::string model(m_config.Hardware_RadioType.view());
    std::vector<std::string> problems;
    std::optional<TRadioDefinition> definition;
    try {
        definition = LoadRadioDefinition(RadiosDir(), model, problems);
    } catch (const std::exception &e) { // the definition file could not be read
        m_notifier.error(e.what());
        return false;
    }
    if (!definition) {
        if (problems.empty())
            m_notifier.error("Radio error number 1\rPress Help for details");
        else
            m_notifier.error("The radio definition \"" + model + "\" cannot be used:" + joined(problems));
        return false;
    }
    definition->daemon = RigDaemonAddressOf(definition->daemon); // the setup's daemon address comes first
    if (m_starting)
        m_starting();
    ++m_run;
    m_abort = false;
    m_retryMs = 0;
    m_hasValues = false;
    m_needsOpen = false;
    m_opening = true;
    m_problem.clear();
    // The radio's thread opens the link with a copy of the settings: the setup may
    // change the configuration meanwhile.
    std::string hint = definition->daemon.empty() ? std::string() : RigDaemonStartHint();
    m_plan = std::make_shared<const OpenPlan>(
        OpenPlan{std::move(*definition), std::make_shared<const TConfigRecord>(m_config), std::move(hint)});
    m_worker = std::make_unique<RadioWorker>(m_threadStarter);
    setStatus(RadioStatus::Starting);
    m_worker->Queue([this] { connectLink(true); });
    return true;
}

void RadioControl::connectLink(bool atStart)
{
    // The radio's thread.
    try {
        if (m_linkLost)
            m_link.reset(); // the owner let go of the broken link's facts before asking for this
        m_linkLost = m_linkReady = false;
        if (!m_link) {
            std::string openError;
            std::unique_ptr<RadioLink> link =
                MakeRadio(m_plan->definition, *m_plan->config, m_ports, m_timing, openError);
            if (!link) {
                if (atStart)
                    post([this, message = openError + m_plan->hint] { giveUp(message); });
                else
                    post([this, openError] { linkDown(openError, true); });
                return;
            }
            link->OnValuesChanged([this] { m_linkChanged = true; });
            m_link = std::move(link);
        }
        if (!m_link->Init()) {
            std::string message =
                "Radio error number " + std::to_string(m_link->ErrorCode()) + "\rPress Help for details";
            post([this, message] { giveUp(message); });
            return;
        }
        m_linkReady = true;
        post([this, facts = m_link.get()] { opened(facts); });
    } catch (const std::exception &e) {
        if (m_abort)
            return;
        if (!m_link) { // a file transport that is missing
            post([this, message = std::string(e.what()) + "\rRadio interface has been disabled"] { giveUp(message); });
            return;
        }
        // Silent at its first command, or its connection broke: tried again later.
        m_linkLost = !m_link->Connected();
        post([this, why = std::string(e.what()), lost = m_linkLost] { linkDown(why, lost); });
    }
}

void RadioControl::opened(const RadioLink *link)
{
    m_opened = link;
    m_opening = m_needsOpen = false;
    m_retryMs = 0;
    m_problem.clear();
    setStatus(RadioStatus::Answering);
    m_announced = true;
    if (m_runningChanged)
        m_runningChanged(true);
    // One read at once, so that the radio's values are known ("$$", Ctrl+R, the
    // frequency window) before anybody follows the radio.
    if (Opened())
        Read({});
}

void RadioControl::linkDown(const std::string &why, bool lost)
{
    if (lost && m_opened && m_stopping)
        m_stopping(); // a user of the broken port's lines lets go
    m_opened = nullptr;
    m_opening = false;
    m_needsOpen = true;
    m_pollInFlight = false;
    m_problem = why;
    setStatus(lost ? RadioStatus::Reconnecting : RadioStatus::NotAnswering);
    retryLater();
}

void RadioControl::reconnect()
{
    m_opening = true;
    auto go = [this, run = m_run](bool ready) {
        if (run != m_run || !m_worker)
            return; // stopped meanwhile
        if (!ready) {
            giveUp({}); // whatever could not be started has told why
            return;
        }
        m_worker->Queue([this] { connectLink(false); });
    };
    if (m_reconnectGate && m_status == RadioStatus::Reconnecting)
        m_reconnectGate(go);
    else
        go(true);
}

void RadioControl::giveUp(const std::string &message)
{
    Stop();
    if (!message.empty())
        m_notifier.error(message);
    if (m_gaveUp)
        m_gaveUp();
}

void RadioControl::Stop()
{
    if (!m_worker)
        return;
    bool announced = m_announced;
    m_announced = false;
    if (announced && m_stopping)
        m_stopping();
    m_abort = true; // a transaction in progress ends at once
    m_worker->Finish([this] { m_link.reset(); });
    m_worker.reset();
    ++m_run;
    m_mailbox.Clear();
    m_opened = nullptr;
    m_pollRequest = m_pollInFlight = m_needsOpen = m_opening = false;
    setStatus(RadioStatus::Stopped);
    if (m_stopPoll)
        m_stopPoll();
    if (announced && m_runningChanged)
        m_runningChanged(false);
}

void RadioControl::setStatus(RadioStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (m_statusChanged)
        m_statusChanged();
}

std::string RadioControl::StatusText() const
{
    switch (m_status) {
    case RadioStatus::NotAnswering:
        return "Radio: not answering, retrying";
    case RadioStatus::Reconnecting: return "Radio: connection lost, reconnecting (" + m_problem + ")";
    case RadioStatus::Failing:
        return "Radio: " + RadioErrorText(m_lastPollError) + ", retrying";
    case RadioStatus::Starting:
        return "Radio: starting";
    default:
        return {};
    }
}

std::string RadioControl::FrequencyText() const
{
    return Running() && m_hasValues ? RadioFrequencyText(m_last) : std::string();
}

// --- operations on the radio's thread ---------------------------------------------------------------

RadioControl::Outcome RadioControl::runOnLink(const Operation &operation)
{
    Outcome outcome;
    if (!m_link || !m_linkReady) {
        outcome.skipped = true; // queued before the link broke, or while it is opened again
        return outcome;
    }
    m_linkChanged = false;
    try {
        outcome.ok = operation(*m_link);
        outcome.error = m_link->ErrorCode();
    } catch (const ERadioException &e) {
        outcome.timedOut = true;
        outcome.message = e.what();
        if (!m_link->Connected() && !m_abort) {
            m_linkLost = true;
            m_linkReady = false;
            outcome.linkLost = true;
        }
    }
    outcome.changed = m_linkChanged;
    outcome.state = m_link->Last();
    return outcome;
}

void RadioControl::submit(Operation operation, std::function<void(const Outcome &)> finish)
{
    if (!m_worker)
        return;
    m_worker->Queue([this, operation = std::move(operation), finish = std::move(finish)] {
        Outcome outcome = runOnLink(operation);
        if (!m_abort)
            post([this, outcome, finish] {
                settle(outcome);
                if (finish)
                    finish(outcome);
            });
    });
}

void RadioControl::settle(const Outcome &outcome)
{
    if (outcome.skipped)
        return;
    if (outcome.linkLost) {
        linkDown(outcome.message, true);
        return;
    }
    if (outcome.timedOut) {
        setStatus(RadioStatus::NotAnswering);
        retryLater();
        return;
    }
    if (outcome.ok || outcome.changed) {
        m_last = outcome.state;
        m_hasValues = m_hasValues || outcome.ok;
    }
    if (outcome.ok && m_status == RadioStatus::NotAnswering)
        setStatus(RadioStatus::Answering);
}

void RadioControl::Tune(int mode, bool split, double txKHz, double rxKHz, Done done)
{
    submit([=](RadioLink &link) { return link.SetRadio(mode, split, txKHz, rxKHz); },
           [this, done = std::move(done)](const Outcome &outcome) {
               if (outcome.changed)
                   valuesChanged();
               if (done)
                   done(outcome.ok);
           });
}

void RadioControl::SetVfoA(double kHz, Done done)
{
    submit([kHz](RadioLink &link) { return link.SetVfoA(kHz); },
           [this, done = std::move(done)](const Outcome &outcome) {
               if (outcome.changed)
                   valuesChanged();
               if (done)
                   done(outcome.ok);
           });
}

void RadioControl::Read(Done done)
{
    submit([](RadioLink &link) { return link.ReadStatus(); },
           [this, done = std::move(done)](const Outcome &outcome) {
               if (outcome.ok && m_valuesShown)
                   m_valuesShown();
               if (done)
                   done(outcome.ok);
           });
}

void RadioControl::ReadSMeterAt(double kHz, std::function<void(std::optional<int>)> done)
{
    auto level = std::make_shared<int>(0);
    submit(
        [kHz, level](RadioLink &link) {
            bool tuned = link.SetVfoA(kHz);
            *level = link.ReadSMeter();
            return tuned;
        },
        [level, done = std::move(done)](const Outcome &outcome) {
            if (done)
                done(outcome.timedOut ? std::nullopt : std::optional<int>(*level));
        });
}

// --- the poll loop ------------------------------------------------------------------------------------

void RadioControl::SetPollTimer(std::function<void(int)> arm, std::function<void()> stop)
{
    m_armPoll = std::move(arm);
    m_stopPoll = std::move(stop);
}

int RadioControl::AddReceiver(std::function<bool()> wants, std::function<void(int, double)> take)
{
    m_receivers.push_back({m_nextReceiver, std::move(wants), std::move(take)});
    return m_nextReceiver++;
}

void RadioControl::RemoveReceiver(int id)
{
    std::erase_if(m_receivers, [id](const Receiver &r) { return r.id == id; });
}

void RadioControl::SetIgnoreMode(bool ignore)
{
    if (!m_ignoreMode || *m_ignoreMode == ignore)
        return;
    *m_ignoreMode = ignore;
    if (m_ignoreModeChanged)
        m_ignoreModeChanged();
}

bool RadioControl::anyoneWants() const
{
    return std::any_of(m_receivers.begin(), m_receivers.end(), [](const Receiver &r) { return r.wants(); });
}

void RadioControl::PollTriggerFired()
{
    if (Running())
        m_pollRequest = true;
    else if (m_stopPoll)
        m_stopPoll();
}

void RadioControl::Idle()
{
    // A link that is not ready is opened again once the retry pause is over.
    if (m_needsOpen) {
        if (m_pollRequest && !m_opening) {
            m_pollRequest = false;
            reconnect();
        }
        return;
    }
    // Somebody starts following the radio (the QSO window goes to real time): a poll is due.
    bool wanted = Opened() && anyoneWants();
    if (wanted && !m_wanted)
        m_pollRequest = true;
    m_wanted = wanted;
    if ((m_cwBusy && m_cwBusy()) || !m_pollRequest || m_pollInFlight || !Opened())
        return;
    m_pollRequest = false;
    Poll();
}

void RadioControl::Poll()
{
    if (!Opened() || m_pollInFlight || !anyoneWants())
        return;
    m_pollInFlight = true;
    submit([](RadioLink &link) { return link.ReadStatus(); }, [this](const Outcome &outcome) { pollDone(outcome); });
}

void RadioControl::pollDone(const Outcome &outcome)
{
    m_pollInFlight = false;
    if (outcome.timedOut || outcome.skipped)
        return;        // settled: not answering or reconnecting, retried later
    if (!outcome.ok) { // an error code: counted, nothing handed on, tried again later
        ++m_pollErrors;
        m_lastPollError = outcome.error;
        setStatus(RadioStatus::Failing);
        retryLater();
        return;
    }
    m_retryMs = 0;
    setStatus(RadioStatus::Answering);
    if (m_valuesShown)
        m_valuesShown();
    deliver();
    if (m_armPoll)
        m_armPoll(m_config.Hardware_RadioPollRate);
}

void RadioControl::retryLater()
{
    m_retryMs = m_retryMs == 0 ? m_retry.firstMs : std::min(m_retryMs * 2, m_retry.maxMs);
    if (m_armPoll)
        m_armPoll(m_retryMs);
}

void RadioControl::deliver()
{
    double kHz = m_last.split ? m_last.secondKHz : m_last.rxKHz;
    for (const Receiver &receiver : std::vector<Receiver>(m_receivers))
        if (receiver.wants())
            receiver.take(m_last.mode, kHz);
}

void RadioControl::valuesChanged()
{
    if (m_valuesShown)
        m_valuesShown();
    if (anyoneWants())
        deliver();
}

} // namespace vellum
