#pragma once
// The sender of one online logbook's outbox: it takes the next due entry,
// sends it with QNetworkAccessManager (asynchronously: it never blocks the
// thread it lives on), reads the service's answer and marks the entry sent,
// failed for now (tried again later) or refused, and goes on; a QTimer wakes
// it when the next entry is due. An authentication failure stops it at once,
// the entry left queued, until Start() again, so that the service never sees
// a refused key twice (Club Log blocks keys that keep failing).
#include "online/outbox.h"
#include "online/outboxcall.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vellum {

class OutboxSender : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<OutboxTime()>;
    static constexpr std::chrono::milliseconds DefaultTimeout{30000};

    /// Sends the entries of outbox (which must outlive the sender) with the account.
    OutboxSender(Outbox &outbox, OnlineAccount account, QObject *parent = nullptr);
    ~OutboxSender() override;

    /// How long one request may take before it counts as a temporary failure.
    void SetTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    /// The outbox's clock (seconds since 1970, UTC); the system clock at first.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    /// Starts sending (again after a stop): the due entries now, the others when due.
    /// A temporary failure (the service down, no answer) pauses the whole sender
    /// until that entry's next attempt; Start() ends the pause.
    void Start();
    /// Stops after the request under way (whose answer is still recorded).
    void Stop();
    /// Looks for due entries now (after an Enqueue, or when the clock moved on).
    void Poke();

    bool Running() const { return m_running; }
    /// A request is under way.
    bool Busy() const { return m_reply != nullptr; }
    /// "idle", "sending", "waiting", "stopped", "stopped: authentication failed".
    const QString &State() const { return m_state; }

signals:
    /// The outbox's counts changed (an entry sent or failed).
    void CountsChanged();
    /// The service took the entry (or had it already); serviceId: its id of the QSO, where it gives one.
    void EntrySent(quint64 id, const QString &serviceId);
    /// An attempt failed: permanent (refused for good) or tried again later.
    void EntryFailed(quint64 id, const QString &message, bool permanent);
    /// The sender stopped by itself (authentication failed); reason for the user.
    void Stopped(const QString &reason);

private:
    void sendNext();
    void send(const OutboxEntry &entry, const OutboxCall &call);
    void answered();
    void timedOut();
    UploadOutcome outcomeOfReply();
    void record(std::uint64_t id, const UploadOutcome &outcome);
    void fail(std::uint64_t id, const std::string &message, OutboxFailure failure);
    void stopForAuthentication(const std::string &message);
    void scheduleWake();
    void wakeAt(OutboxTime time);
    void setState(const QString &state) { m_state = state; }

    Outbox &m_outbox;
    OnlineAccount m_account;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    Clock m_clock;
    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    std::uint64_t m_sendingId = 0;
    AnswerReader m_reader = nullptr;
    bool m_timedOut = false;
    bool m_running = false;
    /// After a temporary failure (service down, timeout) nothing is sent before this time.
    OutboxTime m_pausedUntil = 0;
    QTimer m_wake;
    QTimer m_requestTimer;
    QString m_state = QStringLiteral("idle");
};

} // namespace vellum
