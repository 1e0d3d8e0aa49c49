// "Download QRZ.com confirmations" from the QSO window's menu against a QRZ.com
// logbook played by a local server: the fetch runs in the background with its
// running dialog and Cancel, the merge shows the LoTW download's summary, and a
// refused key is one error message without the key.

#include "qrzstandin.h"

#include "qslservice/Fqslwindows.h"

#include "host/Fwindowhost.h"
#include "logstore/daytime.h"
#include "logstore/qsodata.h"
#include "online/logbooksettings.h"
#include "program/programcontext.h"
#include "testsupport/Flocalhttpserver.h"
#include "testsupport/Fqsowindowtest.h"
#include "testsupport/qsobuilder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vellum {
namespace {

const QString ApiKey = QStringLiteral("QRZ-WINDOW-KEY-42");

class QrzFetchWindow : public test::QsoWindowTest {
protected:
    QrzFetchWindow() : QsoWindowTest(VELLUM_DEFAULT_DATA_DIR, "qrz-fetch-window") {}
    void SetUp() override
    {
        config.LASTLOG = "<none>";
        StartWithNewLog({RegisterQsoWindows, RegisterQslServiceWindows});
        const std::uint16_t day = *DayNumber(2024, 3, 1);
        test::QsoBuilder("K1ABC").day(day).time(12, 0).band(5).mode(4).addTo(log());
    }
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "QslSummary" || widget->objectName() == "QslRunning")
                widget->close();
    }
    TQsoData &log() { return *main->Host().Context().Log(); }
    void storeAccount(const QString &key, const QString &url)
    {
        LogbookSettings settings;
        settings.qrz.apiKey = key.toStdString();
        settings.qrzUrl = url.toStdString();
        SaveLogbookSettings(settings, program.SaveFile("LOGBOOKS.CFG"), program.SaveFile("CLUBLOG.CFG"));
    }
    void trigger()
    {
        auto *action = form->findChild<QAction *>(QStringLiteral("DownloadQrz1"));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), "Download QRZ.com confirmations");
        action->trigger();
    }
    static QDialog *visible(const char *name)
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        return nullptr;
    }
};

TEST_F(QrzFetchWindow, TheConfirmationsAreMergedAndSummed)
{
    const std::vector<test::QrzLogbookQso> logbook = {{5, "K1ABC", "20m", "CW", "1205", "C"},
                                                      {9, "W1AW", "20m", "CW", "1500", "C"}};
    test::LocalHttpServer server([&](const QUrlQuery &form) { return test::QrzLogbookAnswer(logbook, ApiKey, form); });
    storeAccount(ApiKey, server.Url());
    trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return visible("QslSummary") != nullptr; }, 20000));
    QDialog *summary = visible("QslSummary");
    EXPECT_EQ(summary->windowTitle(), "QRZ.com confirmations");
    QString counts = summary->findChild<QLabel *>("Counts")->text();
    EXPECT_TRUE(counts.contains("Records read: 2")) << counts.toStdString();
    EXPECT_TRUE(counts.contains("newly confirmed: 1")) << counts.toStdString();
    EXPECT_TRUE(counts.contains("Without a QSO: 1")) << counts.toStdString();
    const TQsoRec *qso = log().Get(0);
    EXPECT_TRUE(ConfirmedBy(qso->Extra, QslService::Qrz));
    EXPECT_EQ(qso->Extra.Value(ExtraField::QrzLogId), "5");
    EXPECT_EQ(server.Requests().size(), 2) << "the second page found nothing new";

    // The unmatched confirmation added from the summary, as for LoTW.
    QTest::mouseClick(summary->findChild<QPushButton *>("AddUnmatched"), Qt::LeftButton);
    ASSERT_EQ(log().Count(), 2);
    EXPECT_TRUE(ConfirmedBy(log().Get(1)->Extra, QslService::Qrz));
}

TEST_F(QrzFetchWindow, TheFetchCanBeCancelledAndARefusedKeyIsSaidWithoutIt)
{
    bool silent = true;
    test::LocalHttpServer server([&](const QUrlQuery &form) -> std::optional<QByteArray> {
        if (silent)
            return std::nullopt;
        return test::QrzLogbookAnswer({}, QStringLiteral("another key"), form);
    });
    storeAccount(ApiKey, server.Url());
    std::size_t messages = notifier.shown.size();
    trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }, 20000));
    QDialog *running = visible("QslRunning");
    ASSERT_NE(running, nullptr) << "the fetch shows it runs";
    EXPECT_TRUE(running->findChild<QLabel *>("Task")->text().contains("QRZ.com"));
    QTest::mouseClick(running->findChild<QPushButton *>("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return visible("QslRunning") == nullptr; }, 5000));
    EXPECT_EQ(notifier.shown.size(), messages) << "a cancel needs no message";

    silent = false;
    trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.shown.size() > messages; }, 20000));
    EXPECT_EQ(lastMessage(), "QRZ.com refused the API key: invalid api key");
    EXPECT_EQ(notifier.shown.back().kind, MessageKind::Error);
    EXPECT_EQ(visible("QslSummary"), nullptr);
    EXPECT_FALSE(ConfirmedBy(log().Get(0)->Extra, QslService::Qrz));
}

} // namespace
} // namespace vellum
