#include "online/onlinewaiting.h"

#include "logstore/cliapplication.h"

#include "online/Foutboxsender.h"
#include "logstore/version.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace vellum {

namespace {

QByteArray bytes(const std::string &text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

OutboxRun WaitForOutbox(Outbox &outbox, const OnlineAccount &account, int timeoutSeconds)
{
    EnsureCoreApplication();
    OutboxRun run;
    OutboxSender sender(outbox, account);
    sender.SetTimeout(std::chrono::seconds(timeoutSeconds));
    QEventLoop loop;
    // Looked at once the sender has gone on after an answer: done when it sends nothing more now.
    auto look = [&] {
        QTimer::singleShot(0, &loop, [&] {
            if (!sender.Busy())
                loop.quit();
        });
    };
    QObject::connect(&sender, &OutboxSender::EntrySent, [&run](quint64 id, const QString &serviceId) {
        run.sent.push_back(id);
        run.serviceIds.push_back(serviceId.toStdString());
    });
    QObject::connect(&sender, &OutboxSender::EntryFailed, [&run](quint64, const QString &message, bool) {
        ++run.failed;
        run.lastError = message.toStdString();
    });
    QObject::connect(&sender, &OutboxSender::Stopped,
                     [&run](const QString &reason) { run.stopped = reason.toStdString(); });
    QObject::connect(&sender, &OutboxSender::CountsChanged, &loop, look);
    QObject::connect(&sender, &OutboxSender::Stopped, &loop, look);
    sender.Start();
    if (sender.Busy())
        loop.exec();
    sender.Stop();
    return run;
}

ServiceAnswer WaitForServiceAnswer(const ServiceRequest &request, int timeoutSeconds)
{
    EnsureCoreApplication();
    QNetworkAccessManager network;
    QNetworkRequest call(QUrl(QString::fromStdString(request.url)));
    call.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Vellum/") + ProgramVersion());
    call.setHeader(QNetworkRequest::ContentTypeHeader, bytes(request.contentType));
    if (!request.accept.empty())
        call.setRawHeader("Accept", bytes(request.accept));
    call.setTransferTimeout(timeoutSeconds * 1000);
    QNetworkReply *reply = network.sendCustomRequest(call, bytes(request.method), bytes(request.body));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    ServiceAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        answer.httpStatus = status.toInt();
        const QByteArray body = reply->readAll();
        answer.body.assign(body.constData(), static_cast<std::size_t>(body.size()));
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        answer.failure = "no answer within " + std::to_string(timeoutSeconds) + " s";
    } else {
        answer.failure = "no connection (" + reply->errorString().toStdString() + ")";
    }
    reply->deleteLater();
    return answer;
}

UploadOutcome WaitForServiceRequest(const ServiceRequest &request, AnswerReader read, int timeoutSeconds)
{
    const ServiceAnswer answer = WaitForServiceAnswer(request, timeoutSeconds);
    if (answer.httpStatus == 0)
        return {OutcomeKind::RetryLater, {}, answer.failure};
    return read(answer.httpStatus, answer.body);
}

} // namespace vellum
