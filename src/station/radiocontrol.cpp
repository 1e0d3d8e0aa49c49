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
    m_worker = std::make_unique<RadioWorker>(m_threadStarter);
    setStatus(RadioStatus::Starting);
    // The radio's thread opens the link with a copy of the settings: the setup may
    // change the configuration meanwhile.
    auto settings = std::make_shared<const TConfigRecord>(m_config);
    m_worker->Queue([this, definition = std::move(*definition), settings] { open(definition, *settings); });
    return true;
}

void RadioControl::open(TRadioDefinition definition, const TConfigRecord &config)
{
    // The radio's thread.
    try {
        std::string openError;
        std::unique_ptr<RadioLink> link = MakeRadio(definition, config, m_ports, m_timing, openError);
        if (!link) {
            post([this, openError] { openFailed(openError); });
            return;
        }
        if (!link->Init()) {
            std::string message = "Radio error number " + std::to_string(link->ErrorCode()) + "\rPress Help for details";
            post([this, message] { openFailed(message); });
            return;
        }
        link->OnValuesChanged([this] { m_linkChanged = true; });
        m_link = std::move(link);
        post([this, facts = m_link.get()] { opened(facts); });
    } catch (const std::exception &e) {
        if (!m_abort)
            post([this, message = std::string(e.what()) + "\rRadio interface has been disabled"] { openFailed(message); });
    }
}

void RadioControl::opened(const RadioLink *link)
{
    m_opened = link;
    setStatus(RadioStatus::Answering);
    if (m_runningChanged)
        m_runningChanged(true);
    // One read at once, so that the radio's values are known ("$$", Ctrl+R, the
    // frequency window) before anybody follows the radio.
    if (Opened())
        Read({});
}

void RadioControl::openFailed(const std::string &message)
{
    Stop();
    m_notifier.error(message);
}

void RadioControl::Stop()
{
    if (!m_worker)
        return;
    bool announced = m_opened != nullptr;
    if (announced && m_stopping)
        m_stopping();
    m_abort = true; // a transaction in progress ends at once
    m_worker->Finish([this] { m_link.reset(); });
    m_worker.reset();
    ++m_run;
    m_mailbox.Clear();
    m_opened = nullptr;
    m_pollRequest = m_pollInFlight = false;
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
    if (!m_link)
        return outcome;
    m_linkChanged = false;
    try {
        outcome.ok = operation(*m_link);
        outcome.error = m_link->ErrorCode();
    } catch (const ERadioException &e) {
        outcome.timedOut = true;
        outcome.message = e.what();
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
    if (outcome.timedOut)
        return; // settled: not answering, retried later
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
