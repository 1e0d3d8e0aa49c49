// The online logbooks' setup dialog driven by its named controls: what OK
// writes (mode 0600, nothing shown of a secret), and each page's Test against a
// local server playing the service - refused key, wrong password, blocked,
// wrong address, a closed port - and the service's own words on success.

#include "online/Faccounttest.h"
#include "online/Fonlinesetup.h"
#include "serviceserver.h"

#include "logstore/services.h"
#include "testsupport/tempdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vellum {
namespace {

using test::HttpAnswer;
using test::HttpRequest;
using test::ServiceServer;

constexpr const char *Password = "pa ss&w=rd";
constexpr const char *Key = "SECRET-KEY-42";

/// The settings file's permission bits.
unsigned ModeOf(const std::string &file)
{
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 0777;
}

/// A port nothing listens on.
quint16 ClosedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

class OnlineSetupDialogTest : public ::testing::Test {
protected:
    void TearDown() override { delete dialog; }

    void open(const LogbookSettings &stored = {})
    {
        SaveLogbookSettings(stored, settingsFile(), keyFile());
        dialog = new TOnlineSetupDialog(
            settingsFile(), keyFile(), notifier, [this](const LogbookSettings &s) { applied.push_back(s); }, nullptr);
        dialog->show();
    }
    std::string settingsFile() const { return dir.file("LOGBOOKS.CFG"); }
    std::string keyFile() const { return dir.file("CLUBLOG.CFG"); }

    template <typename Widget>
    Widget *control(const char *name)
    {
        auto *widget = dialog->findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void type(const char *name, const QString &text)
    {
        QLineEdit *edit = control<QLineEdit>(name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    /// Clicks the page's Test and waits for its result.
    QString runTest(const char *prefix)
    {
        const std::string test = std::string(prefix) + "Test";
        const std::string result = std::string(prefix) + "TestResult";
        QTest::mouseClick(control<QPushButton>(test.c_str()), Qt::LeftButton);
        QLabel *label = control<QLabel>(result.c_str());
        EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() != "Testing..."; }, 10000));
        return label->text();
    }
    /// No label, field or tooltip of the dialog shows the secret.
    void expectNoSecretShown(const QString &secret)
    {
        for (QLabel *label : dialog->findChildren<QLabel *>())
            EXPECT_FALSE(label->text().contains(secret)) << label->objectName().toStdString();
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            EXPECT_FALSE(edit->displayText().contains(secret)) << edit->objectName().toStdString();
        for (QWidget *widget : dialog->findChildren<QWidget *>())
            EXPECT_FALSE(widget->toolTip().contains(secret)) << widget->objectName().toStdString();
    }

    test::TempDir dir{"online-setup"};
    RecordingNotifier notifier;
    TOnlineSetupDialog *dialog = nullptr;
    std::vector<LogbookSettings> applied;
};

TEST_F(OnlineSetupDialogTest, OkSavesEveryFieldReadableByTheUserOnlyAndShowsNoSecret)
{
    LogbookSettings stored;
    stored.qrzEnabled = true;
    stored.qrz.apiKey = Key;
    open(stored);
    expectNoSecretShown(QString::fromLatin1(Key));
    EXPECT_TRUE(control<QCheckBox>("QrzEnabled")->isChecked());

    control<QCheckBox>("ClubLogEnabled")->setChecked(true);
    type("ClubLogEmail", QStringLiteral(" op@example.org "));
    type("ClubLogPassword", QString::fromLatin1(Password));
    type("ClubLogCallsign", QStringLiteral("DL1ABC"));
    type("ClubLogApiKey", QStringLiteral("CLUBKEY"));
    type("WavelogUrl", QStringLiteral("https://log.example.org/index.php"));
    type("WavelogKey", QStringLiteral("WLKEY"));
    type("WavelogStationId", QStringLiteral("7"));
    expectNoSecretShown(QString::fromLatin1(Password));
    expectNoSecretShown(QStringLiteral("CLUBKEY"));
    QTest::mouseClick(control<QPushButton>("OkButton"), Qt::LeftButton);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ModeOf(settingsFile()), 0600u);
    EXPECT_EQ(ModeOf(keyFile()), 0600u);
    const LogbookSettings saved = LoadLogbookSettings(settingsFile(), keyFile());
    EXPECT_TRUE(saved.clubLogEnabled);
    EXPECT_TRUE(saved.qrzEnabled);
    EXPECT_FALSE(saved.wavelogEnabled);
    EXPECT_EQ(saved.clubLog.email, "op@example.org");
    EXPECT_EQ(saved.clubLog.password, Password) << "a password is kept as typed, blanks and all";
    EXPECT_EQ(saved.clubLog.callsign, "DL1ABC");
    EXPECT_EQ(saved.clubLog.apiKey, "CLUBKEY");
    EXPECT_EQ(saved.qrz.apiKey, Key);
    EXPECT_EQ(saved.wavelog.baseUrl, "https://log.example.org/index.php");
    EXPECT_EQ(saved.wavelog.stationProfileId, "7");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.front(), saved);
}

TEST_F(OnlineSetupDialogTest, CancelKeepsTheFile)
{
    open();
    type("QrzKey", QStringLiteral("NEWKEY"));
    QTest::mouseClick(control<QPushButton>("CancelButton"), Qt::LeftButton);
    EXPECT_EQ(LoadLogbookSettings(settingsFile(), keyFile()).qrz.apiKey, "");
    EXPECT_TRUE(applied.empty());
}

TEST_F(OnlineSetupDialogTest, QrzTestSaysBadKeyOrTheLogbooksCount)
{
    ServiceServer server([](const HttpRequest &request) -> std::optional<HttpAnswer> {
        if (request.Field("ACTION") != "STATUS")
            return HttpAnswer{200, "RESULT=FAIL&REASON=unexpected action"};
        if (request.Field("KEY") == Key)
            return HttpAnswer{200, "RESULT=OK&COUNT=340&CONFIRMED=12&CALLSIGN=DL1ABC"};
        return HttpAnswer{200, "RESULT=FAIL&REASON=invalid api key " + request.Field("KEY").toUtf8()};
    });
    open();
    type("QrzUrl", server.Url() + "/api");

    QString text = runTest("Qrz");
    EXPECT_TRUE(text.startsWith("Fill in")) << text.toStdString();
    EXPECT_TRUE(server.Requests().isEmpty()) << "nothing is sent without a key";

    type("QrzKey", QStringLiteral("WRONG-KEY"));
    text = runTest("Qrz");
    EXPECT_TRUE(text.startsWith("Bad key")) << text.toStdString();
    EXPECT_FALSE(text.contains("WRONG-KEY")) << "the service's echo of the key is hidden: " << text.toStdString();

    type("QrzKey", QString::fromLatin1(Key));
    text = runTest("Qrz");
    EXPECT_TRUE(text.contains("logbook of DL1ABC")) << text.toStdString();
    EXPECT_TRUE(text.contains("340 QSOs")) << text.toStdString();
    expectNoSecretShown(QString::fromLatin1(Key));

    type("QrzUrl", QStringLiteral("http://127.0.0.1:%1/api").arg(ClosedPort()));
    text = runTest("Qrz");
    EXPECT_TRUE(text.startsWith("No network")) << text.toStdString();

    type("QrzUrl", QStringLiteral("logbook.example.org"));
    text = runTest("Qrz");
    EXPECT_TRUE(text.startsWith("Wrong address")) << text.toStdString();
}

TEST_F(OnlineSetupDialogTest, ClubLogTestTellsWrongPasswordBadKeyBlockedAndSuccess)
{
    QByteArray refusal;
    ServiceServer server([&](const HttpRequest &request) -> std::optional<HttpAnswer> {
        if (!request.path.startsWith("/getmatches.php?") || request.method != "GET")
            return HttpAnswer{404, "<html>Not Found</html>"};
        if (!refusal.isEmpty())
            return HttpAnswer{403, refusal};
        return HttpAnswer{200, "[{\"call\":\"K1AA\"}]"};
    });
    open();
    type("ClubLogEmail", QStringLiteral("op@example.org"));
    type("ClubLogPassword", QString::fromLatin1(Password));
    type("ClubLogCallsign", QStringLiteral("DL1ABC"));
    type("ClubLogApiKey", QString::fromLatin1(Key));
    type("ClubLogUrl", server.Url());

    refusal = "Invalid login: op@example.org with password " + QByteArray(Password);
    QString text = runTest("ClubLog");
    EXPECT_TRUE(text.startsWith("Wrong password")) << text.toStdString();
    EXPECT_FALSE(control<QPushButton>("ClubLogTest")->isEnabled()) << "a refused login is not tried again unchanged";
    type("ClubLogCallsign", QStringLiteral("DL1ABC"));
    ASSERT_TRUE(control<QPushButton>("ClubLogTest")->isEnabled());
    refusal = "Invalid API key";
    text = runTest("ClubLog");
    EXPECT_TRUE(text.startsWith("Bad key")) << text.toStdString();
    type("ClubLogCallsign", QStringLiteral("DL1ABC"));
    refusal = "Your IP address is blocked after too many failed logins";
    text = runTest("ClubLog");
    EXPECT_TRUE(text.startsWith("Blocked")) << text.toStdString();
    type("ClubLogCallsign", QStringLiteral("DL1ABC"));
    refusal.clear();
    text = runTest("ClubLog");
    EXPECT_TRUE(text.contains("1 log matches today")) << text.toStdString();
    expectNoSecretShown(QString::fromLatin1(Password));
    expectNoSecretShown(QString::fromLatin1(Key));

    ASSERT_EQ(server.Requests().size(), 4);
    const QByteArray path = server.Requests().back().path;
    EXPECT_TRUE(path.contains("&password=pa+ss%26w%3Drd&")) << path.toStdString();
    EXPECT_TRUE(path.contains("&callsign=DL1ABC&")) << path.toStdString();
    EXPECT_TRUE(path.contains("?api=" + QByteArray(Key) + "&")) << path.toStdString();

    type("ClubLogUrl", server.Url() + "/nothing-here");
    text = runTest("ClubLog");
    EXPECT_TRUE(text.startsWith("Wrong address")) << text.toStdString();
}

TEST_F(OnlineSetupDialogTest, WavelogTestFindsTheStationProfileOfTheKey)
{
    ServiceServer server([](const HttpRequest &request) -> std::optional<HttpAnswer> {
        if (request.path != "/index.php/api/station_info/" + QByteArray(Key))
            return HttpAnswer{401, "{\"status\":\"failed\",\"reason\":\"missing or invalid api key\"}"};
        return HttpAnswer{200, "[{\"station_id\":\"3\",\"station_profile_name\":\"Home\",\"station_callsign\":"
                               "\"DL1ABC\"},{\"station_id\":\"9\",\"station_profile_name\":\"Portable\","
                               "\"station_callsign\":\"DL1ABC/P\"}]"};
    });
    open();
    type("WavelogUrl", server.Url() + "/index.php/");
    type("WavelogKey", QStringLiteral("OTHER"));
    type("WavelogStationId", QStringLiteral("9"));
    QString text = runTest("Wavelog");
    EXPECT_TRUE(text.startsWith("Bad key")) << text.toStdString();
    EXPECT_TRUE(text.contains("invalid api key")) << text.toStdString();

    type("WavelogKey", QString::fromLatin1(Key));
    text = runTest("Wavelog");
    EXPECT_TRUE(text.contains("station profile 9 is \"Portable\" (DL1ABC/P)")) << text.toStdString();
    type("WavelogStationId", QStringLiteral("7"));
    text = runTest("Wavelog");
    EXPECT_TRUE(text.startsWith("Wrong station profile")) << text.toStdString();
    EXPECT_TRUE(text.contains("3, 9")) << text.toStdString();
    expectNoSecretShown(QString::fromLatin1(Key));
}

TEST(OnlineAccountTestAnswers, ServiceTroubleAndForeignPagesAreToldApart)
{
    OnlineAccount account;
    account.service = OnlineService::Qrz;
    account.qrz.apiKey = Key;
    EXPECT_EQ(ReadAccountTestAnswer(account, 503, "down").verdict, AccountVerdict::ServiceTrouble);
    EXPECT_EQ(ReadAccountTestAnswer(account, 200, "<html><body>a web shop</body></html>").verdict,
              AccountVerdict::WrongAddress);
    account.service = OnlineService::Wavelog;
    EXPECT_EQ(ReadAccountTestAnswer(account, 200, "<html>login</html>").verdict, AccountVerdict::WrongAddress);
    EXPECT_EQ(ReadAccountTestAnswer(account, 404, "").verdict, AccountVerdict::WrongAddress);
    account.service = OnlineService::ClubLog;
    EXPECT_EQ(ReadAccountTestAnswer(account, 500, "").verdict, AccountVerdict::ServiceTrouble);
    EXPECT_EQ(ReadAccountTestAnswer(account, 200, "OK").verdict, AccountVerdict::WrongAddress);
}

} // namespace
} // namespace vellum
