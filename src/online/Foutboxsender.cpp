#include "online/Foutboxsender.h"

#include "logstore/version.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <ctime>
#include <limits>

namespace vellum {

namespace {

QByteArray UserAgent() { return QByteArray("Vellum/") + ProgramVersion(); }

QByteArray Bytes(const std::string &text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

OutboxSender::OutboxSender(Outbox &outbox, OnlineAccount account, QObject *parent)
    : QObject(parent), m_outbox(outbox), m_account(std::move(account)),
      m_clock([] { return static_cast<OutboxTime>(std::time(nullptr)); }), m_network(new QNetworkAccessManager(this))
{
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &OutboxSender::sendNext);
    m_requestTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, &OutboxSender::timedOut);
}

OutboxSender::~OutboxSender()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void OutboxSender::Start()
{
    m_running = true;
    m_pausedUntil = 0;
    setState(QStringLiteral("idle"));
    Poke();
}

void OutboxSender::Stop()
{
    m_running = false;
    m_wake.stop();
    if (!Busy())
        setState(QStringLiteral("stopped"));
}

void OutboxSender::Poke()
{
    if (m_running && !Busy())
        sendNext();
}

void OutboxSender::sendNext()
{
    if (!m_running || Busy())
        return;
    if (m_clock() < m_pausedUntil) {
        wakeAt(m_pausedUntil);
        return;
    }
    while (const OutboxEntry *entry = m_outbox.NextDue(m_clock())) {
        const OutboxCall call = OutboxCallFor(m_account, *entry);
        if (call.request) {
            send(*entry, call);
            return;
        }
        const std::uint64_t id = entry->id;
        m_outbox.MarkSending(id);
        fail(id, call.refusal, OutboxFailure::Permanent);
    }
    scheduleWake();
}

void OutboxSender::send(const OutboxEntry &entry, const OutboxCall &call)
{
    QNetworkRequest request(QUrl(QString::fromStdString(call.request->url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    request.setHeader(QNetworkRequest::ContentTypeHeader, Bytes(call.request->contentType));
    if (!call.request->accept.empty())
        request.setRawHeader("Accept", Bytes(call.request->accept));
    m_sendingId = entry.id;
    m_reader = call.read;
    m_timedOut = false;
    m_outbox.MarkSending(entry.id);
    setState(QStringLiteral("sending"));
    m_reply = m_network->sendCustomRequest(request, Bytes(call.request->method), Bytes(call.request->body));
    connect(m_reply, &QNetworkReply::finished, this, &OutboxSender::answered);
    m_requestTimer.start(m_timeout);
}

void OutboxSender::timedOut()
{
    if (!m_reply)
        return;
    m_timedOut = true;
    m_reply->abort(); // finished() follows
}

void OutboxSender::answered()
{
    m_requestTimer.stop();
    const UploadOutcome outcome = outcomeOfReply();
    m_reply->deleteLater();
    m_reply = nullptr;
    record(m_sendingId, outcome);
    if (!m_running) {
        if (!m_state.startsWith(QStringLiteral("stopped")))
            setState(QStringLiteral("stopped"));
        return;
    }
    sendNext();
}

UploadOutcome OutboxSender::outcomeOfReply()
{
    if (m_timedOut)
        return {OutcomeKind::RetryLater, {}, "no answer within " + std::to_string(m_timeout.count()) + " ms"};
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return {OutcomeKind::RetryLater, {}, "network: " + m_reply->errorString().toStdString()};
    const QByteArray body = m_reply->readAll();
    return m_reader(status.toInt(), std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
}

void OutboxSender::record(std::uint64_t id, const UploadOutcome &outcome)
{
    switch (outcome.kind) {
    case OutcomeKind::Sent:
    case OutcomeKind::Duplicate:
        m_outbox.MarkSent(id, m_clock());
        emit EntrySent(id, QString::fromStdString(outcome.serviceId));
        emit CountsChanged();
        return;
    case OutcomeKind::AuthFailed: stopForAuthentication(outcome.message); return;
    case OutcomeKind::Rejected: fail(id, outcome.message, OutboxFailure::Permanent); return;
    case OutcomeKind::RetryLater: fail(id, outcome.message, OutboxFailure::Temporary); return;
    }
}

void OutboxSender::fail(std::uint64_t id, const std::string &message, OutboxFailure failure)
{
    const std::string safe = RedactSecrets(message, m_account.Secrets());
    m_outbox.MarkFailed(id, safe, failure, m_clock());
    if (failure == OutboxFailure::Temporary)
        if (const OutboxEntry *entry = m_outbox.Find(id))
            m_pausedUntil = entry->nextAttempt;
    emit CountsChanged();
    emit EntryFailed(id, QString::fromStdString(safe), failure == OutboxFailure::Permanent);
}

void OutboxSender::stopForAuthentication(const std::string &message)
{
    const std::string safe = RedactSecrets(message, m_account.Secrets());
    const std::string reason = std::string(OnlineServiceTitle(m_account.service)) + " refused the account" +
                               (safe.empty() ? std::string() : ": " + safe);
    m_outbox.MarkFailed(m_sendingId, reason, OutboxFailure::Temporary, m_clock());
    m_running = false;
    m_wake.stop();
    setState(QStringLiteral("stopped: authentication failed"));
    emit CountsChanged();
    emit Stopped(QString::fromStdString(reason));
}

void OutboxSender::scheduleWake()
{
    const std::optional<OutboxTime> next = m_outbox.NextAttemptTime();
    if (!next) {
        setState(QStringLiteral("idle"));
        return;
    }
    wakeAt(*next);
}

void OutboxSender::wakeAt(OutboxTime time)
{
    setState(QStringLiteral("waiting"));
    // Due already but not sendable (an earlier entry of its QSO failed): look again later.
    OutboxTime seconds = std::clamp<OutboxTime>(time - m_clock(), 0, 24 * 3600);
    if (seconds == 0)
        seconds = 60;
    m_wake.start(std::chrono::milliseconds(seconds * 1000));
}

} // namespace vellum
