// The online logbooks in the running program, with Club Log played by a local
// server: the main bar's panel counts what was queued, sent and failed as QSOs
// are logged, a click opens the outbox with the failure first, Retry sends
// again; the menu queues what is not uploaded (of the selection); the
// uploads go with the log's window, before the log.

#include "online/Fonlineuploads.h"
#include "online/Fonlinewindows.h"
#include "online/Foutboxwindow.h"
#include "serviceserver.h"

#include "host/Fwindowhost.h"
#include "logstore/daytime.h"
#include "logstore/selection.h"
#include "program/programcontext.h"
#include "testsupport/Fqsowindowtest.h"
#include "testsupport/qsobuilder.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace vellum {
namespace {

using test::HttpAnswer;
using test::HttpRequest;
using test::ServiceServer;

const std::uint16_t Day = *DayNumber(2026, 3, 14);

/// The call of the QSO in a Club Log upload.
QString CallIn(const HttpRequest &request)
{
    const QString adif = request.Field(QStringLiteral("adif"));
    const qsizetype start = adif.indexOf('>', adif.indexOf(QStringLiteral("<CALL:"), 0, Qt::CaseInsensitive));
    const qsizetype end = adif.indexOf('<', start);
    return start < 0 ? QString() : adif.mid(start + 1, end - start - 1).trimmed();
}

class OnlineWindowsTest : public test::QsoWindowTest {
protected:
    OnlineWindowsTest()
        : QsoWindowTest(VELLUM_DEFAULT_DATA_DIR, "online-windows"),
          server([this](const HttpRequest &request) -> std::optional<HttpAnswer> {
              const QString call = CallIn(request);
              calls << call;
              if (refusedAccount)
                  return HttpAnswer{403, "Invalid login"};
              if (refused.contains(call))
                  return HttpAnswer{400, "QSO rejected: " + call.toUtf8() + " is not a valid callsign here"};
              if (down)
                  return HttpAnswer{500, "<html>maintenance</html>"};
              return HttpAnswer{200, "OK"};
          })
    {
    }
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "OutboxWindow" || widget->objectName() == "OnlineSetup")
                widget->close();
    }

    /// Club Log at the local server, on or off (with or without its password); then the program with a new log.
    void start(bool clubLogOn, const char *password = "secret")
    {
        LogbookSettings settings;
        settings.clubLogEnabled = clubLogOn;
        settings.clubLog = {"APIKEY", "op@example.org", password, "DL1ABC"};
        settings.clubLogUrl = server.Url().toStdString();
        settings.timeoutSeconds = 5;
        SaveLogbookSettings(settings, program.SaveFile("LOGBOOKS.CFG"), program.SaveFile("CLUBLOG.CFG"));
        config.LASTLOG = "<none>";
        StartWithNewLog({RegisterQsoWindows, RegisterOnlineWindows});
        ASSERT_TRUE(QTest::qWaitFor([this] { return uploads() != nullptr; }, 5000));
    }
    OnlineUploads *uploads() { return OpenLogUploads(main->Host()); }
    TQsoData &log() { return *main->Host().Context().Log(); }
    QLabel *panel() { return main->findChild<QLabel *>(QStringLiteral("OnlinePanel")); }
    void add(const char *call, int minute, std::uint8_t group = 0)
    {
        test::QsoBuilder(call).day(Day).time(12, minute).band(5).mode(4).group(group).addTo(log());
    }
    void trigger(const char *name)
    {
        auto *action = form->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    bool panelShows(const QString &text)
    {
        return QTest::qWaitFor([&] { return panel()->isVisible() && panel()->text() == text; }, 10000);
    }
    TOutboxWindow *outboxWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<TOutboxWindow *>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    ServiceServer server;
    QStringList calls;
    QStringList refused;
    bool down = false;
    bool refusedAccount = false;
};

TEST_F(OnlineWindowsTest, ThePanelCountsWhatIsSentAndFailedAndOpensTheOutboxWhereRetrySendsAgain)
{
    refused << "F5BAD";
    start(true);
    ASSERT_NE(panel(), nullptr);
    add("DL2AA", 1);
    add("F5BAD", 2);
    add("K1ABC", 3);
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 0 queued \u00b7 2 sent \u00b7 1 failed")))
        << panel()->text().toStdString();
    EXPECT_EQ(panel()->palette().color(QPalette::WindowText), QColor(0xb0, 0x00, 0x00)) << "a failure shows red";
    EXPECT_TRUE(panel()->toolTip().contains("F5BAD is not a valid callsign")) << panel()->toolTip().toStdString();

    QTest::mouseClick(panel(), Qt::LeftButton);
    TOutboxWindow *window = outboxWindow();
    ASSERT_NE(window, nullptr);
    auto *table = window->findChild<QTableView *>(QStringLiteral("OutboxTable"));
    ASSERT_NE(table, nullptr);
    QAbstractItemModel *model = table->model();
    ASSERT_EQ(model->rowCount(), 3);
    auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, OutboxModel::State), "failed") << "the failure comes first";
    EXPECT_EQ(cell(0, OutboxModel::Call), "F5BAD");
    EXPECT_EQ(cell(0, OutboxModel::Date), "2026-03-14");
    EXPECT_EQ(cell(0, OutboxModel::Time), "12:02:00");
    EXPECT_TRUE(cell(0, OutboxModel::LastError).contains("not a valid callsign"));
    EXPECT_EQ(cell(1, OutboxModel::Call), "K1ABC") << "then the sent ones, newest first";
    EXPECT_EQ(cell(2, OutboxModel::Call), "DL2AA");
    EXPECT_TRUE(window->findChild<QLabel *>(QStringLiteral("OutboxState"))->text().startsWith("Club Log: "));

    refused.clear();
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Retry")), Qt::LeftButton);
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 0 queued \u00b7 3 sent \u00b7 0 failed")))
        << panel()->text().toStdString();
    EXPECT_EQ(calls.count("F5BAD"), 2);
    EXPECT_EQ(calls.count("K1ABC"), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(0, OutboxModel::State) == "sent"; }, 5000));
    EXPECT_NE(panel()->palette().color(QPalette::WindowText), QColor(0xb0, 0x00, 0x00));
}

TEST_F(OnlineWindowsTest, RetrySendsWhatWaitsAfterAServerErrorAtOnce)
{
    down = true;
    start(true);
    add("DL2AA", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 1; }, 5000));
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 1 queued \u00b7 0 sent \u00b7 0 failed")));
    trigger("OnlineOutbox1");
    TOutboxWindow *window = outboxWindow();
    ASSERT_NE(window, nullptr);
    window->Refresh();
    QAbstractItemModel *model = window->findChild<QTableView *>(QStringLiteral("OutboxTable"))->model();
    EXPECT_EQ(model->index(0, OutboxModel::Attempts).data().toInt(), 1);
    EXPECT_FALSE(model->index(0, OutboxModel::NextAttempt).data().toString().isEmpty());

    down = false;
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Retry")), Qt::LeftButton);
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 0 queued \u00b7 1 sent \u00b7 0 failed")))
        << panel()->text().toStdString();
    EXPECT_EQ(calls.count("DL2AA"), 2);
}

TEST_F(OnlineWindowsTest, ARefusedAccountStopsTheSenderRedUntilRetry)
{
    refusedAccount = true;
    start(true);
    add("DL2AA", 1);
    add("K1ABC", 2);
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 2 queued \u00b7 0 sent \u00b7 0 failed \u00b7 stopped")))
        << panel()->text().toStdString();
    EXPECT_EQ(calls.size(), 1) << "one refusal, no second try";
    EXPECT_EQ(panel()->palette().color(QPalette::WindowText), QColor(0xb0, 0x00, 0x00));
    EXPECT_TRUE(panel()->toolTip().contains("refused the account")) << panel()->toolTip().toStdString();

    refusedAccount = false;
    QTest::mouseClick(panel(), Qt::LeftButton);
    TOutboxWindow *window = outboxWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->findChild<QLabel *>(QStringLiteral("OutboxState"))->text().contains("authentication failed"));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Retry")), Qt::LeftButton);
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 0 queued \u00b7 2 sent \u00b7 0 failed")))
        << panel()->text().toStdString();
}

TEST_F(OnlineWindowsTest, AServiceSwitchedOnThatCannotSendShowsInRed)
{
    start(true, "");
    ASSERT_TRUE(panelShows(QStringLiteral("Online: not sending"))) << panel()->text().toStdString();
    EXPECT_EQ(panel()->palette().color(QPalette::WindowText), QColor(0xb0, 0x00, 0x00));
    EXPECT_TRUE(panel()->toolTip().contains("Club Log: not set up")) << panel()->toolTip().toStdString();
}

TEST_F(OnlineWindowsTest, TheMenuQueuesTheQsosNotUploadedOfTheSelectionOnceTheSetupSwitchesTheServiceOn)
{
    start(false);
    EXPECT_FALSE(panel()->isVisible()) << "no service in use: no panel";
    add("DL2AA", 1, 1);
    add("K1ABC", 2, 1);
    add("F5XYZ", 3);
    trigger("UploadClubLog1");
    EXPECT_TRUE(lastMessage().starts_with("Club Log is not in use")) << lastMessage();

    trigger("OnlineSetup1");
    QDialog *setup = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "OnlineSetup" && widget->isVisible())
            setup = qobject_cast<QDialog *>(widget);
    ASSERT_NE(setup, nullptr);
    setup->findChild<QCheckBox *>(QStringLiteral("ClubLogEnabled"))->setChecked(true);
    QTest::mouseClick(setup->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
    ASSERT_TRUE(uploads()->IsOpen(OnlineService::ClubLog));
    EXPECT_TRUE(calls.isEmpty()) << "switching on sends nothing of what was logged before";

    // A selection of the two QSOs of group 1.
    TSelection selection = AllQsosSelection();
    selection.Name = "Group 1";
    selection.GroupActive = 1;
    selection.SetGroup(1, true);
    log().AddSelection(selection);
    ASSERT_TRUE(log().SetCurrentSelection(static_cast<int>(log().Selections().size()) - 1));
    trigger("UploadClubLog1");
    EXPECT_EQ(lastMessage(), "2 QSOs of the selection queued for Club Log");
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 0 queued \u00b7 2 sent \u00b7 0 failed")))
        << panel()->text().toStdString();

    ASSERT_TRUE(log().SetCurrentSelection(0));
    trigger("UploadClubLog1");
    EXPECT_EQ(lastMessage(), "One QSO queued for Club Log") << "the two sent are not queued again";
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 0 queued \u00b7 3 sent \u00b7 0 failed")));
    EXPECT_EQ(calls.size(), 3);
}

TEST_F(OnlineWindowsTest, TheUploadsGoWithTheLogsWindowBeforeTheLog)
{
    start(true);
    add("DL2AA", 1);
    ASSERT_TRUE(panelShows(QStringLiteral("Online: 0 queued \u00b7 1 sent \u00b7 0 failed")));
    trigger("OnlineOutbox1");
    ASSERT_NE(outboxWindow(), nullptr);
    QPointer<OnlineUploads> before = uploads();
    ASSERT_TRUE(main->CloseCurrentLog());
    EXPECT_TRUE(before.isNull()) << "gone with the QSO window, while the log was still there";
    EXPECT_EQ(uploads(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel()->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return outboxWindow()->findChild<QLabel *>(QStringLiteral("OutboxState"))->text() == "No log is open."; },
        5000));
    EXPECT_EQ(outboxWindow()->findChild<QTableView *>(QStringLiteral("OutboxTable"))->model()->rowCount(), 0);
}

TEST(OutboxModelOrder, FailedFirstThenWaitingOldestFirstThenSentNewestFirst)
{
    OutboxModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<OutboxEntry> entries(6);
    const OutboxState states[] = {OutboxState::Sent, OutboxState::Queued,  OutboxState::Failed,
                                  OutboxState::Sent, OutboxState::Sending, OutboxState::Failed};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].id = i + 1;
        entries[i].state = states[i];
        entries[i].key = {"K" + std::to_string(i + 1) + "AA", "20260314", "1203", "20M", "CW"};
    }
    model.SetEntries(entries);
    std::vector<std::uint64_t> order;
    for (int row = 0; row < model.rowCount(); ++row)
        order.push_back(model.EntryAt(row).id);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{3, 6, 2, 5, 4, 1}));
    EXPECT_TRUE(model.data(model.index(0, OutboxModel::State), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.data(model.index(2, OutboxModel::State), Qt::BackgroundRole).isValid());
}

} // namespace
} // namespace vellum
