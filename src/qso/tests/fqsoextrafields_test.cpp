// The QSO's frequency and its further fields in the QSO window, typed and clicked
// as a user would: stored through the log (and its journal), shown again when
// browsing, followed from the radio and a spot, searched for.

#include "qsoformtest.h"

#include "qso/Fqsoextra.h"

#include "program/programcontext.h"
#include "logstore/journal.h"
#include "logstore/qsotables.h"
#include "testsupport/Fwindowtest.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace vellum {
namespace {

class QsoExtraFieldsTest : public QsoFormTest {
protected:
    void SetUp() override
    {
        QsoFormTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form)); // the menus' shortcuts act in the active window
    }
    QString band() { return list("Fqso_bandx")->currentText(); }
    const TQsoRec &last() { return *log().Get(log().Count() - 1); }
    QTableWidget *table() { return form->findChild<QTableWidget *>(QString::fromLatin1(ExtraTableControl)); }
    QPushButton *button(const char *name) { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QComboBox *state(std::string_view name) { return list(ExtraPanelFields[*ExtraPanelIndex(name)].control); }
    void openPanel() { QTest::keyClick(field("FQso_Call"), Qt::Key_B, Qt::ControlModifier); }
    /// Types into a cell of the other fields' table as a user does: the cell's editor, then Enter.
    void typeCell(int row, int column, const QString &text)
    {
        table()->setFocus();
        table()->setCurrentCell(row, column);
        table()->editItem(table()->item(row, column));
        auto *editor = qobject_cast<QLineEdit *>(form->focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    /// The calls of the QSOs the journal holds as added or replaced, in order.
    std::vector<std::string> journaledCalls()
    {
        std::vector<std::string> calls;
        for (const JournalEntry &entry : ReadJournalFile(JournalFileName(log().LogFileName())).Entries)
            if (entry.Kind == JournalKind::QsoAdded || entry.Kind == JournalKind::QsoReplaced)
                calls.push_back((entry.Kind == JournalKind::QsoAdded ? "added " : "replaced ") + entry.Qsos.back().Call.str());
        return calls;
    }
    /// Types letters of any script as a keyboard layout sends them: key events carrying the text.
    static void typeLetters(QWidget *widget, const QString &text)
    {
        for (QChar letter : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }
    void trigger(const char *action) { form->findChild<QAction *>(QString::fromLatin1(action))->trigger(); }
};

TEST_F(QsoExtraFieldsTest, ATypedFrequencyMovesTheBandIsStoredAndShownWhenBrowsing)
{
    entry().AddOffline();
    EXPECT_EQ(field("FQso_Freq")->text(), "");
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    type("FQso_Freq", "7030,5");
    QTest::keyClick(field("FQso_Freq"), Qt::Key_Tab);
    EXPECT_EQ(field("FQso_Freq")->text(), "7030.5");
    EXPECT_EQ(band(), "40m");
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:00");
    enter();
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    EXPECT_EQ(last().Extra.FrequencyHz(), 7030500u);
    ASSERT_TRUE(log().Journaling());
    EXPECT_EQ(journaledCalls(), std::vector<std::string>{"added DL1ABC"}) << "added through the log's journaled operation";

    // Outside every band the field turns red, says so, and the band stays.
    type("FQso_Freq", "27555");
    leave("FQso_Freq");
    EXPECT_EQ(band(), "40m");
    EXPECT_FALSE(field("FQso_Freq")->styleSheet().isEmpty());
    EXPECT_NE(lastMessage().find("lies in no amateur band"), std::string::npos) << lastMessage();
    type("FQso_Freq", "");
    addOffline("DL2ABC", "2024-03-01", "10:01");
    ASSERT_EQ(log().Count(), 2) << lastMessage();

    QTest::keyClick(field("FQso_Call"), Qt::Key_Escape);
    trigger("First1");
    EXPECT_EQ(field("FQso_Call")->text(), "DL1ABC");
    EXPECT_EQ(field("FQso_Freq")->text(), "7030.5");
    trigger("Next1");
    EXPECT_EQ(field("FQso_Freq")->text(), "") << "a QSO without frequency shows an empty field";
}

TEST_F(QsoExtraFieldsTest, InRealTimeTheFieldFollowsTheRadioAndAGrabbedSpot)
{
    config.DefQSO_WarnOnMove = 0;
    entry().AddRealTime();
    entry().RadioReport(4, 14074.25); // what the radio's poll reports
    EXPECT_EQ(field("FQso_Freq")->text(), "14074.25");
    EXPECT_EQ(band(), "20m");
    type("FQso_Call", "DL1ABC");
    enter();
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    EXPECT_EQ(last().Extra.FrequencyHz(), 14074250u);
    ASSERT_TRUE(entry().TakeSpot("JA1XYZ", BandOfName("15m"), 4, 21025.5));
    EXPECT_EQ(field("FQso_Call")->text(), "JA1XYZ");
    EXPECT_EQ(field("FQso_Freq")->text(), "21025.5");
    EXPECT_EQ(band(), "15m");
    enter();
    ASSERT_EQ(log().Count(), 2) << lastMessage();
    EXPECT_EQ(last().Extra.FrequencyHz(), 21025500u);

    // With a radio connected it sets the frequency as it sets the band: the field takes no typing.
    EXPECT_FALSE(field("FQso_Freq")->isReadOnly());
    main->Host().Context().Station().radioConnected = true;
    entry().RadioStateChanged();
    EXPECT_TRUE(field("FQso_Freq")->isReadOnly());
    EXPECT_FALSE(list("Fqso_bandx")->isEnabled());
    entry().AddOffline();
    EXPECT_FALSE(field("FQso_Freq")->isReadOnly()) << "off-line the frequency is typed";
    main->Host().Context().Station().radioConnected = false;
}

TEST_F(QsoExtraFieldsTest, ThePanelsFieldsAndOtherFieldsAreStoredThroughTheLog)
{
    entry().AddOffline();
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    type("Fqso_grid", "JO62qm");
    leave("Fqso_grid");
    auto *more = form->findChild<QAction *>(QStringLiteral("MoreFields1"));
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->isChecked());
    QWidget *focused = form->focusWidget();
    openPanel();
    EXPECT_TRUE(more->isChecked());
    EXPECT_EQ(form->focusWidget(), focused) << "the panel opens with the focus where it was";
    QTest::mouseClick(field("FQso_Name"), Qt::LeftButton);
    EXPECT_EQ(form->focusWidget(), field("FQso_Name"));
    QTest::keyClicks(field("FQso_Name"), "Hans");
    QTest::keyClick(field("FQso_Name"), Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), field("FQso_Qth"));
    QTest::keyClicks(field("FQso_Qth"), "Berlin");
    EXPECT_EQ(field(ExtraGridControl)->text(), "JO62qm") << "the worked station's grid is the form's, shown beside";
    type("FQso_MyGrid", "jo62");
    type("FQso_TxPwr", "lots");
    state(ExtraField::LotwSent)->setFocus();
    QTest::keyClick(state(ExtraField::LotwSent), Qt::Key_Down); // "Y"
    type("FQso_LotwSentDate", "2024-03-05");
    type("FQso_PotaRef", "k-0001");
    QTest::mouseClick(button(ExtraAddRowControl), Qt::LeftButton);
    ASSERT_EQ(table()->rowCount(), 1);
    typeCell(0, 0, "email");
    typeCell(0, 1, "hans@example.org");
    QTest::mouseClick(button(ExtraAddRowControl), Qt::LeftButton);
    typeCell(1, 0, "APP_TEST_X");
    typeCell(1, 1, "1");

    // A wrong power refuses the QSO and puts the focus on its field.
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:00");
    enter();
    EXPECT_EQ(log().Count(), 0);
    EXPECT_EQ(lastMessage(), "Not a power in watts: lots");
    EXPECT_EQ(form->focusWidget(), field("FQso_TxPwr"));
    type("FQso_TxPwr", "100");
    // A row removed with its button is not stored.
    table()->setCurrentCell(1, 0);
    QTest::mouseClick(button(ExtraRemoveRowControl), Qt::LeftButton);
    EXPECT_EQ(table()->rowCount(), 1);
    enter("FQso_Name");
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    const ExtraFields &stored = last().Extra;
    EXPECT_EQ(stored.Value(ExtraField::Name), "Hans");
    EXPECT_EQ(stored.Value(ExtraField::Qth), "Berlin");
    EXPECT_EQ(stored.Value(ExtraField::MyGrid), "JO62");
    EXPECT_EQ(stored.Value(ExtraField::TxPower), "100");
    EXPECT_EQ(QslState(stored, QslService::Lotw, false), 'Y');
    EXPECT_EQ(FormatAdifDate(QslServiceDate(stored, QslService::Lotw, false)), "20240305");
    EXPECT_EQ(stored.Value(ExtraField::PotaRef), "K-0001");
    EXPECT_EQ(stored.Value(ExtraField::Email), "hans@example.org");
    EXPECT_FALSE(stored.Has("APP_TEST_X"));
    EXPECT_EQ(last().Grid.str(), "JO62qm");
    EXPECT_EQ(journaledCalls(), std::vector<std::string>{"added DL1ABC"});
    EXPECT_EQ(field("FQso_Name")->text(), "") << "the next QSO starts without the worked station's fields";
    EXPECT_EQ(field("FQso_MyGrid")->text(), "JO62") << "and keeps the station's own";
    EXPECT_EQ(table()->rowCount(), 0);

    // Browsed, changed in the table and updated: the log replaces the QSO, journaled.
    QTest::keyClick(field("FQso_Call"), Qt::Key_Escape);
    EXPECT_EQ(field("FQso_Name")->text(), "Hans");
    ASSERT_EQ(table()->rowCount(), 1);
    typeCell(0, 1, "hans@example.net");
    state(ExtraField::EqslRcvd)->setFocus();
    QTest::keyClick(state(ExtraField::EqslRcvd), Qt::Key_End); // "V"
    QTest::keyClick(field("FQso_Call"), Qt::Key_F10);
    EXPECT_EQ(log().Get(0)->Extra.Value(ExtraField::Email), "hans@example.net");
    EXPECT_EQ(QslState(log().Get(0)->Extra, QslService::Eqsl, true), 'V');
    EXPECT_EQ(journaledCalls(), (std::vector<std::string>{"added DL1ABC", "replaced DL1ABC"}));

    QTest::keyClick(field("FQso_Name"), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(form->findChild<QWidget *>(QString::fromLatin1(ExtraPanelControl))->isHidden());
    EXPECT_EQ(form->focusWidget(), field("FQso_Call"));
}

TEST_F(QsoExtraFieldsTest, NamesInAnyScriptAreStoredAndShownExactly)
{
    entry().AddOffline();
    type("FQso_Call", "UA3ABC");
    leave("FQso_Call");
    openPanel();
    typeLetters(field("FQso_Name"), QStringLiteral("Иван Петров"));
    typeLetters(field("FQso_Qth"), QStringLiteral("Petäjävesi"));
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:00");
    enter("FQso_Name");
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    EXPECT_EQ(last().Extra.Value(ExtraField::Name), "???? ??????") << "the field in cp1252";
    EXPECT_EQ(last().Extra.Value("APP_VELLUM_UTF8_NAME"), "Иван Петров") << "and exactly beside it";
    EXPECT_EQ(last().Extra.Value(ExtraField::Qth), "Pet\xE4j\xE4vesi") << "cp1252 holds it: nothing beside";
    EXPECT_FALSE(last().Extra.Has("APP_VELLUM_UTF8_QTH"));

    // Browsed, the name shows as typed and is no row of the other fields; changed, the kept text goes.
    QTest::keyClick(field("FQso_Call"), Qt::Key_Escape);
    EXPECT_EQ(field("FQso_Name")->text(), QStringLiteral("Иван Петров"));
    EXPECT_EQ(table()->rowCount(), 0);
    test::SaveScreenshot(form, "qso-name-any-script.png");
    field("FQso_Name")->selectAll();
    typeLetters(field("FQso_Name"), QStringLiteral("Ivan"));
    QTest::keyClick(field("FQso_Call"), Qt::Key_F10);
    EXPECT_EQ(log().Get(0)->Extra.Value(ExtraField::Name), "Ivan");
    EXPECT_FALSE(log().Get(0)->Extra.Has("APP_VELLUM_UTF8_NAME"));
}

TEST_F(QsoExtraFieldsTest, SearchByAFrequencyAndAName)
{
    openPanel();
    entry().AddOffline();
    auto add = [this](const QString &call, const QString &freq, const QString &name, const QString &time) {
        type("FQso_Call", call);
        leave("FQso_Call"); // the call gives the name of its latest QSO: the name is typed after it
        type("FQso_Freq", freq);
        leave("FQso_Freq");
        type("FQso_Name", name);
        type("FQso_Date", "2024-03-01");
        type("FQso_Time", time);
        enter();
    };
    add("DL1AA", "14074", "Hans", "10:00");
    add("DL1BB", "14074.4", "Fritz", "10:01");
    add("DL1CC", "14080", "Johann", "10:02");
    ASSERT_EQ(log().Count(), 3) << lastMessage();
    QTest::keyClick(field("FQso_Call"), Qt::Key_Escape);
    QTest::keyClick(field("FQso_Call"), Qt::Key_F8);
    ASSERT_EQ(entry().Mode(), QsoWindowMode::SearchEntry);
    EXPECT_EQ(field("FQso_Freq")->text(), "");
    type("FQso_Freq", "14074");
    enter("FQso_Freq");
    ASSERT_EQ(entry().Mode(), QsoWindowMode::Filtered) << lastMessage();
    EXPECT_EQ(entry().CountQsos(), 2);
    QTest::keyClick(field("FQso_Call"), Qt::Key_F8);
    type("FQso_Name", "han");
    enter("FQso_Name");
    EXPECT_EQ(entry().CountQsos(), 2) << "Hans and Johann";
    QTest::keyClick(field("FQso_Call"), Qt::Key_F8);
    type("FQso_Freq", "14075-14090");
    type("FQso_Name", "han");
    enter("FQso_Freq");
    EXPECT_EQ(entry().CountQsos(), 1);
    EXPECT_EQ(field("FQso_Call")->text(), "DL1CC");
}

TEST_F(QsoExtraFieldsTest, Screenshot)
{
    entry().AddOffline();
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    type("FQso_Freq", "14074.25");
    leave("FQso_Freq");
    type("Fqso_grid", "JO62qm");
    leave("Fqso_grid");
    openPanel();
    type("FQso_Name", "Hans");
    type("FQso_Qth", "Berlin");
    type("FQso_MyGrid", "JO62PK");
    type("FQso_TxPwr", "100");
    state(ExtraField::LotwSent)->setCurrentIndex(1);
    type("FQso_LotwSentDate", "2024-03-05");
    type("FQso_PotaRef", "DE-0001");
    QTest::mouseClick(button(ExtraAddRowControl), Qt::LeftButton);
    typeCell(0, 0, "EMAIL");
    typeCell(0, 1, "dl1abc@example.org");
    EXPECT_EQ(field("FQso_Freq")->text(), "14074.25");
    EXPECT_EQ(entry().Extra().Rows().size(), 1u);
    test::SaveScreenshot(form, "qso-extended-fields.png");
}

} // namespace
} // namespace vellum
