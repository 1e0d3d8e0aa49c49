// The QSL services from the QSO window's menu: a report merged from a file with
// its summary dialog and the unmatched added from it, a download from a local
// server (the last-download point kept only on success), the upload through a
// stand-in tqsl (QSOs marked only on success), and the setup dialog.

#include "qslservice/Fqslsetup.h"
#include "qslservice/Fqslsummary.h"
#include "qslservice/Fqslwindows.h"
#include "qslservice/qslsettings.h"

#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "testsupport/Flocalhttpserver.h"
#include "country/resolver.h"
#include "logstore/daytime.h"
#include "testsupport/Fqsowindowtest.h"
#include "testsupport/qsobuilder.h"
#include "tqslstandin.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <filesystem>
#include <fstream>

namespace vellum {
namespace {

const std::uint16_t Day = *DayNumber(2024, 3, 1);

std::string lotwRecord(const std::string &call, const std::string &time)
{
    return "<CALL:" + std::to_string(call.size()) + ">" + call +
           "<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:6>" + time + "<QSL_RCVD:1>Y<QSLRDATE:8>20240319<eor>\n";
}

class QslWindowTest : public test::QsoWindowTest {
protected:
    QslWindowTest() : QsoWindowTest(VELLUM_DEFAULT_DATA_DIR, "qsl-windows") {}
    void SetUp() override
    {
        config.LASTLOG = "<none>";
        StartWithNewLog({RegisterQsoWindows, RegisterQslServiceWindows});
        test::QsoBuilder("DL1ABC").day(Day).time(12, 0).band(5).mode(4).resolvedBy(resolver()).addTo(log());
        test::QsoBuilder("K1XYZ").day(Day).time(13, 0).band(5).mode(4).resolvedBy(resolver()).addTo(log());
        SetQslFileAsker([this](QWidget *, const QString &) { return answer; });
    }
    void TearDown() override
    {
        SetQslFileAsker(nullptr);
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "QslSummary" || widget->objectName() == "QslSetup" ||
                widget->objectName() == "QslRunning")
                widget->close();
    }
    TQsoData &log() { return *main->Host().Context().Log(); }
    const CallResolver &resolver() { return main->Host().Context().Resolver(); }
    void trigger(const char *name)
    {
        auto *action = form->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    QDialog *summary() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "QslSummary" && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        return nullptr;
    }
    static QDialog *running()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "QslRunning" && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        return nullptr;
    }
    void cancelRunning()
    {
        QDialog *dialog = running();
        ASSERT_NE(dialog, nullptr);
        auto *cancel = dialog->findChild<QPushButton *>("Cancel");
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    const TQsoRec *qso(const std::string &call)
    {
        for (const TQsoRec *q : log())
            if (q->Call.str() == call)
                return q;
        return nullptr;
    }
    void saveSettings(const QslServiceSettings &settings) { SaveQslSettings(settings, program.SaveFile("QSLSERV.CFG")); }
    QslServiceSettings settings() { return LoadQslSettings(program.SaveFile("QSLSERV.CFG")); }
    std::string writeFile(const std::string &name, const std::string &text)
    {
        std::string file = dir.file(name);
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    QString answer;
};

TEST_F(QslWindowTest, MergeAReportAndAddTheUnmatchedFromTheSummary)
{
    QAction *merge = form->findChild<QAction *>("MergeLotwReport1");
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->text(), "Merge LoTW report...");
    answer = QString::fromStdString(
        writeFile("report.adi", "<eoh>" + lotwRecord("DL1ABC", "121000") + lotwRecord("F5XYZ", "140000")));
    trigger("MergeLotwReport1");
    QDialog *dialog = summary();
    ASSERT_NE(dialog, nullptr);
    QString counts = dialog->findChild<QLabel *>("Counts")->text();
    EXPECT_TRUE(counts.contains("Matched to a QSO: 1")) << counts.toStdString();
    EXPECT_TRUE(counts.contains("newly confirmed: 1")) << counts.toStdString();
    EXPECT_TRUE(dialog->findChild<QLabel *>("Credits")->text().contains("New DXCC entities: DL"));
    EXPECT_TRUE(ConfirmedBy(qso("DL1ABC")->Extra, QslService::Lotw));
    EXPECT_FALSE(ConfirmedBy(qso("K1XYZ")->Extra, QslService::Lotw));

    auto *unmatched = dialog->findChild<QTableWidget *>("Unmatched");
    ASSERT_EQ(unmatched->rowCount(), 1);
    EXPECT_EQ(unmatched->item(0, 0)->text(), "F5XYZ");
    auto *add = dialog->findChild<QPushButton *>("AddUnmatched");
    ASSERT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(log().Count(), 3);
    ASSERT_NE(qso("F5XYZ"), nullptr);
    EXPECT_TRUE(ConfirmedBy(qso("F5XYZ")->Extra, QslService::Lotw));
    EXPECT_EQ(unmatched->rowCount(), 0);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(dialog->findChild<QLabel *>("Counts")->text().contains("Added as new QSOs: 1"));

    answer = QString::fromStdString(writeFile("page.adi", "<html>not a report</html>"));
    dialog->close();
    trigger("MergeEqslInbox1");
    EXPECT_EQ(summary(), nullptr);
    EXPECT_NE(lastMessage().find("is not an ADIF file"), std::string::npos) << lastMessage();
}

TEST_F(QslWindowTest, TheSummaryListsEntityDisagreementsAndTakesLotwsByItsButton)
{
    answer = QString::fromStdString(
        writeFile("entities.adi", "<eoh><CALL:5>K1XYZ<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301<TIME_ON:6>130000"
                                  "<QSL_RCVD:1>Y<QSLRDATE:8>20240319<DXCC:3>110<CQZ:2>31<eor>\n" +
                                      lotwRecord("DL1ABC", "121000")));
    std::int16_t usa = qso("K1XYZ")->Country;
    trigger("MergeLotwReport1");
    QDialog *dialog = summary();
    ASSERT_NE(dialog, nullptr);
    auto *table = dialog->findChild<QTableWidget *>("EntityDisagreements");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "K1XYZ");
    EXPECT_EQ(table->item(0, 2)->text(), "K (291)");
    EXPECT_EQ(table->item(0, 3)->text(), "KH6 (110)");
    EXPECT_EQ(table->item(0, 4)->text(), "");
    EXPECT_EQ(qso("K1XYZ")->Country, usa) << "nothing taken before the button";

    auto *take = dialog->findChild<QPushButton *>("TakeLotwEntities");
    ASSERT_TRUE(take->isEnabled());
    QTest::mouseClick(take, Qt::LeftButton);
    std::int16_t hawaii = static_cast<std::int16_t>(countries.CountryIndexOfPrefix("KH6"));
    EXPECT_EQ(qso("K1XYZ")->Country, hawaii);
    EXPECT_EQ(qso("K1XYZ")->Zone, 31);
    EXPECT_EQ(table->item(0, 4)->text(), "Yes");
    EXPECT_FALSE(take->isEnabled());
    EXPECT_TRUE(dialog->findChild<QLabel *>("Counts")->text().contains("QSOs given LoTW's DXCC entity: 1"));
    EXPECT_EQ(CountryResolver(countries).CountryOfCall("K1XYZ", *DayNumber(2024, 3, 1)), hawaii)
        << "learned for its date";
    EXPECT_TRUE(countries.CountryModified);
    dialog->close();
}

TEST_F(QslWindowTest, DownloadKeepsItsStartingPointOnlyWhenItWorked)
{
    QByteArray answerBody = "<APP_LoTW_LASTQSL:19>2024-03-19 08:07:06<eoh>" +
                            QByteArray::fromStdString(lotwRecord("K1XYZ", "130500")) + "<APP_LoTW_EOF>\n";
    test::LocalHttpServer server([&](const QUrlQuery &) { return std::optional<QByteArray>(answerBody); });
    QslServiceSettings start;
    start.lotwUser = "dl1xyz";
    start.lotwPassword = "pw";
    start.lotwUrl = server.Url().toStdString();
    start.lotwSince = "2024-01-01";
    saveSettings(start);

    trigger("DownloadLotw1");
    ASSERT_TRUE(QTest::qWaitFor([this] { return summary() != nullptr; }, 20000));
    EXPECT_EQ(server.Requests()[0].queryItemValue("qso_qslsince"), "2024-01-01");
    EXPECT_TRUE(ConfirmedBy(qso("K1XYZ")->Extra, QslService::Lotw));
    EXPECT_EQ(settings().lotwSince, "2024-03-19 08:07:06");
    summary()->close();

    answerBody = "<html>password incorrect</html>";
    std::size_t messages = notifier.shown.size();
    trigger("DownloadLotw1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.shown.size() > messages; }, 20000));
    EXPECT_EQ(lastMessage(), "LoTW refused the login (user name or password)");
    EXPECT_EQ(notifier.shown.back().kind, MessageKind::Error);
    EXPECT_EQ(settings().lotwSince, "2024-03-19 08:07:06") << "a failure keeps the starting point";
    EXPECT_EQ(summary(), nullptr);
}

class QslUploadTest : public QslWindowTest {
protected:
    void SetUp() override
    {
        QslWindowTest::SetUp();
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        std::string bin = dir.file("bin");
        std::filesystem::create_directories(bin);
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
        QslServiceSettings s;
        s.stationLocation = "Home QTH";
        s.timeoutSeconds = 20;
        saveSettings(s);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        QslWindowTest::TearDown();
    }
    /// tqsl on PATH: records its arguments and the file it was given, ends with status.
    void tqslAnswers(int status)
    {
        std::string file = dir.file("bin/tqsl");
        std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << dir.file("arguments.txt")
                            << "\"\nfor a in \"$@\"; do last=\"$a\"; done\ncp \"$last\" \"" << dir.file("uploaded.adi")
                            << "\"\nexit " << status << "\n";
        ::chmod(file.c_str(), 0755);
    }
    void upload()
    {
        std::size_t messages = notifier.shown.size();
        trigger("UploadLotw1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.shown.size() > messages + 1; }, 20000))
            << "the question, then the outcome";
    }
    std::string oldPath;
};

TEST_F(QslUploadTest, SuccessMarksTheQsosSent)
{
    tqslAnswers(0);
    upload();
    EXPECT_EQ(notifier.shown[notifier.shown.size() - 2].kind, MessageKind::Confirmation);
    EXPECT_EQ(lastMessage(), "2 QSOs uploaded to LoTW");
    std::ifstream in(dir.file("arguments.txt"));
    std::string arguments((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(arguments.rfind("-d\n-u\n-a\ncompliant\n-x\n-l\nHome QTH\n", 0), 0u) << arguments;
    std::ifstream uploaded(dir.file("uploaded.adi"));
    std::string adif((std::istreambuf_iterator<char>(uploaded)), {});
    EXPECT_NE(adif.find("DL1ABC"), std::string::npos);
    EXPECT_NE(adif.find("K1XYZ"), std::string::npos);
    for (const TQsoRec *q : log()) {
        EXPECT_EQ(QslState(q->Extra, QslService::Lotw, false), 'Y') << q->Call.str();
        EXPECT_EQ(QslServiceDate(q->Extra, QslService::Lotw, false), TodayDayNumber());
    }

    std::size_t messages = notifier.shown.size();
    trigger("UploadLotw1");
    EXPECT_EQ(notifier.shown.size(), messages + 1);
    EXPECT_EQ(lastMessage(), "Every QSO of the log is uploaded to LoTW already");
}

TEST_F(QslUploadTest, OnlyWhatTqslUploadedOrHasAlreadyIsMarked)
{
    // K1XYZ lies outside the callsign certificate's dates: tqsl leaves it out.
    test::WriteTqslStandIn(
        dir.file("bin/tqsl"), dir.path(),
        {9,
         {{"K1XYZ", "QSO date is not within the date range specified on your Callsign Certificate"}},
         {"Attempting to upload one QSO", "Log uploaded successfully with result:", "", "File queued for processing"}});
    upload();
    EXPECT_EQ(notifier.shown.back().kind, MessageKind::Information);
    EXPECT_NE(lastMessage().find("1 of 2 QSOs marked as uploaded"), std::string::npos) << lastMessage();
    EXPECT_NE(lastMessage().find("Callsign Certificate on line"), std::string::npos) << "tqsl's own words";
    EXPECT_EQ(QslState(qso("DL1ABC")->Extra, QslService::Lotw, false), 'Y');
    EXPECT_EQ(QslState(qso("K1XYZ")->Extra, QslService::Lotw, false), 0) << "offered again next time";

    // Next time tqsl has it already (all duplicates, status 8): it is on LoTW and is marked.
    test::WriteTqslStandIn(dir.file("bin/tqsl"), dir.path(), {8, {}, {"No records to upload"}});
    upload();
    EXPECT_EQ(QslState(qso("K1XYZ")->Extra, QslService::Lotw, false), 'Y');
}

TEST_F(QslUploadTest, TqslIsNeverStoppedWhileItWaitsButCanBeCancelled)
{
    // tqsl asks for the certificate's password: it may take longer than any time limit.
    QslServiceSettings s = settings();
    s.timeoutSeconds = 1;
    saveSettings(s);
    test::TqslStandIn waiting{0, {}, {"Attempting to upload 2 QSOs"}, 3};
    test::WriteTqslStandIn(dir.file("bin/tqsl"), dir.path(), waiting);
    std::size_t messages = notifier.shown.size();
    trigger("UploadLotw1");
    ASSERT_TRUE(QTest::qWaitFor([] { return running() != nullptr; }, 5000)) << "the upload shows it runs";
    EXPECT_TRUE(running()->findChild<QLabel *>("Task")->text().contains("password"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.shown.size() > messages + 1; }, 20000));
    EXPECT_EQ(lastMessage(), "2 QSOs uploaded to LoTW") << "not stopped after the 1 s of the downloads";
    EXPECT_EQ(running(), nullptr);
    for (const TQsoRec *q : log())
        ASSERT_EQ(QslState(q->Extra, QslService::Lotw, false), 'Y');

    test::QsoBuilder("G3ABC").day(Day).time(14, 0).band(5).mode(4).resolvedBy(resolver()).addTo(log());
    waiting.waitSeconds = 60;
    test::WriteTqslStandIn(dir.file("bin/tqsl"), dir.path(), waiting);
    std::remove(dir.file("pid.txt").c_str());
    messages = notifier.shown.size();
    trigger("UploadLotw1");
    ASSERT_TRUE(QTest::qWaitFor([] { return running() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(dir.file("pid.txt")); }, 5000));
    cancelRunning();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.shown.size() > messages + 1; }, 10000));
    EXPECT_EQ(lastMessage(), "The upload was cancelled and tqsl ended; no QSO was marked");
    EXPECT_EQ(QslState(qso("G3ABC")->Extra, QslService::Lotw, false), 0);
    EXPECT_EQ(running(), nullptr);
    EXPECT_TRUE(test::ProgramEnded(dir.file("pid.txt"))) << "tqsl has ended";
}

TEST_F(QslUploadTest, AFailureMarksNothingAndSaysWhy)
{
    tqslAnswers(2);
    upload();
    EXPECT_EQ(lastMessage(), "LoTW rejected the upload");
    EXPECT_EQ(notifier.shown.back().kind, MessageKind::Error);
    for (const TQsoRec *q : log())
        EXPECT_EQ(QslState(q->Extra, QslService::Lotw, false), 0) << q->Call.str();

    tqslAnswers(11);
    upload();
    EXPECT_EQ(lastMessage(), "tqsl could not connect to LoTW");

    notifier.answers = {Answer::No};
    std::remove(dir.file("arguments.txt").c_str());
    std::size_t messages = notifier.shown.size();
    trigger("UploadLotw1");
    EXPECT_EQ(notifier.shown.size(), messages + 1) << "only the question";
    QTest::qWait(200);
    EXPECT_FALSE(std::filesystem::exists(dir.file("arguments.txt"))) << "tqsl did not run";

    saveSettings(QslServiceSettings{});
    trigger("UploadLotw1");
    EXPECT_EQ(lastMessage(), "Choose the tqsl station location in the QSL services setup first");
    QTest::qWait(200);
    EXPECT_FALSE(std::filesystem::exists(dir.file("arguments.txt"))) << "tqsl did not run";
}

/// The numbers of the summary's Counts, by their labels.
std::map<QString, long long> countsOf(QDialog *dialog)
{
    std::map<QString, long long> counts;
    QString text = dialog->findChild<QLabel *>("Counts")->text();
    QRegularExpression number(QStringLiteral("([A-Za-z][A-Za-z ]*[A-Za-z]): (\\d+)"));
    for (auto it = number.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch match = it.next();
        counts[match.captured(1).trimmed()] = match.captured(2).toLongLong();
    }
    return counts;
}

TEST_F(QslWindowTest, TheSummaryNumbersAddUp)
{
    answer = QString::fromStdString(
        writeFile("mixed.adi", "<eoh>" + lotwRecord("DL1ABC", "121000") + lotwRecord("DL1ABC", "121000") +
                                   lotwRecord("F5XYZ", "140000") +
                                   "<CALL:5>K1XYZ<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240301"
                                   "<TIME_ON:6>130000<QSL_RCVD:1>N<eor>\n<CALL:5>G3ABC<BAND:3>20M<eor>\n"));
    trigger("MergeLotwReport1");
    QDialog *dialog = summary();
    ASSERT_NE(dialog, nullptr);
    std::map<QString, long long> counts = countsOf(dialog);
    EXPECT_EQ(counts["Records read"], 5);
    EXPECT_EQ(counts["Matched to a QSO"], 2);
    EXPECT_EQ(counts["newly confirmed"], 1);
    EXPECT_EQ(counts["repeats of a QSO another record confirms"], 1);
    EXPECT_EQ(counts["Not confirmations"], 1);
    EXPECT_EQ(counts["Without a QSO"], 1);
    EXPECT_EQ(counts["Unreadable"], 1);
    EXPECT_EQ(counts["Records read"], counts["Matched to a QSO"] + counts["Not confirmations"] +
                                          counts["Without a QSO"] + counts["Unreadable"]);

    QTest::mouseClick(dialog->findChild<QPushButton *>("AddUnmatched"), Qt::LeftButton);
    counts = countsOf(dialog);
    EXPECT_EQ(counts["Added as new QSOs"], 1);
    EXPECT_EQ(counts["Without a QSO"], 1) << "the added are among those without a QSO";
    EXPECT_EQ(counts["Records read"], counts["Matched to a QSO"] + counts["Not confirmations"] +
                                          counts["Without a QSO"] + counts["Unreadable"]);

    answer = QString::fromStdString(writeFile("cut.adi", "<APP_LoTW_NUMREC:1>3<eoh>" + lotwRecord("K1XYZ", "130000")));
    dialog->close();
    trigger("MergeLotwReport1");
    EXPECT_EQ(summary(), nullptr);
    EXPECT_NE(lastMessage().find("it holds 1 of the 3 records it announces; nothing was merged"), std::string::npos)
        << lastMessage();
    EXPECT_FALSE(ConfirmedBy(qso("K1XYZ")->Extra, QslService::Lotw));
}

TEST_F(QslWindowTest, ADownloadShowsItRunsAndCanBeCancelledOrRefusedWhenCut)
{
    std::optional<QByteArray> answerBody; // none: the service keeps silent
    test::LocalHttpServer server([&](const QUrlQuery &) { return answerBody; });
    QslServiceSettings start;
    start.lotwUser = "dl1xyz";
    start.lotwUrl = server.Url().toStdString();
    start.lotwSince = "2024-01-01";
    saveSettings(start);

    std::size_t messages = notifier.shown.size();
    trigger("DownloadLotw1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }, 20000));
    ASSERT_NE(running(), nullptr) << "the download shows it runs";
    EXPECT_TRUE(running()->findChild<QLabel *>("Task")->text().contains("LoTW"));
    cancelRunning();
    ASSERT_TRUE(QTest::qWaitFor([&] { return running() == nullptr; }, 5000));
    EXPECT_EQ(summary(), nullptr);
    EXPECT_EQ(notifier.shown.size(), messages) << "a cancel needs no message";
    EXPECT_EQ(settings().lotwSince, "2024-01-01");

    // A report that lost its last records in the transfer: refused, the starting point kept.
    answerBody = "<APP_LoTW_LASTQSL:19>2024-03-19 08:07:06<APP_LoTW_NUMREC:1>2<eoh>" +
                 QByteArray::fromStdString(lotwRecord("K1XYZ", "130500"));
    trigger("DownloadLotw1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.shown.size() > messages; }, 20000));
    EXPECT_NE(lastMessage().find("LoTW: the report was cut off: it holds 1 of the 2 records it announces"),
              std::string::npos)
        << lastMessage();
    EXPECT_EQ(running(), nullptr);
    EXPECT_EQ(summary(), nullptr);
    EXPECT_FALSE(ConfirmedBy(qso("K1XYZ")->Extra, QslService::Lotw));
    EXPECT_EQ(settings().lotwSince, "2024-01-01");
}

TEST_F(QslWindowTest, TheSetupDialogSavesTheSettings)
{
    QTimer::singleShot(0, [this] {
        QDialog *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "QslSetup")
                dialog = qobject_cast<QDialog *>(widget);
        ASSERT_NE(dialog, nullptr);
        auto *password = dialog->findChild<QLineEdit *>("LotwPassword");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog->findChild<QLineEdit *>("EqslPassword")->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dialog->findChild<QLineEdit *>("LotwUser"), "dl1xyz");
        QTest::keyClicks(password, "secret");
        QTest::keyClicks(dialog->findChild<QLineEdit *>("StationLocation"), "Home QTH");
        QTest::keyClicks(dialog->findChild<QLineEdit *>("EqslUser"), "DL1XYZ");
        QTest::mouseClick(dialog->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    });
    trigger("QslServicesSetup1");
    QslServiceSettings saved = settings();
    EXPECT_EQ(saved.lotwUser, "dl1xyz");
    EXPECT_EQ(saved.lotwPassword, "secret");
    EXPECT_EQ(saved.stationLocation, "Home QTH");
    EXPECT_EQ(saved.eqslUser, "DL1XYZ");
    struct stat info {};
    ASSERT_EQ(::stat(program.SaveFile("QSLSERV.CFG").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
} // namespace vellum
