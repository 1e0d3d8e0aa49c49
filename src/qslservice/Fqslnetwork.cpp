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

QslDownload failedDownload(std::string error)
{
    QslDownload result;
    result.error = std::move(error);
    return result;
}

QslDownload fetched(std::string bytes)
{
    QslDownload result;
    result.ok = true;
    result.bytes = std::move(bytes);
    return result;
}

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
        QTimer::singleShot(0, this,
                           [this, name] { finish(failedDownload(name + ": no user name in the QSL services setup")); });
        return;
    }
    if (lotw)
        get(settings.LotwUrl(), LotwReportQuery(settings), &QslDownloader::lotwAnswered);
    else
        get(settings.EqslUrl(), EqslInboxQuery(settings), &QslDownloader::eqslPageAnswered);
}

void QslDownloader::Cancel()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
    QslDownload result;
    result.cancelled = true;
    result.error = QslServiceName(m_service) + ": the download was cancelled";
    finish(std::move(result));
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
        finish(failedDownload(name + ": no answer within " + std::to_string(m_timeoutSeconds) + " s"));
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish(failedDownload(failure(*reply)));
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
        finish(failedDownload(problem));
    else
        finish(fetched(std::move(*bytes)));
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
            finish(fetched({}));
        else
            finish(failedDownload(AnswerProblem(m_service, *bytes, QslReport{})));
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
    QslReport report = ReadQslReport(*bytes, m_service);
    if (!report.isAdif && !bytes->empty())
        finish(failedDownload("eQSL: the inbox file is not ADIF"));
    else if (std::string problem = AnswerProblem(m_service, *bytes, report); report.isAdif && !problem.empty())
        finish(failedDownload(problem));
    else
        finish(fetched(std::move(*bytes)));
}

void QslDownloader::finish(QslDownload result)
{
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(result);
}

TqslRunner::TqslRunner(QObject *parent) : QObject(parent), m_killTimer(new QTimer(this))
{
    m_killTimer->setSingleShot(true);
    connect(m_killTimer, &QTimer::timeout, this, [this] {
        if (m_process)
            m_process->kill();
    });
}

TqslRunner::~TqslRunner()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void TqslRunner::Run(const std::string &program, const std::vector<std::string> &arguments, Done done)
{
    m_done = std::move(done);
    m_output.clear();
    m_cancelled = false;
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    auto *process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process->setProcessEnvironment(environment);
    connect(process, &QProcess::readyRead, this, &TqslRunner::collectOutput);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process != m_process)
            return;
        collectOutput();
        TqslRun run;
        run.output = m_output;
        run.cancelled = m_cancelled;
        if (!m_cancelled && status == QProcess::NormalExit)
            run.exitCode = code;
        else if (!m_cancelled)
            run.error = "tqsl ended abnormally";
        finish(std::move(run));
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, program](QProcess::ProcessError error) {
        if (process != m_process || error != QProcess::FailedToStart)
            return;
        TqslRun run;
        run.error = program + " could not be started (is the package trustedqsl installed?)";
        finish(std::move(run));
    });
    process->start(QString::fromStdString(program), list);
}

void TqslRunner::Cancel()
{
    if (!m_process || m_cancelled)
        return;
    m_cancelled = true;
    m_process->terminate();
    m_killTimer->start(3000);
}

void TqslRunner::collectOutput()
{
    if (!m_process)
        return;
    constexpr std::size_t MostKept = 64 * 1024;
    QByteArray bytes = m_process->readAll();
    m_output.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (m_output.size() > MostKept)
        m_output.erase(0, m_output.size() - MostKept);
}

void TqslRunner::finish(TqslRun run)
{
    m_killTimer->stop();
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(run);
}

} // namespace vellum
