// The downloads against a local HTTP server on 127.0.0.1 (the LoTW report, the
// eQSL answer page and the file it links; a refused login, an HTTP error, no
// server at all) and tqsl stood in for by a script that records its arguments.

#include "qslservice/Fqslnetwork.h"

#include "testsupport/Flocalhttpserver.h"
#include "logstore/daytime.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"

#include <QProcess>

#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>

namespace vellum {
namespace {

const QByteArray LotwReport = "ARRL Logbook of the World Status Report\n"
                              "<APP_LoTW_LASTQSL:19>2024-03-19 08:07:06\n<eoh>\n"
                              "<CALL:5>K1ABC<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:6>123000"
                              "<QSL_RCVD:1>Y<QSLRDATE:8>20240319<eor>\n";
const QByteArray EqslFile = "eQSL.cc DownloadInBox<EOH>\n<CALL:5>F5ABC<QSO_DATE:8>20240105<TIME_ON:4>1800"
                            "<BAND:3>15M<MODE:3>SSB<EOR>\n";

QslServiceSettings settingsFor(const QString &url)
{
    QslServiceSettings settings;
    settings.lotwUser = "dl1xyz";
    settings.lotwPassword = "pw&secret";
    settings.eqslUser = "DL1XYZ";
    settings.eqslPassword = "pw&secret";
    settings.lotwUrl = url.toStdString();
    settings.eqslUrl = url.toStdString();
    settings.timeoutSeconds = 5;
    return settings;
}

QslDownload download(QslService service, const QslServiceSettings &settings)
{
    QslDownloader downloader;
    std::optional<QslDownload> result;
    downloader.Download(service, settings, [&](const QslDownload &r) { result = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    return result.value_or(QslDownload{});
}

TEST(QslDownload, LotwReportSinceTheLastDownload)
{
    test::LocalHttpServer server([](const QUrlQuery &) { return std::optional<QByteArray>(LotwReport); });
    QslServiceSettings settings = settingsFor(server.Url());
    settings.lotwSince = "2024-03-01 10:00:00";
    QslDownload result = download(QslService::Lotw, settings);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bytes, LotwReport.toStdString());
    ASSERT_EQ(server.Requests().size(), 1);
    const QUrlQuery &query = server.Requests()[0];
    EXPECT_EQ(query.queryItemValue("login"), "dl1xyz");
    EXPECT_EQ(query.queryItemValue("password", QUrl::FullyDecoded), "pw&secret") << "the & is escaped";
    EXPECT_EQ(query.queryItemValue("qso_query"), "1");
    EXPECT_EQ(query.queryItemValue("qso_qsl"), "yes");
    EXPECT_EQ(query.queryItemValue("qso_qslsince", QUrl::FullyDecoded), "2024-03-01 10:00:00");
    EXPECT_EQ(query.queryItemValue("qso_qsldetail"), "yes");
    EXPECT_EQ(query.queryItemValue("qso_mydetail"), "yes");
}

TEST(QslDownload, FailuresSayWhatFailedWithoutThePassword)
{
    test::LocalHttpServer refusing([](const QUrlQuery &) {
        return std::optional<QByteArray>("<html><body>Username/password incorrect</body></html>");
    });
    QslDownload refused = download(QslService::Lotw, settingsFor(refusing.Url()));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "LoTW refused the login (user name or password)");

    test::LocalHttpServer broken([](const QUrlQuery &) { return std::optional<QByteArray>("oops"); });
    broken.SetStatus(503, "Service Unavailable");
    QslDownload http = download(QslService::Lotw, settingsFor(broken.Url()));
    EXPECT_FALSE(http.ok);
    EXPECT_EQ(http.error, "LoTW: the service answered HTTP 503 Service Unavailable");

    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    QslDownload unreachable =
        download(QslService::Eqsl, settingsFor(QStringLiteral("http://127.0.0.1:%1/inbox").arg(closedPort)));
    EXPECT_FALSE(unreachable.ok);
    EXPECT_EQ(unreachable.error.rfind("eQSL: no connection (", 0), 0u) << unreachable.error;
    EXPECT_EQ(unreachable.error.find("secret"), std::string::npos) << unreachable.error;

    test::LocalHttpServer silent([](const QUrlQuery &) { return std::optional<QByteArray>(); });
    QslServiceSettings slow = settingsFor(silent.Url());
    slow.timeoutSeconds = 1;
    QslDownload late = download(QslService::Lotw, slow);
    EXPECT_EQ(late.error, "LoTW: no answer within 1 s");

    QslServiceSettings nobody = settingsFor(silent.Url());
    nobody.eqslUser.clear();
    EXPECT_EQ(download(QslService::Eqsl, nobody).error, "eQSL: no user name in the QSL services setup");
}

TEST(QslDownload, EqslPageThenTheFileItLinks)
{
    test::LocalHttpServer server([](const QUrlQuery &query) -> std::optional<QByteArray> {
        if (!query.hasQueryItem("UserName"))
            return EqslFile; // the .adi file the page links
        if (query.queryItemValue("Password", QUrl::FullyDecoded) != "pw&secret")
            return QByteArray("<HTML>Error: No such Username/Password found</HTML>");
        return QByteArray("<HTML><BODY>Your ADIF log file has been built<BR>"
                          "<A HREF=\"/downloadedfiles/dl1xyz.adi\">.ADI file</A></BODY></HTML>");
    });
    QslServiceSettings settings = settingsFor(server.Url());
    settings.eqslSince = "202401010000";
    QslDownload result = download(QslService::Eqsl, settings);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bytes, EqslFile.toStdString());
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_EQ(server.Requests()[0].queryItemValue("RcvdSince"), "202401010000");
    EXPECT_EQ(server.Requests()[0].queryItemValue("UserName"), "DL1XYZ");

    settings.eqslPassword = "wrong";
    QslDownload refused = download(QslService::Eqsl, settings);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "eQSL refused the login (user name or password): No such Username/Password found");
}

/// A stand-in tqsl: records its arguments, one a line, and ends with the status given.
std::string standIn(const test::TempDir &dir, int status, const std::string &name = "tqsl")
{
    std::string file = dir.file(name);
    std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << dir.file("arguments.txt")
                        << "\"\nexit " << status << "\n";
    ::chmod(file.c_str(), 0755);
    return file;
}

int runTqsl(const std::string &program, int timeoutSeconds, std::string *error = nullptr)
{
    TqslRunner runner;
    std::optional<int> code;
    std::string failure;
    runner.Run(program, {"-q", "-l", "Home QTH", "-x", "/tmp/a b.adi"}, timeoutSeconds,
               [&](int exitCode, const std::string &text) {
                   code = exitCode;
                   failure = text;
               });
    EXPECT_TRUE(QTest::qWaitFor([&] { return code.has_value(); }, 20000));
    if (error)
        *error = failure;
    return code.value_or(-99);
}

TEST(TqslRun, ArgumentsGoAsTheyAreAndTheStatusComesBack)
{
    test::TempDir dir("tqsl-run");
    for (int status : {0, 2, 9, 11}) {
        std::string error;
        EXPECT_EQ(runTqsl(standIn(dir, status), 10, &error), status);
        EXPECT_TRUE(error.empty()) << error;
    }
    std::ifstream in(dir.file("arguments.txt"));
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "-q\n-l\nHome QTH\n-x\n/tmp/a b.adi\n") << "no shell splits the words";

    std::string error;
    EXPECT_EQ(runTqsl(dir.file("no-such-tqsl"), 10, &error), -1);
    EXPECT_NE(error.find("could not be started"), std::string::npos) << error;

    std::string sleeper = dir.file("sleeper");
    std::ofstream(sleeper) << "#!/bin/sh\nsleep 30\n";
    ::chmod(sleeper.c_str(), 0755);
    EXPECT_EQ(runTqsl(sleeper, 1, &error), -1);
    EXPECT_EQ(error, "tqsl did not finish within 1 s and was stopped");
}

/// vellum-cli run beside the test's event loop (the local server answers while it waits).
struct CliRun {
    int status = -1;
    std::string out, err;
};
CliRun runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELLUM_CLI), arguments);
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST(QslCliDownload, DownloadsMergesAndKeepsTheStartingPointOnlyOnSuccess)
{
    test::TempDir dir("qsl-cli-download");
    SetProgramDir(dir.path());
    CreateProgramDirs();
    std::string logFile = dir.file("SAVE/DL.LOG");
    {
        TQsoData log;
        log.NewLog(logFile);
        test::QsoBuilder("K1ABC").day(*DayNumber(2024, 3, 1)).time(12, 20).band(5).mode(4).addTo(log);
        log.WriteLog(true, EmptyLog::Write);
    }
    QByteArray body = LotwReport;
    test::LocalHttpServer server([&](const QUrlQuery &) { return std::optional<QByteArray>(body); });
    QslServiceSettings settings = settingsFor(QStringLiteral("http://127.0.0.1:1/unused"));
    settings.lotwSince = "2024-01-01";
    SaveQslSettings(settings, dir.file("SAVE/QSLSERV.CFG"));
    QStringList arguments = {QStringLiteral("--dir"), QString::fromStdString(dir.path()), QStringLiteral("lotw"),
                             QStringLiteral("download"), QString::fromStdString(logFile), QStringLiteral("--url"),
                             server.Url()};

    CliRun merged = runCli(arguments);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_NE(merged.out.find("\"matched\":1,\"newlyConfirmed\":1"), std::string::npos) << merged.out;
    EXPECT_EQ(server.Requests()[0].queryItemValue("qso_qslsince"), "2024-01-01");
    EXPECT_EQ(LoadQslSettings(dir.file("SAVE/QSLSERV.CFG")).lotwSince, "2024-03-19 08:07:06");
    EXPECT_EQ(LoadQslSettings(dir.file("SAVE/QSLSERV.CFG")).lotwUrl, "http://127.0.0.1:1/unused")
        << "--url is for this run only";

    body = "<html>password incorrect</html>";
    SaveQslSettings(settings, dir.file("SAVE/QSLSERV.CFG"));
    CliRun refused = runCli(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vellum-cli: LoTW refused the login (user name or password)\n");
    EXPECT_EQ(LoadQslSettings(dir.file("SAVE/QSLSERV.CFG")).lotwSince, "2024-01-01");
}

} // namespace
} // namespace vellum
