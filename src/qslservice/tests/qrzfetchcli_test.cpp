// vellum-cli online fetch LOG qrz against a QRZ.com logbook played by a local
// server: every page fetched and merged with the JSON summary, the log written only
// when something changed, and failures (the key refused, a page instead of an
// answer, no server) as one line with exit status 1 - the API key never shown.

#include "qrzstandin.h"

#include "logstore/daytime.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "online/logbooksettings.h"
#include "testsupport/Flocalhttpserver.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"

#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vellum {
namespace {

const QString ApiKey = QStringLiteral("QRZ-KEY-5678-ABCD");

const std::vector<test::QrzLogbookQso> Logbook = {
    {101, "K1ABC", "20m", "CW", "1210", "C"},
    {102, "F5XYZ", "40m", "SSB", "1300", "N"},
    {107, "G0ZZZ", "20m", "CW", "1400", "C"},
};

struct CliRun {
    int status = -1;
    std::string out, err;
};

class QrzFetchCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProgramDir(dir.path());
        CreateProgramDirs();
        TQsoData log;
        log.NewLog(logFile);
        const std::uint16_t day = *DayNumber(2024, 3, 1);
        test::QsoBuilder("K1ABC").day(day).time(12, 0).band(5).mode(4).addTo(log);
        test::QsoBuilder("F5XYZ").day(day).time(13, 0).band(3).mode(14).addTo(log);
        log.WriteLog(true, EmptyLog::Write);
    }
    void storeAccount(const QString &key, const QString &url)
    {
        LogbookSettings settings;
        settings.qrz.apiKey = key.toStdString();
        settings.qrzUrl = url.toStdString();
        settings.timeoutSeconds = 10;
        SaveLogbookSettings(settings, LogbookSettingsFileName(), ClubLogKeyFileName());
    }
    CliRun cli(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(VELLUM_CLI), QStringList{"--dir", QString::fromStdString(dir.path())} + arguments);
        // The local server answers from this event loop while the command waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 60000));
        CliRun run;
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        EXPECT_EQ(run.out.find(ApiKey.toStdString()), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(ApiKey.toStdString()), std::string::npos) << run.err;
        return run;
    }
    CliRun fetch(const QStringList &more = {})
    {
        return cli(QStringList{"online", "fetch", QString::fromStdString(logFile), "qrz"} + more);
    }
    std::string logBytes() const
    {
        std::ifstream in(logFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void expectFailure(const CliRun &run, const std::string &line, const std::string &logBefore)
    {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vellum-cli: online fetch: " + line + "\n");
        EXPECT_EQ(logBytes(), logBefore) << "a failed fetch leaves the log alone";
    }

    test::TempDir dir{"qrz-fetch-cli"};
    std::string logFile = dir.file("SAVE/QRZ.LOG");
};

TEST_F(QrzFetchCli, EveryPageIsFetchedAndMergedOnceAndASecondFetchChangesNothing)
{
    test::LocalHttpServer server([](const QUrlQuery &form) { return test::QrzLogbookAnswer(Logbook, ApiKey, form); });
    storeAccount(ApiKey, server.Url());
    std::string before = logBytes();

    CliRun first = fetch();
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_NE(first.out.find("{\"read\":3,\"matched\":1,\"newlyConfirmed\":1,\"alreadyConfirmed\":0,\"repeated\":0,"
                             "\"notConfirmed\":1,\"unreadable\":0,\"added\":0,\"unmatched\":[{\"call\":\"G0ZZZ\""),
              std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find(",\"logIdsKept\":1}\n"), std::string::npos) << first.out;
    EXPECT_NE(logBytes(), before) << "the log was written";
    // Pages of two from logid 0, then from the highest logid read, until none is new.
    ASSERT_EQ(server.Requests().size(), 3);
    const QStringList options = {"TYPE:ADIF,MAX:250,AFTERLOGID:0", "TYPE:ADIF,MAX:250,AFTERLOGID:102",
                                 "TYPE:ADIF,MAX:250,AFTERLOGID:107"};
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(server.Requests()[page].queryItemValue("ACTION"), "FETCH");
        EXPECT_EQ(server.Requests()[page].queryItemValue("OPTION", QUrl::FullyDecoded), options[page]);
    }

    TQsoData log;
    ASSERT_TRUE(log.ReadLog(logFile, LoadMode::Load, DuplicateMode::EmptyLog));
    for (const TQsoRec *qso : log) {
        bool k1abc = qso->Call.str() == "K1ABC";
        EXPECT_EQ(ConfirmedBy(qso->Extra, QslService::Qrz), k1abc) << qso->Call.str();
        EXPECT_EQ(qso->Extra.Value(ExtraField::QrzLogId), k1abc ? "101" : "102");
    }

    std::string written = logBytes();
    CliRun second = fetch();
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("\"matched\":1,\"newlyConfirmed\":0,\"alreadyConfirmed\":1"), std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find(",\"logIdsKept\":0}"), std::string::npos) << second.out;
    EXPECT_EQ(logBytes(), written) << "nothing changed: the log is not written";

    CliRun added = fetch({"--add-unmatched"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.out.find("\"added\":1,\"unmatched\":[]"), std::string::npos) << added.out;
}

TEST_F(QrzFetchCli, ARefusedKeyAPageAndNoServerFailWithOneLine)
{
    std::optional<QByteArray> page;
    test::LocalHttpServer server([&](const QUrlQuery &form) {
        return page ? page : test::QrzLogbookAnswer(Logbook, QStringLiteral("another key"), form);
    });
    storeAccount(ApiKey, server.Url());
    std::string before = logBytes();
    expectFailure(fetch(), "QRZ.com refused the API key: invalid api key", before);

    page = QByteArray("<html><body><h1>Maintenance</h1></body></html>");
    expectFailure(fetch(), "QRZ.com: unreadable answer (HTTP 200)", before);

    // A port that nobody listens on any more.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    QString gone = QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort());
    closed.close();
    storeAccount(ApiKey, gone);
    CliRun unreachable = fetch();
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_EQ(unreachable.err.rfind("vellum-cli: online fetch: QRZ.com: no connection (", 0), 0u) << unreachable.err;
    EXPECT_EQ(logBytes(), before);

    storeAccount(QString(), server.Url());
    expectFailure(fetch(), "QRZ.com: no API key in the online logbooks' setup (vellum-cli online set qrz key=...)",
                  before);
    CliRun wrongService = cli({"online", "fetch", QString::fromStdString(logFile), "clublog"});
    EXPECT_EQ(wrongService.status, 1);
    EXPECT_NE(wrongService.err.find("only the QRZ.com logbook (qrz) can be fetched"), std::string::npos)
        << wrongService.err;
}

} // namespace
} // namespace vellum
