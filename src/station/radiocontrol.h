#pragma once
// The radio of the run: started from the configured definition (serial link,
// shared file, directory or rig-control daemon) and run on a thread of its own,
// so the caller's thread never waits on it. Polls, tuning and reads are queued to
// that thread; their results come back through the mailbox the caller's thread
// empties when it is woken. A radio that stops answering (or does not answer at
// the start) is retried with a growing pause and shown as "not answering" until
// it answers again; a port or daemon connection that breaks is opened again the
// same way ("reconnecting"). Timers, the
// CW keyer and the receivers of the values are reached through small callbacks,
// so tests drive all of it without windows.

#include "radio.h"
#include "radioservice.h"
#include "radioworker.h"
#include "serialsettings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellum {

struct TConfigRecord;
class UserNotifier;

/// How the radio reaches its ports.
struct RadioPorts {
    std::function<std::unique_ptr<ByteChannel>(const SerialSettings &)> serial;
    std::function<std::unique_ptr<ByteChannel>(const std::string &host, int port)> tcp;
};

/// The serial settings of a definition as the configuration sets the port up.
SerialSettings RadioSerialSettings(const TRadioDefinition &definition, const TConfigRecord &config);
/// The definition of a model in the RADIOS directory; the reasons when it cannot be used
/// (problems empty and nothing returned: the file does not exist).
std::optional<TRadioDefinition> LoadRadioDefinition(const std::string &directory, const std::string &model,
                                                    std::vector<std::string> &problems);

/// Makes the running radio of a definition (throws ERadioException for a missing file
/// transport; nothing with openError set when a port or the daemon cannot be opened).
std::unique_ptr<RadioLink> MakeRadio(const TRadioDefinition &definition, const TConfigRecord &config,
                                     const RadioPorts &ports, const RadioTiming &timing, std::string &openError);

/// The pauses before a failed poll is tried again: the first, doubled up to the last.
struct RadioRetry {
    int firstMs = 2000;
    int maxMs = 8000;
};

class RadioControl : public RadioService {
public:
    RadioControl(TConfigRecord &config, UserNotifier &notifier, RadioPorts ports);
    ~RadioControl() override;

    /// Starts the configured radio (Hardware_RadioType in RADIOS): the definition is read
    /// here, the port or daemon opened on the radio's thread. A definition that cannot
    /// be used is told the user at once (false); a port that cannot be opened later
    /// (OnRunningChanged is not told then, OnGaveUp is). A radio that does not answer
    /// its first command is tried again (NotAnswering). True when the radio starts.
    bool Start();
    /// Stops the radio: a transaction in progress ends at once, the thread is joined.
    void Stop();
    /// Whether the radio's port or daemon is open (not while it is still being opened).
    bool Opened() const { return m_opened != nullptr; }
    /// Runs the results that came back from the radio's thread (the owner calls it when woken).
    bool DeliverResults() { return m_mailbox.Deliver(); }
    /// How the owner is woken when results wait (called on the radio's thread).
    void SetWake(std::function<void()> wake) { m_mailbox.SetWake(std::move(wake)); }

    // --- RadioService ---
    bool Running() const override { return m_status != RadioStatus::Stopped; }
    RadioStatus Status() const override { return m_status; }
    std::string StatusText() const override;
    const RadioState &Last() const override { return m_last; }
    std::string FrequencyText() const override;
    bool CanSetMode(int mode) const override { return m_opened && m_opened->CanSetMode(mode); }
    bool CanReadSMeter() const override { return m_opened && m_opened->CanReadSMeter(); }
    bool OutOfRange(double kHz) const override { return m_opened && m_opened->OutOfRange(kHz); }
    void Tune(int mode, bool split, double txKHz, double rxKHz, Done done = {}) override;
    void SetVfoA(double kHz, Done done = {}) override;
    void Read(Done done = {}) override;
    void ReadSMeterAt(double kHz, std::function<void(std::optional<int>)> done) override;
    void RequestPoll() override { m_pollRequest = true; }
    int AddReceiver(std::function<bool()> wants, std::function<void(int mode, double kHz)> take) override;
    void RemoveReceiver(int id) override;
    bool IgnoreMode() const override { return m_ignoreMode ? *m_ignoreMode : false; }
    void SetIgnoreMode(bool ignore) override;
    /// Where "Ignore Mode in real-time" is kept (the program's station state).
    void KeepIgnoreModeIn(bool &flag) { m_ignoreMode = &flag; }

    // --- the poll loop ---
    /// Arms and stops the poll trigger (the main window's one-shot timer).
    void SetPollTimer(std::function<void(int ms)> arm, std::function<void()> stop);
    /// Whether the CW keyer has text waiting: polls wait for it.
    void SetCwBusy(std::function<bool()> busy) { m_cwBusy = std::move(busy); }
    void PollTriggerFired();
    bool PollRequested() const { return m_pollRequest; }
    /// A poll was queued and has not come back yet.
    bool Polling() const { return m_pollInFlight; }
    /// The idle step: a requested poll is queued unless one is on its way or the keyer has
    /// text waiting; a poll is requested when somebody starts following the radio.
    void Idle();
    /// Queues a read whose values go to the receivers; after a good read the trigger is
    /// armed with the poll rate, after a failed one with the retry pause.
    void Poll();
    /// Polls whose read failed with an error code (a reply that held no value, a refused
    /// command) since the start, and the code of the last one; nothing was handed on.
    int PollErrors() const { return m_pollErrors; }
    int LastPollError() const { return m_lastPollError; }

    /// Told when the radio's port opens or the radio stops (the menus, the frequency window).
    void OnRunningChanged(std::function<void(bool)> handler) { m_runningChanged = std::move(handler); }
    /// Told before the radio's port is opened (a user of the port lets go).
    void OnStarting(std::function<void()> handler) { m_starting = std::move(handler); }
    /// Told just before the running radio closes its link, and when its link broke (a
    /// user of its port lets go).
    void OnStopping(std::function<void()> handler) { m_stopping = std::move(handler); }
    /// Told when the radio stopped because it could not be started or opened again (after
    /// the user was told why): whatever was started for it can go.
    void OnGaveUp(std::function<void()> handler) { m_gaveUp = std::move(handler); }
    /// Asked before a broken link is opened again: ready(true) once whatever the radio
    /// needs runs again (its daemon), ready(false) when it cannot (the radio stops).
    using ReconnectGate = std::function<void(std::function<void(bool ready)>)>;
    void SetReconnectGate(ReconnectGate gate) { m_reconnectGate = std::move(gate); }
    /// Told after the values changed (the frequency window shows them).
    void OnValuesShown(std::function<void()> handler) { m_valuesShown = std::move(handler); }
    /// Told when "Ignore Mode in real-time" changed.
    void OnIgnoreModeChanged(std::function<void()> handler) { m_ignoreModeChanged = std::move(handler); }
    /// Told when Status() changed (the status panel, the frequency window's caption).
    void OnStatusChanged(std::function<void()> handler) { m_statusChanged = std::move(handler); }
    /// How the radio's thread is started (channels that need a Qt thread).
    void SetThreadStarter(ThreadStarter start) { m_threadStarter = std::move(start); }
    /// Shortens the waits (tests).
    void SetTiming(const RadioTiming &timing);
    void SetRetry(const RadioRetry &retry) { m_retry = retry; }

private:
    /// What a job on the radio's thread hands back.
    struct Outcome {
        bool ok = false;
        bool timedOut = false;
        bool linkLost = false; ///< the port or daemon connection broke (timedOut too)
        bool skipped = false;  ///< no link was ready: nothing ran
        bool changed = false;
        int error = 0;
        std::string message;
        RadioState state;
    };
    using Operation = std::function<bool(RadioLink &)>;
    /// What the radio's thread opens the link with (fixed at the start).
    struct OpenPlan {
        TRadioDefinition definition;
        std::shared_ptr<const TConfigRecord> config; ///< a copy: the setup may change the configuration meanwhile
        std::string hint; ///< added to the message when the link cannot be opened at the start
    };

    /// The radio's thread: opens the link when there is none (or it broke) and runs Init.
    void connectLink(bool atStart);
    void opened(const RadioLink *link);
    /// The link is not ready: tried again after the retry pause.
    void linkDown(const std::string &why, bool lost);
    void reconnect();
    void giveUp(const std::string &message);
    /// Queues an operation; finish gets its outcome on the owner's thread.
    void submit(Operation operation, std::function<void(const Outcome &)> finish);
    Outcome runOnLink(const Operation &operation);
    void settle(const Outcome &outcome);
    void pollDone(const Outcome &outcome);
    void retryLater();
    void setStatus(RadioStatus status);
    void deliver();
    void valuesChanged();
    bool anyoneWants() const;
    void post(std::function<void()> function);

    TConfigRecord &m_config;
    UserNotifier &m_notifier;
    RadioPorts m_ports;
    RadioTiming m_timing;
    RadioRetry m_retry;
    std::atomic<bool> m_abort{false};
    std::unique_ptr<RadioWorker> m_worker;
    ThreadStarter m_threadStarter;
    RadioMailbox m_mailbox;
    unsigned m_run = 0; ///< counts the starts: results of an earlier run are dropped

    std::shared_ptr<const OpenPlan> m_plan; ///< written by Start before the radio's thread reads it

    // Only the radio's thread touches the link and its flags.
    std::unique_ptr<RadioLink> m_link;
    bool m_linkChanged = false;
    bool m_linkReady = false; ///< Init succeeded on the link and it has not broken since
    bool m_linkLost = false;  ///< the link broke: it is made anew at the next open

    // The owner's thread.
    RadioStatus m_status = RadioStatus::Stopped;
    const RadioLink *m_opened = nullptr; ///< the open radio's fixed facts (range, modes)
    bool m_announced = false;            ///< OnRunningChanged(true) was told
    bool m_needsOpen = false;            ///< the link is opened (again) at the next retry
    bool m_opening = false;              ///< an open is on its way
    std::string m_problem;               ///< why the link is not ready (the status text)
    RadioState m_last;
    bool m_hasValues = false;
    bool m_pollRequest = false;
    bool m_pollInFlight = false;
    int m_retryMs = 0;
    int m_pollErrors = 0;
    int m_lastPollError = 0;
    bool m_wanted = false; ///< somebody followed the radio at the last idle step
    bool *m_ignoreMode = nullptr;
    std::function<void(int)> m_armPoll;
    std::function<void()> m_stopPoll;
    std::function<bool()> m_cwBusy;
    struct Receiver {
        int id;
        std::function<bool()> wants;
        std::function<void(int, double)> take;
    };
    std::vector<Receiver> m_receivers;
    int m_nextReceiver = 1;
    std::function<void(bool)> m_runningChanged;
    std::function<void()> m_starting;
    std::function<void()> m_stopping;
    std::function<void()> m_gaveUp;
    ReconnectGate m_reconnectGate;
    std::function<void()> m_valuesShown;
    std::function<void()> m_statusChanged;
    std::function<void()> m_ignoreModeChanged;
};

} // namespace vellum
