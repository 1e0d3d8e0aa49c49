#include "Fclublognetwork.h"

#include "logstore/cliapplication.h"

#include "clublog.h"

#include "callbook/onlinecallbook.h"
#include "logstore/paths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdlib>
#include <optional>

namespace vellum {

std::string ClubLogSettingsFileName() { return SaveDir() + "/CLUBLOG.CFG"; }

ClubLogSettings LoadClubLogSettings(const std::string &fileName)
{
    ClubLogSettings settings;
    ReadSettingLines(fileName, [&settings](std::string_view key, const std::string &value) {
        if (key == "api_key")
            settings.apiKey = value;
        else if (key == "url")
            settings.url = value;
        else if (key == "timeout") {
            int seconds = std::atoi(value.c_str());
            settings.timeoutSeconds = seconds >= 5 && seconds <= 3600 ? seconds : 120;
        }
    });
    return settings;
}

void SaveClubLogSettings(const ClubLogSettings &settings, const std::string &fileName)
{
    auto line = [](std::string text) {
        for (char &c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        return text;
    };
    WritePrivateFile(fileName, "api_key=" + line(settings.apiKey) + "\nurl=" + line(settings.url) +
                                   "\ntimeout=" + std::to_string(settings.timeoutSeconds) + "\n");
}

ClubLogDownloader::ClubLogDownloader(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

ClubLogDownloader::~ClubLogDownloader()
{
    if (m_reply)
        m_reply->abort();
}

void ClubLogDownloader::Download(const ClubLogSettings &settings, Done done)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_done = std::move(done);
    m_apiKey = settings.apiKey;
    m_timeoutSeconds = settings.timeoutSeconds;
    if (m_apiKey.empty()) {
        QTimer::singleShot(0, this, [this] { m_done({}, "Club Log: no API key is set"); });
        return;
    }
    QUrl url(QString::fromStdString(settings.Url()));
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("api"),
                       QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(m_apiKey))));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutSeconds * 1000);
    request.setMaximumRedirectsAllowed(5);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > static_cast<qint64>(ClubLogMaxBytes) && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &ClubLogDownloader::answered);
}

void ClubLogDownloader::answered()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        m_done({}, failure(*reply));
        return;
    }
    QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        m_done({}, "Club Log: the answer was empty");
        return;
    }
    m_done(std::vector<std::uint8_t>(body.begin(), body.end()), {});
}

std::string ClubLogDownloader::failure(const QNetworkReply &reply) const
{
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return "Club Log: no whole answer within " + std::to_string(m_timeoutSeconds) + " s (or larger than 64 MiB)";
    int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0)
        return "Club Log: the service answered HTTP " + std::to_string(status) +
               (status == 403 ? " (is the API key right?)" : "");
    // Qt's texts may name the address with its query, which holds the key.
    QString text = reply.errorString();
    text.replace(QString::fromStdString(m_apiKey), QStringLiteral("..."));
    text.replace(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(m_apiKey))), QStringLiteral("..."));
    return "Club Log: no connection (" + text.toStdString() + ")";
}

ClubLogFetch WaitForClubLogDownload(const ClubLogSettings &settings)
{
    EnsureCoreApplication();
    ClubLogDownloader downloader;
    std::optional<ClubLogFetch> fetched;
    QEventLoop loop;
    downloader.Download(settings, [&](std::vector<std::uint8_t> bytes, std::string failure) {
        fetched = ClubLogFetch{std::move(bytes), std::move(failure)};
        loop.quit();
    });
    if (!fetched)
        loop.exec();
    return std::move(*fetched);
}

} // namespace vellum
