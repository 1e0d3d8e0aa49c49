#include "Fqslnetwork.h"

#include "qslquery.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace vellum {

namespace {

/// The most bytes of an answer that are read (a report of a whole log is large).
constexpr qint64 MaxAnswerBytes = 256LL * 1024 * 1024;

} // namespace

QslDownloader::QslDownloader(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

QslDownloader::~QslDownloader()
{
    if (m_reply)
        m_reply->abort();
}

void QslDownloader::Download(QslService service, const QslServiceSettings &settings, Done done)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_service = service;
    m_timeoutSeconds = settings.timeoutSeconds;
    m_done = std::move(done);
    bool lotw = service == QslService::Lotw;
    if ((lotw ? settings.lotwUser : settings.eqslUser).empty()) {
        std::string name = QslServiceName(service);
        QTimer::singleShot(0, this, [this, name] {
            finish({false, name + ": no user name in the QSL services setup", {}});
        });
        return;
    }
    if (lotw)
        get(settings.LotwUrl(), LotwReportQuery(settings), &QslDownloader::lotwAnswered);
    else
        get(settings.EqslUrl(), EqslInboxQuery(settings), &QslDownloader::eqslPageAnswered);
}

void QslDownloader::get(const std::string &address, const std::vector<std::pair<std::string, std::string>> &items,
                        void (QslDownloader::*handler)())
{
    QUrl url(QString::fromStdString(address));
    if (!items.empty()) {
        QUrlQuery query;
        for (const auto &[key, value] : items)
            query.addQueryItem(QString::fromStdString(key),
                               QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value))));
        url.setQuery(query);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutSeconds * 1000);
    request.setMaximumRedirectsAllowed(5);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, handler);
}

std::optional<std::string> QslDownloader::body()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    std::string name = QslServiceName(m_service);
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        finish({false, name + ": no answer within " + std::to_string(m_timeoutSeconds) + " s", {}});
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish({false, failure(*reply), {}});
        return std::nullopt;
    }
    QByteArray bytes = reply->read(MaxAnswerBytes);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string QslDownloader::failure(const QNetworkReply &reply) const
{
    std::string name = QslServiceName(m_service);
    int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0) {
        QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        return name + ": the service answered HTTP " + std::to_string(status) +
               (reason.isEmpty() ? std::string() : " " + reason.toStdString());
    }
    // Qt names the address in some of its texts, with the query that holds the password.
    QString text = reply.errorString();
    for (const QUrl &url : {reply.url(), reply.request().url()}) {
        QString bare = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        for (const QString &form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
            if (!form.isEmpty())
                text.replace(form, bare);
        if (url.hasQuery())
            for (const QString &query : {url.query(QUrl::FullyEncoded), url.query(QUrl::PrettyDecoded)})
                text.replace(query, QStringLiteral("..."));
    }
    return name + ": no connection (" + text.toStdString() + ")";
}

void QslDownloader::lotwAnswered()
{
    auto bytes = body();
    if (!bytes)
        return;
    std::string problem = AnswerProblem(m_service, *bytes, ReadQslReport(*bytes, m_service));
    if (!problem.empty())
        finish({false, problem, {}});
    else
        finish({true, {}, std::move(*bytes)});
}

void QslDownloader::eqslPageAnswered()
{
    QUrl page = m_reply ? m_reply->url() : QUrl();
    auto bytes = body();
    if (!bytes)
        return;
    std::string link = EqslInboxLink(*bytes);
    if (link.empty()) {
        if (EqslPageSaysEmpty(*bytes))
            finish({true, {}, {}});
        else
            finish({false, AnswerProblem(m_service, *bytes, QslReport{}), {}});
        return;
    }
    QUrl file = page.resolved(QUrl(QString::fromStdString(link)));
    get(file.toString().toStdString(), {}, &QslDownloader::eqslFileAnswered);
}

void QslDownloader::eqslFileAnswered()
{
    auto bytes = body();
    if (!bytes)
        return;
    if (!ReadQslReport(*bytes, m_service).isAdif && !bytes->empty())
        finish({false, "eQSL: the inbox file is not ADIF", {}});
    else
        finish({true, {}, std::move(*bytes)});
}

void QslDownloader::finish(QslDownload result)
{
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(result);
}

TqslRunner::TqslRunner(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
}

TqslRunner::~TqslRunner()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void TqslRunner::Run(const std::string &program, const std::vector<std::string> &arguments, int timeoutSeconds,
                     Done done)
{
    m_done = std::move(done);
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    auto *process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process != m_process)
            return;
        if (status == QProcess::CrashExit)
            finish(-1, "tqsl ended abnormally");
        else
            finish(code, {});
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, program](QProcess::ProcessError error) {
        if (process == m_process && error == QProcess::FailedToStart)
            finish(-1, program + " could not be started (is the package trustedqsl installed?)");
    });
    connect(m_timer, &QTimer::timeout, this, [this, process, timeoutSeconds] {
        if (process != m_process)
            return;
        // Stopped: the process object goes once the process has really ended.
        process->disconnect(this);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
        m_process = nullptr;
        finish(-1, "tqsl did not finish within " + std::to_string(timeoutSeconds) + " s and was stopped");
    });
    m_timer->start(timeoutSeconds * 1000);
    process->start(QString::fromStdString(program), list);
}

void TqslRunner::finish(int exitCode, const std::string &error)
{
    m_timer->stop();
    m_timer->disconnect(this);
    if (m_process) {
        m_process->deleteLater();
        m_process = nullptr;
    }
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(exitCode, error);
}

} // namespace vellum
