// The outbox sender against a small HTTP server on 127.0.0.1 playing each
// online logbook: what reaches the server, what the answers do to the outbox.

#include "online/Foutboxsender.h"
#include "outboxtesting.h"
#include "serviceserver.h"

#include "testsupport/tempdir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace vellum;
using namespace vellum::test;

namespace {

constexpr const char *Password = "s3cret pass&word";
constexpr const char *ApiKey = "KEY-1234-ABCD";

OnlineAccount AccountFor(OnlineService service, const QString &url)
{
    OnlineAccount account;
    account.service = service;
    account.clubLog = {ApiKey, "op@example.org", Password, "DL1ABC"};
    account.clubLogAddress = url.toStdString();
    account.qrz = {ApiKey};
    account.qrzAddress = url.toStdString() + "/api";
    account.wavelog = {url.toStdString() + "/index.php", ApiKey, "7"};
    return account;
}

/// The QSO's call in an ADIF record ("<CALL:4>K1AA ..."), for server-side records.
QString CallIn(const QString &record)
{
    const qsizetype at = record.indexOf(QStringLiteral("<CALL:"));
    const qsizetype end = record.indexOf('>', at);
    return record.mid(end + 1, record.mid(at + 6, end - at - 6).toInt());
}

class OutboxSenderTest : public ::testing::Test {
protected:
    void Open(OnlineService service, const QString &url, int entries)
    {
        outbox = std::make_unique<Outbox>(dir.file("outbox"), service);
        for (int n = 1; n <= entries; ++n)
            outbox->Enqueue(AddOf(n), now);
        sender = std::make_unique<OutboxSender>(*outbox, AccountFor(service, url));
        sender->SetTimeout(std::chrono::milliseconds(300));
        sender->SetClock([this] { return now; });
        QObject::connect(sender.get(), &OutboxSender::EntryFailed,
                         [this](quint64, const QString &message, bool) { messages.push_back(message); });
        QObject::connect(sender.get(), &OutboxSender::Stopped,
                         [this](const QString &reason) { messages.push_back(reason); });
    }
    bool WaitForSent(std::size_t sent)
    {
        return QTest::qWaitFor([&] { return outbox->Counts().sent == sent; }, 5000);
    }
    bool WaitForFailures(std::size_t failures)
    {
        return QTest::qWaitFor([&] { return static_cast<std::size_t>(messages.size()) >= failures && !sender->Busy(); },
                               5000);
    }
    void ExpectNoSecretIn(const QString &text)
    {
        EXPECT_FALSE(text.contains(QString::fromUtf8(Password))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(ApiKey))) << text.toStdString();
    }

    TempDir dir{"sender"};
    OutboxTime now = 1'773'500'000;
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<OutboxSender> sender;
    QStringList messages;
};

TEST_F(OutboxSenderTest, ClubLogTakesEveryEntryAsBuiltWithTheProgramsUserAgent)
{
    ServiceServer server([](const HttpRequest &) { return HttpAnswer{200, "OK"}; });
    Open(OnlineService::ClubLog, server.Url(), 3);
    sender->Start();
    ASSERT_TRUE(WaitForSent(3));
    ASSERT_EQ(server.Requests().size(), 3);
    const HttpRequest &first = server.Requests().front();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, "/realtime.php");
    EXPECT_TRUE(first.userAgent.startsWith("Vellum/")) << first.userAgent.toStdString();
    EXPECT_EQ(first.Field("adif").toStdString(), RecordOf(1));
    EXPECT_EQ(first.Field("password"), QString::fromUtf8(Password));
    EXPECT_EQ(first.Field("callsign"), "DL1ABC");
    EXPECT_EQ(server.Requests().back().Field("adif").toStdString(), RecordOf(3));
    EXPECT_EQ(outbox->Counts().queued, 0u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(sender->State(), "idle");
}

TEST_F(OutboxSenderTest, QrzDuplicateCountsAsSentAndTheBodyCarriesKeyAndAction)
{
    ServiceServer server([](const HttpRequest &request) {
        if (request.Field("ADIF").contains("K2AA"))
            return HttpAnswer{200, "RESULT=FAIL&REASON=Unable to add QSO to database: duplicate&COUNT=0"};
        return HttpAnswer{200, "RESULT=OK&LOGID=1001&COUNT=1"};
    });
    Open(OnlineService::Qrz, server.Url(), 2);
    sender->Start();
    ASSERT_TRUE(WaitForSent(2));
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_EQ(server.Requests()[0].path, "/api");
    EXPECT_EQ(server.Requests()[0].Field("KEY"), QString::fromUtf8(ApiKey));
    EXPECT_EQ(server.Requests()[0].Field("ACTION"), "INSERT");
    EXPECT_EQ(server.Requests()[1].Field("ADIF").toStdString(), RecordOf(2));
    EXPECT_TRUE(messages.empty());
}

TEST_F(OutboxSenderTest, WavelogGetsItsJsonAndADeleteIsRefusedWithoutARequest)
{
    ServiceServer server([](const HttpRequest &) { return HttpAnswer{201, R"({"status":"created"})"}; });
    Open(OnlineService::Wavelog, server.Url(), 1);
    outbox->Enqueue({OutboxAction::Delete, KeyOf(9), {}, RecordOf(9)}, now);
    sender->Start();
    ASSERT_TRUE(WaitForSent(1));
    ASSERT_TRUE(WaitForFailures(1));
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0].path, "/index.php/api/qso");
    const QJsonObject json = QJsonDocument::fromJson(server.Requests()[0].body).object();
    EXPECT_EQ(json["key"].toString(), QString::fromUtf8(ApiKey));
    EXPECT_EQ(json["station_profile_id"].toString(), "7");
    EXPECT_EQ(json["type"].toString(), "adif");
    EXPECT_EQ(json["string"].toString().toStdString(), RecordOf(1));
    EXPECT_EQ(outbox->Counts().failed, 1u);
    EXPECT_TRUE(messages.front().contains("delete")) << messages.front().toStdString();
}

TEST_F(OutboxSenderTest, AnAuthenticationFailureStopsAfterOneRequestUntilStartedAgain)
{
    bool refuse = true;
    ServiceServer server([&refuse](const HttpRequest &) {
        return refuse ? HttpAnswer{403, "Invalid API key"} : HttpAnswer{200, "OK"};
    });
    Open(OnlineService::ClubLog, server.Url(), 3);
    QStringList stops;
    QObject::connect(sender.get(), &OutboxSender::Stopped, [&stops](const QString &reason) { stops << reason; });
    sender->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stops.isEmpty(); }, 5000));
    sender->Poke();
    QTest::qWait(300);
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(sender->State(), "stopped: authentication failed");
    EXPECT_FALSE(sender->Running());
    EXPECT_EQ(outbox->Counts().queued, 3u);
    EXPECT_EQ(outbox->Counts().failed, 0u);
    ExpectNoSecretIn(stops.front());

    refuse = false;
    now += 3600;
    sender->Start();
    ASSERT_TRUE(WaitForSent(3));
    EXPECT_EQ(server.Requests().size(), 4);
}

TEST_F(OutboxSenderTest, AnErrorPageOrNoAnswerLeavesTheEntryQueuedForALaterAttempt)
{
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "500 error page" : "no answer");
        messages.clear();
        ServiceServer server([answer](const HttpRequest &) -> std::optional<HttpAnswer> {
            if (!answer)
                return std::nullopt;
            return HttpAnswer{500, "<html><body><h1>Internal Server Error</h1></body></html>"};
        });
        Open(OnlineService::Qrz, server.Url(), 2);
        sender->Start();
        ASSERT_TRUE(WaitForFailures(1));
        QTest::qWait(answer ? 100 : 400);
        // The whole sender waits: the second entry is not tried against a failing service.
        EXPECT_EQ(server.Requests().size(), 1);
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(outbox->Counts().queued, 2u);
        const OutboxEntry *entry = outbox->Find(1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, OutboxState::Queued);
        EXPECT_EQ(entry->attempts, 1);
        EXPECT_GT(entry->nextAttempt, now);
        EXPECT_EQ(sender->State(), "waiting");
        if (!answer) {
            EXPECT_TRUE(messages.front().contains("no answer")) << messages.front().toStdString();
        }
        sender.reset();
        outbox.reset();
        std::remove(dir.file("outbox").c_str());
    }
}

TEST_F(OutboxSenderTest, AServerGoingAwayMidBatchGetsEveryQsoExactlyOnceAfterItComesBack)
{
    std::map<QString, int> received; // requests per QSO, by call
    std::set<QString> stored;        // the service's log (it answers a resend "QSO Duplicate")
    ServiceServer *serverPointer = nullptr;
    ServiceServer server([&](const HttpRequest &request) -> std::optional<HttpAnswer> {
        const QString call = CallIn(request.Field("adif"));
        ++received[call];
        const bool duplicate = !stored.insert(call).second;
        if (call == "K3AA" && received[call] == 1) {
            // Stored, then the server goes away before it answers.
            QTimer::singleShot(0, serverPointer, [&] { serverPointer->GoAway(); });
            return std::nullopt;
        }
        return HttpAnswer{200, duplicate ? "QSO Duplicate" : "OK"};
    });
    serverPointer = &server;
    Open(OnlineService::ClubLog, server.Url(), 5);
    sender->Start();
    ASSERT_TRUE(WaitForFailures(1));
    EXPECT_EQ(outbox->Counts().sent, 2u);
    EXPECT_EQ(outbox->Counts().queued, 3u);

    server.ComeBack();
    now += 3600;
    sender->Poke();
    ASSERT_TRUE(WaitForSent(5));
    // Only the QSO whose answer was lost is sent again; none is sent after its answer came.
    const std::map<QString, int> expected = {{"K1AA", 1}, {"K2AA", 1}, {"K3AA", 2}, {"K4AA", 1}, {"K5AA", 1}};
    EXPECT_EQ(received, expected);
    EXPECT_EQ(stored.size(), 5u);
    EXPECT_EQ(outbox->Counts().queued, 0u);
}

TEST_F(OutboxSenderTest, NoMessageOrStoredErrorHoldsThePasswordOrKey)
{
    // A service that echoes the request it refuses.
    ServiceServer server([](const HttpRequest &request) { return HttpAnswer{400, "Rejected: " + request.body}; });
    Open(OnlineService::ClubLog, server.Url(), 1);
    sender->Start();
    ASSERT_TRUE(WaitForFailures(1));
    EXPECT_EQ(outbox->Counts().failed, 1u);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains("***")) << messages.front().toStdString();
    ExpectNoSecretIn(messages.front());
    ExpectNoSecretIn(QString::fromStdString(outbox->Find(1)->lastError));
}

} // namespace
