// The downloads against a local HTTP server on 127.0.0.1 (the LoTW report, the
// eQSL answer page and the file it links; a refused login, an HTTP error, no
// server at all) and tqsl stood in for by a script that records its arguments.

#include "qslservice/Fqslnetwork.h"

#include "testsupport/Flocalhttpserver.h"
#include "logstore/daytime.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "testsupport/qsobuilder.h"
#include "tqslstandin.h"
#include "testsupport/tempdir.h"

#include <QProcess>

#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace vellum {
namespace {

const QByteArray LotwReport = "ARRL Logbook of the World Status Report\n"
                              "<APP_LoTW_LASTQSL:19>2024-03-19 08:07:06\n<eoh>\n"
                              "<CALL:5>K1ABC<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:6>123000"
                              "<QSL_RCVD:1>Y<QSLRDATE:8>20240319<eor>\n<APP_LoTW_EOF>\n";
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

TqslRun runTqsl(const std::string &program)
{
    TqslRunner runner;
    std::optional<TqslRun> run;
    runner.Run(program, {"-q", "-l", "Home QTH", "-x", "/tmp/a b.adi"}, [&](const TqslRun &given) { run = given; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.has_value(); }, 20000));
    return run.value_or(TqslRun{});
}

TEST(TqslRun, ArgumentsGoAsTheyAreAndTheStatusAndMessagesComeBack)
{
    test::TempDir dir("tqsl-run");
    for (int status : {0, 2, 9, 11}) {
        TqslRun run = runTqsl(standIn(dir, status));
        EXPECT_EQ(run.exitCode, status);
        EXPECT_TRUE(run.error.empty()) << run.error;
    }
    std::ifstream in(dir.file("arguments.txt"));
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "-q\n-l\nHome QTH\n-x\n/tmp/a b.adi\n") << "no shell splits the words";

    TqslRun missing = runTqsl(dir.file("no-such-tqsl"));
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_NE(missing.error.find("could not be started"), std::string::npos) << missing.error;

    std::string talker = dir.file("talker");
    std::ofstream(talker) << "#!/bin/sh\necho \"to stdout $LC_ALL\"\necho 'to stderr' >&2\nexit 4\n";
    ::chmod(talker.c_str(), 0755);
    TqslRun talked = runTqsl(talker);
    EXPECT_EQ(talked.exitCode, 4);
    EXPECT_EQ(talked.output, "to stdout C.UTF-8\nto stderr\n") << "its messages, in English";
}

TEST(TqslRun, NoTimeLimitButACancel)
{
    // tqsl waits for the certificate's password for as long as the user takes.
    test::TempDir dir("tqsl-wait");
    std::string waiting = dir.file("waiting");
    std::ofstream(waiting) << "#!/bin/sh\necho $$ > '" << dir.file("pid.txt")
                           << "'\ntrap 'kill $! 2>/dev/null; exit 143' TERM\nsleep 60 & wait $!\nexit 0\n";
    ::chmod(waiting.c_str(), 0755);
    TqslRunner runner;
    std::optional<TqslRun> run;
    runner.Run(waiting, {}, [&](const TqslRun &given) { run = given; });
    QTest::qWait(2500);
    EXPECT_FALSE(run.has_value()) << "still running";
    EXPECT_TRUE(runner.Busy());
    runner.Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.has_value(); }, 10000));
    EXPECT_TRUE(run->cancelled);
    EXPECT_FALSE(runner.Busy());
    EXPECT_TRUE(test::ProgramEnded(dir.file("pid.txt"))) << "tqsl has ended";
}

/// The real tqsl, where it can run here: it needs a display (Xvfb) and finds no
/// station location without a callsign certificate, which it says in its own words.
TEST(TqslRun, TheRealTqslSaysWhatIsWrong)
{
    if (std::system("command -v tqsl >/dev/null && command -v xvfb-run >/dev/null") != 0)
        GTEST_SKIP() << "tqsl (Debian trustedqsl) or xvfb-run is not installed";
    test::TempDir dir("tqsl-real");
    std::string wrapper = dir.file("tqsl-on-xvfb");
    std::ofstream(wrapper) << "#!/bin/sh\nHOME='" << dir.path() << "' exec xvfb-run -a tqsl \"$@\"\n";
    ::chmod(wrapper.c_str(), 0755);
    std::string adif = dir.file("upload.adi");
    std::ofstream(adif) << "<EOH>\n<CALL:5>K1ABC <BAND:3>20M <MODE:2>CW <QSO_DATE:8>20240301 <TIME_ON:6>123000 <eor>\n";

    TqslRunner runner;
    std::optional<TqslRun> run;
    runner.Run(wrapper, TqslArguments("No Such Location", adif), [&](const TqslRun &given) { run = given; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.has_value(); }, 60000));
    EXPECT_EQ(run->exitCode, 10) << run->output;
    UploadFile file;
    file.firstLines = {2};
    TqslOutcome outcome = TqslResult(*run, file);
    EXPECT_TRUE(outcome.markSent.empty());
    EXPECT_NE(outcome.message.find("The selected station location could not be found"), std::string::npos)
        << outcome.message;
}

TEST(QslDownload, ACutReportOrACancelBringsNothing)
{
    QByteArray cut = LotwReport.left(LotwReport.indexOf("<QSL_RCVD"));
    test::LocalHttpServer server([&](const QUrlQuery &) { return std::optional<QByteArray>(cut); });
    QslDownload result = download(QslService::Lotw, settingsFor(server.Url()));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "LoTW: the report was cut off inside a record, after 0 whole records; nothing was merged, "
                            "the next download starts from the same point");

    test::LocalHttpServer silent([](const QUrlQuery &) { return std::optional<QByteArray>(); });
    QslDownloader downloader;
    std::optional<QslDownload> cancelled;
    downloader.Download(QslService::Lotw, settingsFor(silent.Url()), [&](const QslDownload &r) { cancelled = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.Requests().size() == 1; }, 10000));
    downloader.Cancel();
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_TRUE(cancelled->cancelled);
    EXPECT_FALSE(cancelled->ok);
    EXPECT_FALSE(downloader.Busy());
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

    body = LotwReport.left(LotwReport.indexOf("<APP_LoTW_EOF>")); // the transfer ended before LoTW's end mark
    SaveQslSettings(settings, dir.file("SAVE/QSLSERV.CFG"));
    CliRun cut = runCli(arguments);
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("LoTW: the report was cut off: it ends without LoTW's end mark <APP_LoTW_EOF>"),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(LoadQslSettings(dir.file("SAVE/QSLSERV.CFG")).lotwSince, "2024-01-01") << "the starting point stays";

    body = "<html>password incorrect</html>";
    CliRun refused = runCli(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vellum-cli: lotw download: LoTW refused the login (user name or password)\n");
    EXPECT_EQ(LoadQslSettings(dir.file("SAVE/QSLSERV.CFG")).lotwSince, "2024-01-01");
}

} // namespace
} // namespace vellum
