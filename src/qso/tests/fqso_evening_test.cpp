// The QSO window as a user met it on an evening of logging: the log's keys, the
// frequency typed in MHz, an empty log reopened, the contest text, what the
// smallest window shows, the focus after a message box, and when leaving asks.

#include "qsoformtest.h"

#include "qso/qsochecks.h"

#include "config/configrecord.h"
#include "country/countrydata.h"
#include "logstore/daytime.h"
#include "logstore/qsotables.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>

namespace vellum {
namespace {

class QsoEveningTest : public ActiveQsoFormTest {
protected:
    QAction *action(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    QLabel *label(const char *name) { return form->findChild<QLabel *>(QString::fromLatin1(name)); }
    int timesAsked(const std::string &question) const
    {
        return static_cast<int>(std::count_if(notifier.shown.begin(), notifier.shown.end(),
                                              [&](const auto &shown) { return shown.text == question; }));
    }
};

TEST_F(QsoEveningTest, AltSSavesAndAltBBacksUpTheLogWithoutTouchingTheFields)
{
    entry().AddOffline();
    addOffline("DL1ABC", "2024-03-01", "10:00");
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    ASSERT_TRUE(log().IsModified());
    chooseBand("20m");
    list("Fqso_bandx")->setFocus();
    QTest::keyClick(list("Fqso_bandx"), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(list("Fqso_bandx")->currentText(), "20m") << "not \"Sat\"";
    EXPECT_FALSE(log().IsModified()) << "Alt+S saved the log";

    chooseMode("CW");
    list("Fqso_modex")->setFocus();
    QTest::keyClick(list("Fqso_modex"), Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(list("Fqso_modex")->currentText(), "CW");
    EXPECT_EQ(field("Fqso_rsts")->text(), "599") << "the reports stay those of CW";
    EXPECT_TRUE(main->BackupRequested()) << "Alt+B asked for a backup";
}

TEST_F(QsoEveningTest, AFrequencyInMhzIsTakenAsMhzOneInNoBandIsRefusedAndAChosenBandDropsAStrangeOne)
{
    entry().AddOffline();
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    type("FQso_Freq", "14.025");
    QTest::keyClick(field("FQso_Freq"), Qt::Key_Tab);
    EXPECT_EQ(field("FQso_Freq")->text(), "14025") << "14.025 kHz is no band; 14.025 MHz is 20m";
    EXPECT_EQ(list("Fqso_bandx")->currentText(), "20m");
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:00");
    enter("FQso_Time");
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    EXPECT_EQ(last().Extra.FrequencyHz(), 14025000u);

    // In no band either way: said at once, and no QSO is stored with it.
    type("FQso_Call", "DL2ABC");
    type("FQso_Freq", "99.9");
    QTest::keyClick(field("FQso_Freq"), Qt::Key_Tab);
    EXPECT_NE(lastMessage().find("99.9 kHz lies in no amateur band"), std::string::npos) << lastMessage();
    EXPECT_EQ(form->focusWidget(), field("FQso_Freq")) << "back in the field the message was about";
    enter("FQso_Call");
    EXPECT_EQ(log().Count(), 1) << "refused, not stored";
    EXPECT_EQ(form->focusWidget(), field("FQso_Freq")) << "the field to mend has the focus";

    // A band chosen from its list by key drops the frequency it does not hold: the add goes through.
    type("FQso_Freq", "14025");
    QTest::keyClick(field("FQso_Freq"), Qt::Key_Tab);
    list("Fqso_bandx")->setFocus();
    QTest::keyClicks(list("Fqso_bandx"), "40");
    ASSERT_EQ(list("Fqso_bandx")->currentText(), "40m");
    EXPECT_EQ(field("FQso_Freq")->text(), "");
    enter("FQso_Call");
    ASSERT_EQ(log().Count(), 2) << lastMessage();
    EXPECT_EQ(last().Band, BandOfName("40m"));
    EXPECT_FALSE(last().Extra.FrequencyHz().has_value());

    EXPECT_EQ(TypedFrequencyHz("7.074"), 7074000u);
    EXPECT_EQ(TypedFrequencyHz("7074,5"), 7074500u) << "kHz where it makes a band";
    EXPECT_EQ(TypedFrequencyHz("2"), 2000u) << "no decimal point: kHz, even outside every band";
}

TEST_F(QsoEveningTest, AnEmptyLogReopensInRealTimeAndOffLineTakesFourDigitTimes)
{
    // The program ends with the new log still empty (never written) and starts again with it.
    config.LASTLOG = log().LogFileName();
    main.reset();
    program.Start({RegisterQsoWindows});
    main->AppIdle(); // opens the start-up log
    form = dynamic_cast<TQSOForm *>(main->QsoWindow());
    ASSERT_NE(form, nullptr) << lastMessage();
    ASSERT_EQ(log().Count(), 0);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(form->Mode(), QsoWindowMode::AddRealTime) << "the time follows the clock, not frozen";
    form->ClockTick(*DayNumber(2031, 5, 6), 4 * 3600 + 2 * 60);
    type("FQso_Call", "DL1ABC");
    enter();
    form->ClockTick(*DayNumber(2031, 5, 6), 4 * 3600 + 3 * 60);
    type("FQso_Call", "JA1XYZ");
    enter();
    ASSERT_EQ(log().Count(), 2) << lastMessage();
    EXPECT_EQ(log().Get(0)->Time, 4 * 3600 + 2 * 60);
    EXPECT_EQ(log().Get(1)->Time, 4 * 3600 + 3 * 60) << "a minute later, a minute later";

    entry().AddOffline();
    type("FQso_Call", "G4ABC");
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "2105");
    QTest::keyClick(field("FQso_Time"), Qt::Key_Tab);
    EXPECT_EQ(field("FQso_Time")->text(), "21:05");
    enter("FQso_Call");
    ASSERT_EQ(log().Count(), 3) << lastMessage();
    EXPECT_EQ(log().Get(0)->Call, "G4ABC") << "the earliest QSO";
    EXPECT_EQ(log().Get(0)->Time, 21 * 3600 + 5 * 60);
    type("FQso_Call", "G4XYZ");
    type("FQso_Time", "2175");
    enter("FQso_Time");
    EXPECT_EQ(log().Count(), 3) << "no such time";
    EXPECT_EQ(lastMessage(), "Not a valid time: 2175");
}

TEST_F(QsoEveningTest, TheContestTextGoesOnlyIntoContestQsos)
{
    config.ContestNoteText = "NR ##";
    config.ContestNextNumber = 17;
    config.ContestEnabled = 0; // as the configuration comes back after a restart
    entry().AddRealTime();
    type("FQso_Call", "DL1ABC");
    enter();
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    EXPECT_EQ(last().QsoNote.text(), "") << "contest mode is off";

    whenModal([](QWidget *dialog) {
        auto *enabled = dialog->findChild<QCheckBox *>("ContestEnabled");
        enabled->setFocus();
        QTest::keyClick(enabled, Qt::Key_Space);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    action("ContestMode1")->trigger();
    ASSERT_TRUE(config.ContestEnabled);
    type("FQso_Call", "JA1XYZ");
    enter();
    ASSERT_EQ(log().Count(), 2) << lastMessage();
    EXPECT_EQ(last().QsoNote.text(), "NR 17");
}

TEST_F(QsoEveningTest, TheSmallestSizeShowsCountryAndBearingAndTheNavigationKeysWorkFromAnyField)
{
    ASSERT_EQ(entry().WindowSize(), 0);
    entry().AddOffline();
    type("FQso_Call", "DL1ABC");
    QTest::keyClick(field("FQso_Call"), Qt::Key_Tab);
    leave("FQso_Call");
    EXPECT_TRUE(label("F_Country")->isVisible());
    EXPECT_EQ(label("F_Country")->text(), "Fed. Rep. of Germany");
    EXPECT_TRUE(label("F_DirDist")->isVisible());
    EXPECT_NE(label("F_DirDist")->text().indexOf(QChar(0xB0)), -1) << label("F_DirDist")->text().toStdString();
    EXPECT_FALSE(action("ConfirmSWL1")->isEnabled()) << "nothing logged to confirm while adding";

    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:00");
    enter("FQso_Time");
    addOffline("JA1XYZ", "2024-03-02", "10:00");
    addOffline("G4ABC", "2024-03-03", "10:00");
    ASSERT_EQ(log().Count(), 3) << lastMessage();
    QTest::keyClick(field("FQso_Call"), Qt::Key_Escape);
    ASSERT_EQ(form->Mode(), QsoWindowMode::Browse);
    EXPECT_TRUE(action("ConfirmSWL1")->isEnabled());

    field("Fqso_noteqso")->setFocus();
    QTest::keyClick(field("Fqso_noteqso"), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(entry().ShownQso()->Call, "DL1ABC") << "Ctrl+Home: First, from a text field";
    field("FQso_Call")->setFocus();
    QTest::keyClick(field("FQso_Call"), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(entry().ShownQso()->Call, "G4ABC") << "Ctrl+End: Last";
}

TEST_F(QsoEveningTest, LeavingAsksOnlyAboutAQsoTheUserEntered)
{
    const std::string question = "Save the QSO you just added?";
    entry().AddRealTime();
    ASSERT_TRUE(entry().TakeSpot("JA1XYZ", BandOfName("20m"), ModeOfName("CW")));
    ASSERT_TRUE(entry().TakeSpot("A61BK", BandOfName("20m"), ModeOfName("CW")));
    EXPECT_EQ(timesAsked(question), 0) << "the grabbed spot was nobody's QSO yet";
    EXPECT_EQ(field("FQso_Call")->text(), "A61BK");

    EXPECT_EQ(form->focusWidget(), field("Fqso_rsts")) << "the grab put the focus on the sent report";
    type("Fqso_rsts", "579");
    notifier.answers = {Answer::No};
    ASSERT_TRUE(entry().TakeSpot("DL1ABC", BandOfName("20m"), ModeOfName("CW")));
    EXPECT_EQ(timesAsked(question), 1) << "the QSO the user worked on";

    type("FQso_Call", "G4ABC");
    enter();
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    main->findChild<QAction *>("Exit1")->trigger();
    EXPECT_EQ(program.programEnded, 1) << lastMessage();
    EXPECT_EQ(timesAsked(question), 1) << "the QSO was added already";
}

/// The program with its real message boxes, answered by keys.
class QsoBoxFocusTest : public QsoFormTest {
protected:
    void SetUp() override
    {
        SetHomeInBerlin();
        MainFormOptions options; // no notifier: message boxes
        options.chooser = &chooser;
        options.installIdleHandler = false;
        options.endProgram = [] {};
        main = std::make_unique<TMainForm>(config, countries, std::move(options));
        RegisterQsoWindows(main->Host());
        main->FormShow();
        main->AppIdle();
        chooser.file = QString::fromStdString(program.SaveFile("TEST.VLL"));
        main->NewClick();
        form = dynamic_cast<TQSOForm *>(main->QsoWindow());
        ASSERT_NE(form, nullptr);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    QLineEdit *call() { return form->Field(QsoField::Call); }
    /// Answers the next message box by a key, keeping its text.
    static void answerBox(Qt::Key key, QString &text)
    {
        whenModal([key, &text](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                text = box->text();
            QTest::keyClick(modal, key);
        });
    }
    /// Keys typed go to the widget with the focus, as a keyboard's do.
    static void typeAnywhere(const QString &keys)
    {
        ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
        QTest::keyClicks(QApplication::focusWidget(), keys);
    }
    static std::string focused()
    {
        QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName().toStdString() : std::string("no widget");
    }
};

TEST_F(QsoBoxFocusTest, AfterAMessageBoxTheNextCallTypedLandsInTheCallField)
{
    form->Entry()->AddRealTime();
    call()->setFocus();
    QTest::keyClicks(call(), "K1");
    QString said;
    answerBox(Qt::Key_Return, said);
    QTest::keyClick(call(), Qt::Key_Return);
    EXPECT_EQ(said, "Bad Callsign");
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == call(); })) << "the focus is in " << focused();
    call()->selectAll();
    typeAnywhere("DL1ABC");
    EXPECT_EQ(call()->text(), "DL1ABC");
    typeAnywhere("\r");
    ASSERT_EQ(main->Log()->Count(), 1);

    typeAnywhere("JA1XYZ\r");
    ASSERT_EQ(main->Log()->Count(), 2);
    QTest::keyClick(call(), Qt::Key_Escape);
    ASSERT_EQ(form->Mode(), QsoWindowMode::Browse);
    form->Field(QsoField::RstSent)->setFocus();
    answerBox(Qt::Key_Y, said);
    form->findChild<QAction *>("DeleteQSO1")->trigger(); // the menu's "Delete QSO"
    ASSERT_TRUE(waitFor([&] { return main->Log()->Count() == 1; }));
    EXPECT_EQ(said, "Delete current QSO?");
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == form->Field(QsoField::RstSent); }))
        << "back in the field the command came from, not in " << focused();
    form->Field(QsoField::RstSent)->selectAll();
    typeAnywhere("57");
    EXPECT_EQ(form->Field(QsoField::RstSent)->text(), "57");
}

} // namespace
} // namespace vellum
