#pragma once
// The "Test" of an online logbook's setup page: one call that checks the
// account without uploading anything, and what its answer means for the user
// (the key refused, the password wrong, the account blocked, no network, a
// wrong address, or what the service said about the account). The call runs
// asynchronously (QNetworkAccessManager); no message holds a secret.
//
// The calls: QRZ.com's ACTION=STATUS (the logbook's owner and QSO count);
// Club Log's getmatches.php (e-mail, application password, callsign and API key
// checked together; asks only for today's log matches); Wavelog/Cloudlog's
// api/station_info/<key> (the key, and whether the station profile is one of it).

#include "online/outboxcall.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace vellum {

enum class AccountVerdict {
    Success,
    Incomplete,     ///< a field the test needs is empty: nothing was sent
    BadKey,         ///< the API key is refused
    WrongPassword,  ///< e-mail, password or callsign refused
    Blocked,        ///< the service blocks the account, key or address
    WrongStation,   ///< Wavelog: the key has no such station profile
    NoNetwork,      ///< no connection, or no answer in time
    WrongAddress,   ///< nothing answers as the service at the address
    ServiceTrouble, ///< the service answered with an error of its own (5xx, rate limit)
};

struct AccountTestResult {
    AccountVerdict verdict = AccountVerdict::NoNetwork;
    QString text; ///< for the user, secrets replaced by "***"
    bool Ok() const { return verdict == AccountVerdict::Success; }
};

/// The request that tests the account; today is YYYYMMDD (UTC), for Club Log's date filter.
ServiceRequest AccountTestRequest(const OnlineAccount &account, std::string_view today);
/// What the answer to AccountTestRequest says (secrets redacted).
AccountTestResult ReadAccountTestAnswer(const OnlineAccount &account, int httpStatus, std::string_view body);
/// What the test does, for the setup page.
QString AccountTestDescription(OnlineService service);

/// Runs one test at a time in the background.
class AccountTester : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const AccountTestResult &)>;

    explicit AccountTester(QObject *parent = nullptr);
    ~AccountTester() override;

    /// Tests the account; done is called once, later (never from inside Test),
    /// unless Cancel comes first. A test under way is cancelled. missing names the
    /// fields the account still lacks (LogbookSettings::Missing): then nothing is sent.
    void Test(const OnlineAccount &account, const std::string &missing, std::chrono::milliseconds timeout, Done done);
    void Cancel();
    bool Busy() const { return m_reply != nullptr; }

private:
    void answered();
    void finish(const AccountTestResult &result);

    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    OnlineAccount m_account;
    Done m_done;
    std::chrono::milliseconds m_timeout{30000};
    bool m_timedOut = false;
    QTimer *m_timer;
};

} // namespace vellum
