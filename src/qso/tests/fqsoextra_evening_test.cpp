// The panel of further fields and the pick lists as a new user met them on an
// evening of logging: Ctrl+B leaves the focus where the call is typed, what the
// user typed before the call stays, the worked station's grid is a field of the
// panel, locators keep their case, ISO dates are taken in every date format, the
// pick list is as wide as its lines and the county list is titled by its state.

#include "qsoformtest.h"

#include "qso/Fpicklist.h"
#include "qso/Fqsoextra.h"

#include "program/programcontext.h"
#include "logstore/Ftext.h"
#include "logstore/daytime.h"
#include "logstore/qsotables.h"
#include "testsupport/testcountry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>

namespace vellum {
namespace {

class MoreFieldsEveningTest : public ActiveQsoFormTest {
protected:
    QWidget *panel() { return form->findChild<QWidget *>(QString::fromLatin1(ExtraPanelControl)); }
    QLineEdit *panelGrid() { return field(ExtraGridControl); }
    /// Ctrl+B pressed where the focus is, as the user presses it.
    void pressCtrlB() { QTest::keyClick(form->focusWidget(), Qt::Key_B, Qt::ControlModifier); }
    /// A click into a field of the window, which gives it the focus.
    void clickInto(const char *name) { QTest::mouseClick(field(name), Qt::LeftButton); }
    /// Typing goes where the focus is.
    void typeHere(const QString &text) { QTest::keyClicks(form->focusWidget(), text); }
    /// Types text of any script into a field, replacing what it held, as a keyboard layout sends it.
    void typeAny(const char *name, const QString &text)
    {
        QLineEdit *edit = field(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (QChar letter : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(edit, &press);
        }
    }
    void addDl1abcWith(const QString &name, const QString &qth, const QString &time)
    {
        type("FQso_Call", "DL1ABC");
        leave("FQso_Call");
        typeAny("FQso_Name", name);
        typeAny("FQso_Qth", qth);
        type("FQso_Date", "2024-03-01");
        type("FQso_Time", time);
        enter();
    }
};

TEST_F(MoreFieldsEveningTest, CtrlBOpensMoreFieldsAndTheNextTypedCallStillLandsInTheCall)
{
    entry().AddOffline();
    field("FQso_Call")->setFocus();
    pressCtrlB();
    ASSERT_FALSE(panel()->isHidden());
    EXPECT_EQ(form->focusWidget(), field("FQso_Call")) << "the panel opens without taking the focus";
    typeHere("DL1ABC");
    EXPECT_EQ(field("FQso_Call")->text(), "DL1ABC");
    EXPECT_EQ(field("FQso_Name")->text(), "");

    // Closed and opened again from another field: the focus stays there too.
    pressCtrlB();
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_EQ(form->focusWidget(), field("FQso_Call"));
    field("FQso_Time")->setFocus();
    pressCtrlB();
    EXPECT_EQ(form->focusWidget(), field("FQso_Time"));

    // A click puts the focus into the panel; closed, the panel gives it to the call.
    clickInto("FQso_Name");
    EXPECT_EQ(form->focusWidget(), field("FQso_Name"));
    typeHere("Hans");
    EXPECT_EQ(field("FQso_Name")->text(), "Hans");
    pressCtrlB();
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_EQ(form->focusWidget(), field("FQso_Call"));
}

TEST_F(MoreFieldsEveningTest, ANameAndQthTypedBeforeTheCallAreKeptAndOnlyEmptyFieldsAreFilled)
{
    entry().AddOffline();
    field("FQso_Call")->setFocus();
    pressCtrlB();
    addDl1abcWith("Hans", "Berlin", "10:00");
    ASSERT_EQ(log().Count(), 1) << lastMessage();

    // Name and QTH first, then the call: the call's latest QSO takes nothing from them.
    clickInto("FQso_Name");
    typeHere("Fritz");
    clickInto("FQso_Qth");
    typeHere("Munich");
    type("FQso_Call", "DL1ABC");
    QTest::keyClick(field("FQso_Call"), Qt::Key_Tab);
    leave("FQso_Call");
    EXPECT_EQ(field("FQso_Name")->text(), "Fritz");
    EXPECT_EQ(field("FQso_Qth")->text(), "Munich");
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:05");
    enter();
    ASSERT_EQ(log().Count(), 2) << lastMessage();
    EXPECT_EQ(last().Extra.Value(ExtraField::Name), "Fritz");
    EXPECT_EQ(last().Extra.Value(ExtraField::Qth), "Munich");

    // Only the name typed: the empty QTH is filled from the latest QSO.
    clickInto("FQso_Name");
    typeHere("Franz");
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    EXPECT_EQ(field("FQso_Name")->text(), "Franz");
    EXPECT_EQ(field("FQso_Qth")->text(), "Munich");

    // Nothing typed: both come from the latest QSO, and go again with another call.
    entry().ClearQso();
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    EXPECT_EQ(field("FQso_Name")->text(), "Fritz");
    EXPECT_EQ(field("FQso_Qth")->text(), "Munich");
    type("FQso_Call", "DL7NEW");
    leave("FQso_Call");
    EXPECT_EQ(field("FQso_Name")->text(), "") << "what the program filled follows the call";
    EXPECT_EQ(field("FQso_Qth")->text(), "");
}

TEST_F(MoreFieldsEveningTest, ANameFilledFromTheLatestQsoKeepsItsExactText)
{
    entry().AddOffline();
    pressCtrlB();
    addDl1abcWith(QStringLiteral("Иван"), QStringLiteral("Москва"), "10:00");
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    EXPECT_EQ(field("FQso_Name")->text(), QStringLiteral("Иван"));
    EXPECT_EQ(field("FQso_Qth")->text(), QStringLiteral("Москва"));
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:05");
    enter();
    ASSERT_EQ(log().Count(), 2) << lastMessage();
    EXPECT_EQ(last().Extra.Value("APP_VELLUM_UTF8_NAME"), "Иван") << "not four question marks";
    EXPECT_EQ(last().Extra.Value("APP_VELLUM_UTF8_QTH"), "Москва");
}

TEST_F(MoreFieldsEveningTest, TheGridIsAFieldOfThePanelTypedAndCheckedAsInTheForm)
{
    entry().AddOffline();
    pressCtrlB();
    ASSERT_NE(panelGrid(), nullptr);
    EXPECT_FALSE(panelGrid()->isReadOnly());
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    clickInto(ExtraGridControl);
    typeHere("jo62QM");
    QTest::keyClick(panelGrid(), Qt::Key_Tab);
    leave(ExtraGridControl);
    EXPECT_EQ(panelGrid()->text(), "JO62qm") << "written as a locator when left";
    EXPECT_EQ(field("Fqso_grid")->text(), "JO62qm") << "the form's grid field is the same field";
    EXPECT_TRUE(form->findChild<QLabel *>(QString::fromLatin1(DirectionControl))->text().startsWith("JO62qm"));

    // A bad grid turns the panel's field red with the form's message.
    type(ExtraGridControl, "ZZ99");
    leave(ExtraGridControl);
    EXPECT_EQ(lastMessage(), "Not a good GRID");
    EXPECT_FALSE(panelGrid()->styleSheet().isEmpty()) << "the error colour";
    type(ExtraGridControl, "jn58td");
    leave(ExtraGridControl);
    EXPECT_TRUE(panelGrid()->styleSheet().isEmpty());
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:00");
    enter(ExtraGridControl);
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    EXPECT_EQ(last().Grid.str(), "JN58td");

    // Typed in the form, the panel shows it.
    type("Fqso_grid", "KO85");
    EXPECT_EQ(panelGrid()->text(), "KO85");
}

TEST_F(MoreFieldsEveningTest, TheOwnGridKeepsTheLocatorCaseAsTheWorkedGridDoes)
{
    entry().AddOffline();
    pressCtrlB();
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    type("FQso_MyGrid", "jn58TD");
    EXPECT_EQ(field("FQso_MyGrid")->text(), "JN58td");
    type("Fqso_grid", "jo62QM");
    leave("Fqso_grid");
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:00");
    enter();
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    EXPECT_EQ(last().Extra.Value(ExtraField::MyGrid), "JN58td");
    EXPECT_EQ(last().Grid.str(), "JO62qm") << "the same convention as the worked station's grid";
    EXPECT_EQ(field("FQso_MyGrid")->text(), "JN58td") << "the next QSO keeps the own grid";

    type("FQso_Call", "DL2ABC");
    leave("FQso_Call");
    type("FQso_MyGrid", "jn58td01");
    type("FQso_Date", "2024-03-01");
    type("FQso_Time", "10:01");
    enter();
    ASSERT_EQ(log().Count(), 2) << lastMessage();
    EXPECT_EQ(last().Extra.Value(ExtraField::MyGrid), "JN58td01");
}

class MoreFieldsDayMonthTest : public MoreFieldsEveningTest {
protected:
    void SetUp() override
    {
        MoreFieldsEveningTest::SetUp();
        main->Host().Context().Config().Personal_DateFormat = static_cast<std::uint8_t>(DateFormat::DayMonthYear);
    }
};

TEST_F(MoreFieldsDayMonthTest, IsoDatesAreTakenInTheDateFieldsOfEveryDateFormat)
{
    ASSERT_EQ(log().settings().dateFormat(), DateFormat::DayMonthYear);
    entry().AddOffline();
    pressCtrlB();
    type("FQso_Call", "DL1ABC");
    leave("FQso_Call");
    type("FQso_LotwSentDate", "2024-03-05");
    type("FQso_LotwRcvdDate", "06/03/2024");
    type("FQso_EqslSentDate", "20240307");
    type("FQso_EqslRcvdDate", "2024-3-8");
    type("FQso_Date", "01/03/2024");
    type("FQso_Time", "10:00");
    enter();
    ASSERT_EQ(log().Count(), 1) << lastMessage();
    const TQsoRec &stored = last();
    EXPECT_EQ(FormatAdifDate(QslServiceDate(stored.Extra, QslService::Lotw, false)), "20240305");
    EXPECT_EQ(FormatAdifDate(QslServiceDate(stored.Extra, QslService::Lotw, true)), "20240306");
    EXPECT_EQ(FormatAdifDate(QslServiceDate(stored.Extra, QslService::Eqsl, false)), "20240307");
    EXPECT_EQ(FormatAdifDate(QslServiceDate(stored.Extra, QslService::Eqsl, true)), "20240308");

    // Browsed, the dates show in the log's format; a date that is none is still refused.
    QTest::keyClick(field("FQso_Call"), Qt::Key_Escape);
    EXPECT_EQ(field("FQso_LotwSentDate")->text(), "05/03/2024");
    type("FQso_LotwSentDate", "2024-13-05");
    QTest::keyClick(field("FQso_Call"), Qt::Key_F10);
    EXPECT_EQ(lastMessage(), "Not a valid date: 2024-13-05");
    EXPECT_EQ(form->focusWidget(), field("FQso_LotwSentDate"));
    EXPECT_EQ(FormatAdifDate(QslServiceDate(log().Get(0)->Extra, QslService::Lotw, false)), "20240305");
}

TEST_F(MoreFieldsEveningTest, ThePickListShowsItsLongestLineInFullWithinTheScreen)
{
    entry().AddOffline();
    int longestLine = 0, shownWidth = 0, horizontalScroll = -1;
    QRect frame;
    whenModal([&](QWidget *modal) {
        auto *pick = qobject_cast<TPicklist *>(modal);
        ASSERT_NE(pick, nullptr);
        auto *lines = pick->findChild<QListWidget *>(QStringLiteral("PickList"));
        QFontMetrics metrics(lines->font());
        for (int row = 0; row < lines->count(); ++row)
            longestLine = std::max(longestLine, metrics.horizontalAdvance(lines->item(row)->text()));
        shownWidth = lines->viewport()->width();
        horizontalScroll = lines->horizontalScrollBar()->maximum();
        frame = pick->frameGeometry();
        QTest::keyClick(pick, Qt::Key_Escape);
    });
    field("FQso_Prefix")->setFocus();
    QTest::keyClick(field("FQso_Prefix"), Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return longestLine > 0 && !QApplication::activeModalWidget(); }));
    EXPECT_GE(shownWidth, longestLine) << "the longest country line is shown in full";
    EXPECT_EQ(horizontalScroll, 0) << "nothing to scroll sideways";
    EXPECT_TRUE(form->screen()->availableGeometry().contains(frame.topLeft()));
    EXPECT_LE(frame.width(), form->screen()->availableGeometry().width());

    // A line longer than the screen is wide: the list takes the screen's width and scrolls.
    TPicklist wide(QStringLiteral("Long names"), {{"K", "United States"}, {"X", std::string(600, 'W')}}, 0, form);
    wide.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
    EXPECT_LE(wide.frameGeometry().width(), wide.screen()->availableGeometry().width());
    EXPECT_GT(wide.width(), 300) << "as wide as the screen allows";
}

TEST_F(MoreFieldsEveningTest, TheCountyListIsTitledByTheChosenState)
{
    TCountryData &countries = main->Host().Context().Countries();
    test::AddTestCounty(countries, "NY001", "Kings"); // county numbers run from 1 in each state
    test::AddTestCounty(countries, "NY002", "New York");
    test::AddTestCounty(countries, "CA001", "Los Angeles");
    entry().AddOffline();
    type("FQso_Call", "K2ABC");
    leave("FQso_Call");
    auto openCountyList = [this] {
        QString title;
        QStringList lines;
        whenModal([&](QWidget *modal) {
            title = modal->windowTitle();
            auto *list = modal->findChild<QListWidget *>(QStringLiteral("PickList"));
            for (int row = 0; list && row < list->count(); ++row)
                lines << list->item(row)->text();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        field("FQso_Cnty")->setFocus();
        QTest::keyClick(field("FQso_Cnty"), Qt::Key_F1);
        EXPECT_TRUE(waitFor([&] { return !title.isEmpty() && !QApplication::activeModalWidget(); }));
        return std::make_pair(title, lines);
    };
    type("FQso_State", "NY");
    leave("FQso_State");
    auto [newYork, newYorkLines] = openCountyList();
    EXPECT_EQ(newYork, "New York Counties");
    EXPECT_EQ(newYorkLines.size(), 2);

    // The state chosen from its own list (F1, typing the name's beginning).
    whenModal([](QWidget *modal) {
        QTest::keyClicks(modal, "CALI");
        QTest::keyClick(modal, Qt::Key_Return);
    });
    field("FQso_State")->setFocus();
    QTest::keyClick(field("FQso_State"), Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return field("FQso_State")->text() == "CA" && !QApplication::activeModalWidget(); }));
    auto [california, californiaLines] = openCountyList();
    EXPECT_EQ(california, "California Counties");
    ASSERT_EQ(californiaLines.size(), 1);
    EXPECT_TRUE(californiaLines.front().endsWith("Los Angeles"));

    // A state the country file holds no counties of says so instead of an empty list.
    type("FQso_State", "TX");
    leave("FQso_State");
    QTest::keyClick(field("FQso_Cnty"), Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(lastMessage(), "The country file holds no counties of Texas");
}

TEST(ParseExtraDate, TakesIsoAndAdifDatesInEveryFormatBesideTheLogsOwn)
{
    const std::uint16_t march5 = *DayNumber(2024, 3, 5);
    for (DateFormat format : {DateFormat::MonthDayYear, DateFormat::DayMonthYear, DateFormat::YearMonthDay}) {
        EXPECT_EQ(ParseExtraDate("2024-03-05", format), march5);
        EXPECT_EQ(ParseExtraDate(" 2024-3-5 ", format), march5);
        EXPECT_EQ(ParseExtraDate("20240305", format), march5);
        for (const char *none : {"2024-02-30", "20241301", "2024-03", "2024-03-05x", ""})
            EXPECT_EQ(ParseExtraDate(none, format), std::nullopt) << none;
    }
    EXPECT_EQ(ParseExtraDate("03/05/2024", DateFormat::MonthDayYear), march5);
    EXPECT_EQ(ParseExtraDate("05/03/2024", DateFormat::DayMonthYear), march5);
    EXPECT_EQ(ParseExtraDate("05-03-2024", DateFormat::DayMonthYear), march5) << "two digits first: the log's order";
}

} // namespace
} // namespace vellum
