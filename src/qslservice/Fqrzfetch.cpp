#include "Fqrzfetch.h"

#include "online/logbooksettings.h"
#include "online/outboxcall.h"
#include "online/serviceprotocol.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace vellum {

namespace {

/// The most bytes of one page's answer that are read.
constexpr qint64 MaxAnswerBytes = 64LL * 1024 * 1024;

std::string failureOf(const UploadOutcome &outcome)
{
    switch (outcome.kind) {
    case OutcomeKind::AuthFailed: return "QRZ.com refused the API key: " + outcome.message;
    case OutcomeKind::Rejected: return "QRZ.com refused the fetch: " + outcome.message;
    case OutcomeKind::RetryLater: return "QRZ.com: " + outcome.message;
    case OutcomeKind::Sent:
    case OutcomeKind::Duplicate: break;
    }
    return {};
}

} // namespace

QrzFetchSettings LoadQrzFetchSettings()
{
    LogbookSettings logbooks = LoadLogbookSettings(LogbookSettingsFileName(), ClubLogKeyFileName());
    QrzFetchSettings settings;
    settings.apiKey = logbooks.qrz.apiKey;
    settings.address = logbooks.qrzUrl;
    settings.timeoutSeconds = logbooks.timeoutSeconds;
    return settings;
}

QrzFetcher::QrzFetcher(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

QrzFetcher::~QrzFetcher()
{
    if (m_reply)
        m_reply->abort();
}

void QrzFetcher::Fetch(const QrzFetchSettings &settings, Done done)
{
    drop();
    m_settings = settings;
    m_done = std::move(done);
    m_pages = std::make_unique<QrzFetchPages>(settings.pageSize);
    if (settings.apiKey.empty()) {
        QTimer::singleShot(0, this, [this] {
            fail("QRZ.com: no API key in the online logbooks' setup (vellum-cli online set qrz key=...)");
        });
        return;
    }
    postNextPage();
}

void QrzFetcher::Cancel()
{
    if (!m_reply)
        return;
    drop();
    QrzFetchResult result;
    result.cancelled = true;
    result.error = "QRZ.com: the download was cancelled";
    finish(std::move(result));
}

void QrzFetcher::drop()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void QrzFetcher::postNextPage()
{
    std::string address = m_settings.address.empty() ? std::string(QrzLogbookDefaultAddress) : m_settings.address;
    ServiceRequest call = QrzFetchRequest(QrzCredentials{m_settings.apiKey}, m_pages->NextOptions(), address);
    QNetworkRequest request(QUrl(QString::fromStdString(call.url)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray::fromStdString(call.contentType));
    request.setTransferTimeout(m_settings.timeoutSeconds * 1000);
    request.setMaximumRedirectsAllowed(5);
    m_reply = m_network->post(request, QByteArray::fromStdString(call.body));
    connect(m_reply, &QNetworkReply::finished, this, &QrzFetcher::answered);
}

void QrzFetcher::answered()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        fail("QRZ.com: no answer within " + std::to_string(m_settings.timeoutSeconds) + " s");
        return;
    }
    if (status == 0 && reply->error() != QNetworkReply::NoError) {
        fail(connectionFailure(*reply));
        return;
    }
    QByteArray bytes = reply->read(MaxAnswerBytes);
    QrzFetchAnswer answer =
        ReadQrzFetchAnswer(status, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!answer.outcome.Delivered()) {
        fail(failureOf(answer.outcome));
        return;
    }
    if (m_pages->Take(answer.count, answer.adif)) {
        postNextPage();
        return;
    }
    if (!m_pages->Problem().empty()) {
        fail(m_pages->Problem());
        return;
    }
    QrzFetchResult result;
    result.ok = true;
    result.report = m_pages->Report();
    result.pages = m_pages->Pages();
    finish(std::move(result));
}

std::string QrzFetcher::connectionFailure(const QNetworkReply &reply) const
{
    return "QRZ.com: no connection (" + reply.errorString().toStdString() + ")";
}

void QrzFetcher::fail(std::string error)
{
    QrzFetchResult result;
    result.error = RedactSecrets(std::move(error), {m_settings.apiKey});
    result.pages = m_pages ? m_pages->Pages() : 0;
    finish(std::move(result));
}

void QrzFetcher::finish(QrzFetchResult result)
{
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(result);
}

} // namespace vellum
