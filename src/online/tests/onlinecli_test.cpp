// vellum-cli online set | upload | status, run as a user runs them, against a
// local server playing Club Log and the QRZ.com logbook; and a kill -9 in the
// middle of an upload.

#include "serviceserver.h"

#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "logstore/qsotables.h"
#include "online/logbooksettings.h"
#include "online/outbox.h"
#include "online/outboxfile.h"
#include "online/uploadstate.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

using namespace vellum;
using namespace vellum::test;

namespace {

constexpr const char *Password = "pa55 w&rd";
constexpr const char *QrzKey = "ABCD-EFGH-1234";

struct CliRun {
    int status = -1;
    std::string out, err;
};

class OnlineCliTest : public ::testing::Test {
protected:
    OnlineCliTest() : dir("online-cli")
    {
        SetProgramDir(dir.path());
        CreateProgramDirs();
        logFile = dir.file("SAVE/DL1ABC.VLL");
        TQsoData log;
        log.NewLog(logFile);
        const char *calls[] = {"JA1XYZ", "W1AW", "VK2ABC", "ZS6AAA"};
        int minute = 0;
        for (const char *call : calls)
            QsoBuilder(call)
                .date(2026, 12, 1)
                .time(18, minute++)
                .band(BandOfName("20m"))
                .mode(ModeOfName("CW"))
                .addTo(log);
        log.WriteLog(true, EmptyLog::Write);
    }

    CliRun Run(QStringList arguments, QProcess *process = nullptr)
    {
        QProcess own;
        QProcess &p = process ? *process : own;
        arguments.prepend(QString::fromStdString(dir.path()));
        arguments.prepend(QStringLiteral("--dir"));
        p.start(QStringLiteral(VELLUM_CLI), arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000));
        CliRun run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
                   p.readAllStandardError().toStdString()};
        for (const std::string *text : {&run.out, &run.err}) {
            EXPECT_EQ(text->find(Password), std::string::npos) << *text;
            EXPECT_EQ(text->find(QrzKey), std::string::npos) << *text;
        }
        return run;
    }

    std::map<UploadStatus, int> States(OnlineService service) const
    {
        TQsoData log;
        EXPECT_TRUE(log.ReadLog(logFile, LoadMode::Load, DuplicateMode::EmptyLog));
        std::map<UploadStatus, int> states;
        for (const TQsoRec *qso : log)
            ++states[ReadUploadStatus(qso->Extra, service)];
        return states;
    }

    QString Log() const { return QString::fromStdString(logFile); }

    TempDir dir;
    std::string logFile;
};

TEST_F(OnlineCliTest, ClubLogBatchUploadsWhatIsNotUploadedOnceAndTheWholeLogOnRequest)
{
    bool refuse = false;
    ServiceServer server([&refuse](const HttpRequest &) {
        return refuse ? HttpAnswer{403, "Invalid login"} : HttpAnswer{200, "Upload accepted"};
    });
    CliRun set = Run({"online", "set", "clublog", "email=op@example.org", QStringLiteral("password=") + Password,
                      "callsign=dl1abc", "api_key=APPKEY", "enabled=yes", "url=" + server.Url()});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_NE(set.out.find("\"password\":\"***\""), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("\"callsign\":\"DL1ABC\""), std::string::npos) << set.out;
    struct stat status {};
    ASSERT_EQ(::stat(LogbookSettingsFileName().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777u, 0600u);

    CliRun upload = Run({"online", "upload", Log(), "clublog"});
    ASSERT_EQ(upload.status, 0) << upload.err;
    EXPECT_NE(upload.out.find("\"uploaded\":4"), std::string::npos) << upload.out;
    ASSERT_EQ(server.Requests().size(), 1);
    const HttpRequest &batch = server.Requests()[0];
    EXPECT_EQ(batch.path, "/putlogs.php");
    EXPECT_TRUE(batch.body.contains("JA1XYZ") && batch.body.contains("ZS6AAA"));
    EXPECT_FALSE(batch.body.contains("name=\"clear\""));
    EXPECT_EQ(States(OnlineService::ClubLog)[UploadStatus::Uploaded], 4);

    CliRun nothing = Run({"online", "upload", Log(), "clublog"});
    EXPECT_EQ(nothing.status, 0);
    EXPECT_NE(nothing.out.find("nothing to upload"), std::string::npos) << nothing.out;
    EXPECT_EQ(server.Requests().size(), 1);

    CliRun whole = Run({"online", "upload", Log(), "clublog", "--all"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_TRUE(server.Requests()[1].body.contains("name=\"clear\""));
    EXPECT_NE(whole.out.find("\"replaced\":true"), std::string::npos) << whole.out;

    refuse = true;
    CliRun refused = Run({"online", "upload", Log(), "clublog", "--all"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("\"outcome\":\"auth-failed\""), std::string::npos) << refused.out;
}

TEST_F(OnlineCliTest, QrzUploadReportsSentAndRefusedQsosAndStatusShowsThem)
{
    ServiceServer server([](const HttpRequest &request) {
        if (request.Field("ADIF").contains("VK2ABC"))
            return HttpAnswer{200, "RESULT=FAIL&REASON=QSO date is outside the callsign's license period&COUNT=0"};
        return HttpAnswer{200, "RESULT=OK&LOGID=77&COUNT=1"};
    });
    ASSERT_EQ(
        Run({"online", "set", "qrz", QStringLiteral("key=") + QrzKey, "enabled=1", "url=" + server.Url() + "/api"})
            .status,
        0);
    EXPECT_EQ(Run({"online", "set", "qrz", "password=x"}).status, 1);

    CliRun upload = Run({"online", "upload", Log(), "qrz"});
    EXPECT_EQ(upload.status, 1) << "a refused QSO";
    EXPECT_NE(upload.out.find("\"sent\":3"), std::string::npos) << upload.out;
    EXPECT_NE(upload.out.find("\"refused\":1"), std::string::npos) << upload.out;
    EXPECT_EQ(server.Requests().size(), 4);
    EXPECT_EQ(States(OnlineService::Qrz)[UploadStatus::Uploaded], 3);

    CliRun status = Run({"online", "status", Log()});
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("\"service\":\"qrz\",\"title\":\"QRZ.com\",\"enabled\":true,\"missing\":\"\","
                              "\"outbox\":{\"queued\":0,\"sent\":3,\"failed\":1"),
              std::string::npos)
        << status.out;
    EXPECT_NE(status.out.find("\"call\":\"VK2ABC\""), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("license period"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("\"log\":{\"uploaded\":3,\"modified\":0,\"notUploaded\":1"), std::string::npos)
        << status.out;
}

TEST_F(OnlineCliTest, AKillInTheMiddleOfAnUploadLosesNothingAndSendsOnlyTheQsoUnderWayTwice)
{
    bool answer = false;
    std::map<QString, int> received;
    ServiceServer server([&](const HttpRequest &request) -> std::optional<HttpAnswer> {
        QString adif = request.Field("ADIF");
        ++received[adif.left(adif.indexOf(QStringLiteral("<band")))];
        if (!answer)
            return std::nullopt; // the first QSO hangs: the upload is killed while it waits
        return HttpAnswer{200, "RESULT=OK&LOGID=1&COUNT=1"};
    });
    ASSERT_EQ(
        Run({"online", "set", "qrz", QStringLiteral("key=") + QrzKey, "enabled=1", "url=" + server.Url() + "/api"})
            .status,
        0);
    QProcess hanging;
    hanging.start(QStringLiteral(VELLUM_CLI),
                  {"--dir", QString::fromStdString(dir.path()), "online", "upload", Log(), "qrz"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }, 30000));
    ::kill(static_cast<pid_t>(hanging.processId()), SIGKILL);
    ASSERT_TRUE(hanging.waitForFinished(10000));
    const OutboxContents left = ReadOutboxText([&] {
        std::ifstream in(OutboxFileName(logFile, OnlineService::Qrz), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    EXPECT_EQ(left.entries.size(), 4u) << "every QSO queued before the first was sent";

    answer = true;
    CliRun again = Run({"online", "upload", Log(), "qrz"});
    ASSERT_EQ(again.status, 0) << again.err << again.out;
    EXPECT_NE(again.out.find("\"queued\":0,\"sent\":4"), std::string::npos) << again.out;
    ASSERT_EQ(received.size(), 4u);
    int twice = 0;
    for (const auto &[qso, times] : received)
        twice += times == 2 ? 1 : 0;
    EXPECT_EQ(twice, 1) << "only the QSO under way at the kill goes again";
    EXPECT_EQ(server.Requests().size(), 5);
    EXPECT_EQ(States(OnlineService::Qrz)[UploadStatus::Uploaded], 4);
}

} // namespace
