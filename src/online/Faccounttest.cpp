#include "online/Faccounttest.h"

#include "logstore/version.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <utility>

namespace vellum {

namespace {

constexpr int MaxRedirects = 5;

QByteArray Bytes(const std::string &text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool Contains(std::string_view text, std::string_view word) { return Lower(text).find(word) != std::string::npos; }

/// The service's own words, shortened to a line for the result label.
std::string Words(std::string_view body)
{
    std::string text(body.substr(0, 300));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string AfterColon(std::string_view words) { return words.empty() ? std::string() : ": " + std::string(words); }

std::string BaseAddress(const OnlineAccount &account)
{
    switch (account.service) {
    case OnlineService::ClubLog: return account.clubLogAddress;
    case OnlineService::Qrz: return account.qrzAddress;
    case OnlineService::Wavelog: return account.wavelog.baseUrl;
    }
    return {};
}

std::string Title(const OnlineAccount &account) { return std::string(OnlineServiceTitle(account.service)); }

AccountTestResult Result(const OnlineAccount &account, AccountVerdict verdict, const std::string &text)
{
    return {verdict, QString::fromStdString(RedactSecrets(text, account.Secrets()))};
}

/// The answers every service gives alike: no page there, trouble at the service.
std::optional<AccountTestResult> HttpTrouble(const OnlineAccount &account, int httpStatus, std::string_view body)
{
    if (httpStatus == 404 || httpStatus == 405 || httpStatus == 410)
        return Result(account, AccountVerdict::WrongAddress,
                      "Wrong address: " + BaseAddress(account) + " has no " + Title(account) + " interface (HTTP " +
                          std::to_string(httpStatus) + ")");
    if (httpStatus >= 500 || httpStatus == 429 || httpStatus == 408)
        return Result(account, AccountVerdict::ServiceTrouble,
                      Title(account) + " has trouble now (HTTP " + std::to_string(httpStatus) + ")" +
                          AfterColon(Words(body)) + "; try again later");
    return std::nullopt;
}

AccountTestResult NotTheService(const OnlineAccount &account, int httpStatus)
{
    return Result(account, AccountVerdict::WrongAddress,
                  "Wrong address: what answers at " + BaseAddress(account) + " is not " + Title(account) + " (HTTP " +
                      std::to_string(httpStatus) + ", an answer the service does not give)");
}

std::string Field(const std::map<std::string, std::string> &data, const std::string &name)
{
    auto it = data.find(name);
    return it == data.end() ? std::string() : it->second;
}

AccountTestResult ReadQrz(const OnlineAccount &account, int httpStatus, std::string_view body)
{
    const QrzStatusAnswer answer = ReadQrzStatusAnswer(httpStatus, body);
    const UploadOutcome &outcome = answer.outcome;
    if (outcome.Delivered()) {
        std::string text = "QRZ.com took the key";
        const std::string owner = Field(answer.data, "OWNER");
        const std::string call = Field(answer.data, "CALLSIGN");
        if (!call.empty() || !owner.empty())
            text += ": logbook of " + (call.empty() ? owner : call);
        if (!owner.empty() && !call.empty() && owner != call)
            text += " (owner " + owner + ")";
        if (const std::string count = Field(answer.data, "COUNT"); !count.empty())
            text += ", " + count + " QSOs";
        if (const std::string confirmed = Field(answer.data, "CONFIRMED"); !confirmed.empty())
            text += ", " + confirmed + " confirmed";
        return Result(account, AccountVerdict::Success, text);
    }
    if (outcome.kind == OutcomeKind::AuthFailed) {
        const bool blocked = Contains(outcome.message, "block") || Contains(outcome.message, "suspend");
        return Result(account, blocked ? AccountVerdict::Blocked : AccountVerdict::BadKey,
                      (blocked ? "Blocked: QRZ.com blocks the logbook" : "Bad key: QRZ.com refused the API key") +
                          AfterColon(Words(outcome.message)));
    }
    if (std::optional<AccountTestResult> trouble = HttpTrouble(account, httpStatus, body))
        return *trouble;
    if (outcome.kind == OutcomeKind::Rejected)
        return Result(account, AccountVerdict::ServiceTrouble,
                      "QRZ.com refused the test" + AfterColon(outcome.message));
    return NotTheService(account, httpStatus);
}

AccountTestResult ReadClubLog(const OnlineAccount &account, int httpStatus, std::string_view body)
{
    const std::string words = Words(body);
    if (httpStatus == 401 || httpStatus == 403) {
        if (Contains(body, "block"))
            return Result(account, AccountVerdict::Blocked,
                          "Blocked: Club Log blocks this login or address" + AfterColon(words) +
                              ". Nothing more is sent before the setup changes");
        if (Contains(body, "api"))
            return Result(account, AccountVerdict::BadKey, "Bad key: Club Log refused the API key" + AfterColon(words));
        return Result(account, AccountVerdict::WrongPassword,
                      "Wrong password: Club Log refused the e-mail, application password or callsign" +
                          AfterColon(words));
    }
    if (std::optional<AccountTestResult> trouble = HttpTrouble(account, httpStatus, body))
        return *trouble;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    if (httpStatus == 200 && (json.isArray() || json.isObject())) {
        const qsizetype matches = json.isArray() ? json.array().size() : json.object().size();
        return Result(account, AccountVerdict::Success,
                      "Club Log took the e-mail, application password, callsign " + account.clubLog.callsign +
                          " and API key (" + std::to_string(matches) + " log matches today)");
    }
    return NotTheService(account, httpStatus);
}

AccountTestResult ReadWavelog(const OnlineAccount &account, int httpStatus, std::string_view body)
{
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    const bool failed = json.isObject() && json.object().value(QStringLiteral("status")).toString() == "failed";
    if (httpStatus == 401 || httpStatus == 403 || failed) {
        const std::string reason = json.object().value(QStringLiteral("reason")).toString().toStdString();
        return Result(account, AccountVerdict::BadKey,
                      "Bad key: the instance refused the API key" + AfterColon(reason.empty() ? Words(body) : reason));
    }
    if (std::optional<AccountTestResult> trouble = HttpTrouble(account, httpStatus, body))
        return *trouble;
    if (httpStatus != 200 || !json.isArray())
        return NotTheService(account, httpStatus);
    const QString wanted = QString::fromStdString(account.wavelog.stationProfileId).trimmed();
    QStringList known;
    for (const QJsonValue &value : json.array()) {
        const QJsonObject station = value.toObject();
        const QString id = station.value(QStringLiteral("station_id")).toVariant().toString();
        if (id == wanted)
            return Result(account, AccountVerdict::Success,
                          "The instance took the key; station profile " + id.toStdString() + " is \"" +
                              station.value(QStringLiteral("station_profile_name")).toString().toStdString() + "\" (" +
                              station.value(QStringLiteral("station_callsign")).toString().toStdString() + ")");
        known << id;
    }
    return Result(account, AccountVerdict::WrongStation,
                  "Wrong station profile: the key has no station profile " + wanted.toStdString() +
                      (known.isEmpty() ? std::string(" (it has none)")
                                       : " (it has " + known.join(QStringLiteral(", ")).toStdString() + ")"));
}

std::string TrimmedAddress(std::string address)
{
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

} // namespace

ServiceRequest AccountTestRequest(const OnlineAccount &account, std::string_view today)
{
    switch (account.service) {
    case OnlineService::Qrz: return QrzStatusRequest(account.qrz, account.qrzAddress);
    case OnlineService::ClubLog: {
        const ClubLogCredentials &login = account.clubLog;
        const std::string day = std::string(today) + "00000000";
        return {"GET",
                TrimmedAddress(account.clubLogAddress) + "/getmatches.php?" +
                    FormBody({{"api", login.apiKey},
                              {"email", login.email},
                              {"password", login.password},
                              {"callsign", login.callsign},
                              {"startyear", day.substr(0, 4)},
                              {"startmonth", day.substr(4, 2)},
                              {"startday", day.substr(6, 2)}}),
                {},
                {}};
    }
    case OnlineService::Wavelog:
        return {"GET",
                TrimmedAddress(account.wavelog.baseUrl) + "/api/station_info/" + FormEncode(account.wavelog.apiKey),
                {},
                {},
                "application/json"};
    }
    return {};
}

AccountTestResult ReadAccountTestAnswer(const OnlineAccount &account, int httpStatus, std::string_view body)
{
    switch (account.service) {
    case OnlineService::Qrz: return ReadQrz(account, httpStatus, body);
    case OnlineService::ClubLog: return ReadClubLog(account, httpStatus, body);
    case OnlineService::Wavelog: return ReadWavelog(account, httpStatus, body);
    }
    return NotTheService(account, httpStatus);
}

QString AccountTestDescription(OnlineService service)
{
    switch (service) {
    case OnlineService::ClubLog:
        return QStringLiteral("The test asks Club Log for today's log matches (getmatches.php), which needs the "
                              "e-mail, application password, callsign and API key; it uploads nothing. Club Log "
                              "blocks logins that keep failing: test again only after correcting the setup.");
    case OnlineService::Qrz:
        return QStringLiteral("The test asks the QRZ.com logbook for its status (ACTION=STATUS): the logbook's "
                              "callsign and number of QSOs. It uploads nothing.");
    case OnlineService::Wavelog:
        return QStringLiteral("The test asks the instance for the key's station profiles (api/station_info) and "
                              "looks for the station profile id. It uploads nothing.");
    }
    return {};
}

AccountTester::AccountTester(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort(); // finished() follows
    });
}

AccountTester::~AccountTester() { Cancel(); }

void AccountTester::Test(const OnlineAccount &account, const std::string &missing, std::chrono::milliseconds timeout,
                         Done done)
{
    Cancel();
    m_account = account;
    m_done = std::move(done);
    m_timeout = timeout;
    m_timedOut = false;
    if (!missing.empty()) {
        const AccountTestResult result = Result(account, AccountVerdict::Incomplete, "Fill in " + missing + " first");
        QTimer::singleShot(0, this, [this, result] { finish(result); });
        return;
    }
    const ServiceRequest call = AccountTestRequest(
        account, [] { return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd")).toStdString(); }());
    const QUrl url(QString::fromStdString(call.url));
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
        const AccountTestResult result =
            Result(account, AccountVerdict::WrongAddress,
                   "Wrong address: \"" + BaseAddress(account) + "\" is no http:// or https:// address");
        QTimer::singleShot(0, this, [this, result] { finish(result); });
        return;
    }
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Vellum/") + ProgramVersion());
    if (!call.contentType.empty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, Bytes(call.contentType));
    if (!call.accept.empty())
        request.setRawHeader("Accept", Bytes(call.accept));
    m_reply = m_network->sendCustomRequest(request, Bytes(call.method), Bytes(call.body));
    connect(m_reply, &QNetworkReply::finished, this, &AccountTester::answered);
    m_timer->start(m_timeout);
}

void AccountTester::Cancel()
{
    m_timer->stop();
    m_done = nullptr;
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void AccountTester::answered()
{
    m_timer->stop();
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_timedOut) {
        finish(Result(m_account, AccountVerdict::NoNetwork,
                      "No network: " + Title(m_account) + " did not answer within " +
                          QString::number(static_cast<double>(m_timeout.count()) / 1000.0).toStdString() + " s"));
        return;
    }
    if (!status.isValid()) {
        const bool noHost = reply->error() == QNetworkReply::HostNotFoundError;
        finish(Result(m_account, noHost ? AccountVerdict::WrongAddress : AccountVerdict::NoNetwork,
                      (noHost ? "Wrong address (or no network): "
                              : "No network: no connection to " + BaseAddress(m_account) + ": ") +
                          reply->errorString().toStdString()));
        return;
    }
    const QByteArray body = reply->readAll();
    finish(ReadAccountTestAnswer(m_account, status.toInt(),
                                 std::string_view(body.constData(), static_cast<std::size_t>(body.size()))));
}

void AccountTester::finish(const AccountTestResult &result)
{
    Done done = std::exchange(m_done, nullptr);
    if (done)
        done(result);
}

} // namespace vellum
