// The uploads of an open log: QSOs added, changed and deleted reach a service
// played by a local server, their upload states come back into the log, and an
// outage loses nothing.

#include "online/Fonlineuploads.h"
#include "serviceserver.h"

#include "logstore/qsotables.h"
#include "online/outboxfile.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"
#include "testsupport/testcountry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

using namespace vellum;
using namespace vellum::test;

namespace {

class OnlineUploadsTest : public ::testing::Test {
protected:
    OnlineUploadsTest()
    {
        BuildTestCountryData(countries);
        log.SetLogFileName(dir.file("QQ0QQ.VLL"));
    }

    std::unique_ptr<OnlineUploads> Open(OnlineService service, const QString &url)
    {
        LogbookSettings settings;
        settings.SetEnabled(service, true);
        settings.clubLog = {"KEY-1", "op@example.org", "secret", "DL1ABC"};
        settings.clubLogUrl = url.toStdString();
        settings.qrz.apiKey = "QRZKEY";
        settings.qrzUrl = (url + "/api").toStdString();
        settings.wavelog = {(url + "/index.php").toStdString(), "WLKEY", "1"};
        auto uploads = std::make_unique<OnlineUploads>(log, [this] { return AdifSources{countries, log.Notes()}; });
        uploads->SetClock([this] { return now; });
        uploads->SetTimeout(std::chrono::milliseconds(2000));
        uploads->Apply(settings);
        return uploads;
    }

    const TQsoRec *Add(const std::string &call, int minute = 0)
    {
        return QsoBuilder(call)
            .date(2026, 3, 14)
            .time(12, minute)
            .band(BandOfName("20m"))
            .mode(ModeOfName("CW"))
            .addTo(log);
    }

    std::size_t UploadedTo(OnlineService service) const
    {
        std::size_t count = 0;
        for (const TQsoRec *qso : log)
            count += ReadUploadStatus(qso->Extra, service) == UploadStatus::Uploaded ? 1 : 0;
        return count;
    }

    /// Runs the event loop until done (without QTest's sleeps between events: a
    /// thousand round trips would take a minute with them).
    static bool WaitFor(const std::function<bool()> &done, int ms = 20000)
    {
        QTimer tick;
        tick.start(50);
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    }

    TempDir dir;
    TCountryData countries;
    TQsoData log;
    OutboxTime now = 1'773'000'000;
};

TEST_F(OnlineUploadsTest, AddedChangedAndDeletedQsosReachClubLogAndTheirStateComesBack)
{
    ServiceServer server([](const HttpRequest &) { return HttpAnswer{200, "OK"}; });
    auto uploads = Open(OnlineService::ClubLog, server.Url());
    EXPECT_EQ(uploads->State(OnlineService::ClubLog), "idle");
    EXPECT_EQ(uploads->State(OnlineService::Qrz), "off");

    const TQsoRec *first = Add("DL2XYZ", 1);
    Add("JA1ABC", 2);
    ASSERT_TRUE(WaitFor([&] { return uploads->Counts(OnlineService::ClubLog).sent == 2; }));
    uploads->FlushUploadStates();
    EXPECT_EQ(UploadedTo(OnlineService::ClubLog), 2u);
    EXPECT_EQ(server.Requests()[0].path, "/realtime.php");
    EXPECT_TRUE(server.Requests()[0].Field("adif").contains("DL2XYZ"));

    // An edit in the QSO window replaces the QSO.
    TQsoRec edited = *first;
    edited.Mode = static_cast<std::uint8_t>(ModeOfName("SSB"));
    first = log.ReplaceQso(edited, first);
    uploads->FlushUploadStates();
    EXPECT_EQ(UploadedTo(OnlineService::ClubLog), 1u) << "changed after its upload: M until sent again";
    // Club Log keeps its own copy of a QSO it has: the old one deleted, the new one added.
    ASSERT_TRUE(WaitFor([&] { return uploads->Counts(OnlineService::ClubLog).sent == 4; }));
    log.DeleteQso(first);
    ASSERT_TRUE(WaitFor([&] { return uploads->Counts(OnlineService::ClubLog).sent == 5; }));
    ASSERT_EQ(server.Requests().size(), 5);
    EXPECT_EQ(server.Requests()[2].path, "/delete.php");
    EXPECT_EQ(server.Requests()[3].path, "/realtime.php");
    EXPECT_TRUE(server.Requests()[3].Field("adif").contains("SSB"));
    EXPECT_EQ(server.Requests()[4].path, "/delete.php");
    EXPECT_EQ(server.Requests()[4].Field("dxcall"), "DL2XYZ");
    uploads->FlushUploadStates();
    EXPECT_EQ(UploadedTo(OnlineService::ClubLog), 1u);
    EXPECT_EQ(log.Count(), 1);
}

TEST_F(OnlineUploadsTest, QrzComsIdOfAQsoIsKeptSoThatAnEditReplacesAndADeleteDeletesIt)
{
    ServiceServer server([](const HttpRequest &request) {
        if (request.Field("ACTION") == "DELETE")
            return HttpAnswer{200, "RESULT=OK&COUNT=1"};
        return HttpAnswer{200, "RESULT=OK&LOGID=4242&COUNT=1"};
    });
    auto uploads = Open(OnlineService::Qrz, server.Url());
    const TQsoRec *qso = Add("JA1XYZ");
    ASSERT_TRUE(WaitFor([&] { return uploads->Counts(OnlineService::Qrz).sent == 1; }));
    uploads->FlushUploadStates();
    qso = log.Get(0);
    EXPECT_EQ(qso->Extra.Value(QrzLogIdField), "4242");

    TQsoRec edited = *qso;
    edited.Extra.Set("NAME", "Taro");
    qso = log.ReplaceQso(edited, qso);
    ASSERT_TRUE(WaitFor([&] { return uploads->Counts(OnlineService::Qrz).sent == 2; }));
    log.DeleteQso(qso);
    ASSERT_TRUE(WaitFor([&] { return uploads->Counts(OnlineService::Qrz).sent == 3; }));
    ASSERT_EQ(server.Requests().size(), 3);
    EXPECT_EQ(server.Requests()[1].Field("OPTION"), "REPLACE");
    EXPECT_TRUE(server.Requests()[1].Field("ADIF").contains("Taro"));
    EXPECT_FALSE(server.Requests()[1].Field("ADIF").contains("4242")) << "QRZ.com's id is not sent as a field";
    EXPECT_EQ(server.Requests()[2].Field("ACTION"), "DELETE");
    EXPECT_EQ(server.Requests()[2].Field("LOGIDS"), "4242");
}

TEST_F(OnlineUploadsTest, AThousandQsosLoggedWhileTheServiceIsDownArriveOnceWhenItComesBack)
{
    std::multiset<QString> received;
    ServiceServer server([&received](const HttpRequest &request) {
        received.insert(request.Field("ADIF"));
        return HttpAnswer{200, "RESULT=OK&LOGID=1&COUNT=1"};
    });
    server.GoAway();
    auto uploads = Open(OnlineService::Qrz, server.Url());
    for (int n = 0; n < 1000; ++n)
        Add("K" + std::to_string(n) + "AA", n % 60);
    EXPECT_EQ(uploads->Counts(OnlineService::Qrz).queued, 1000u);
    ASSERT_TRUE(WaitFor([&] { return uploads->State(OnlineService::Qrz) == "waiting"; }));

    // The program ends while the service is down and starts again: the outbox is as it was.
    uploads.reset();
    server.ComeBack();
    now += 3600;
    uploads = Open(OnlineService::Qrz, server.Url());
    ASSERT_TRUE(WaitFor([&] { return uploads->Counts(OnlineService::Qrz).sent == 1000; }, 120000));
    EXPECT_EQ(uploads->Counts(OnlineService::Qrz).queued, 0u);
    EXPECT_EQ(received.size(), 1000u);
    EXPECT_EQ(std::set<QString>(received.begin(), received.end()).size(), 1000u) << "a QSO sent twice";
    uploads->FlushUploadStates();
    EXPECT_EQ(UploadedTo(OnlineService::Qrz), 1000u);
    EXPECT_TRUE(QsosToUpload(log, OnlineService::Qrz).empty());
}

TEST_F(OnlineUploadsTest, AnUploadOfWhatIsNotUploadedQueuesEachQsoOnce)
{
    for (int n = 0; n < 5; ++n)
        Add("W" + std::to_string(n) + "AW", n);
    ServiceServer server([](const HttpRequest &) { return HttpAnswer{201, R"({"status":"created"})"}; });
    server.GoAway();
    auto uploads = Open(OnlineService::Wavelog, server.Url());
    EXPECT_EQ(uploads->Counts(OnlineService::Wavelog).queued, 0u)
        << "QSOs already in the log are not queued by themselves";
    EXPECT_EQ(uploads->QueueNotUploaded(OnlineService::Wavelog), 5u);
    EXPECT_EQ(uploads->QueueNotUploaded(OnlineService::Wavelog), 0u) << "queued already";
    server.ComeBack();
    now += 3600;
    uploads->Retry(OnlineService::Wavelog);
    ASSERT_TRUE(WaitFor([&] { return uploads->Counts(OnlineService::Wavelog).sent == 5; }));
    uploads->FlushUploadStates();
    EXPECT_EQ(UploadedTo(OnlineService::Wavelog), 5u);
    EXPECT_EQ(uploads->QueueNotUploaded(OnlineService::Wavelog), 0u);
}

TEST_F(OnlineUploadsTest, AnOutboxInUseOrAnAccountNotSetUpLeavesTheServiceOffWithTheReason)
{
    Outbox held(OutboxFileName(log.LogFileName(), OnlineService::ClubLog), OnlineService::ClubLog);
    QStringList problems;
    OnlineUploads uploads(log, [this] { return AdifSources{countries, log.Notes()}; });
    QObject::connect(&uploads, &OnlineUploads::Problem,
                     [&problems](OnlineService, const QString &message) { problems << message; });
    LogbookSettings settings;
    settings.clubLogEnabled = true;
    settings.clubLog = {"KEY-1", "op@example.org", "secret", "DL1ABC"};
    settings.qrzEnabled = true;
    uploads.Apply(settings);
    EXPECT_FALSE(uploads.IsOpen(OnlineService::ClubLog));
    EXPECT_TRUE(uploads.State(OnlineService::ClubLog).contains("in use"))
        << uploads.State(OnlineService::ClubLog).toStdString();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(uploads.State(OnlineService::Qrz), "not set up: the logbook's API key");
    Add("DL2XYZ");
    EXPECT_EQ(held.Counts().queued, 0u);
}

} // namespace
