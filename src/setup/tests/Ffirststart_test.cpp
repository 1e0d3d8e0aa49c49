// A new user's first start through the program's start path: the configuration the
// locale gives, the Personal page that comes up with it, the home position that
// follows the typed locator, every page of the setup in view, and positions and
// cutoffs shown to the precision a person reads.

#include "app/testing/Fprogram.h"

#include "config/configdefaults.h"
#include "config/configfile.h"
#include "logstore/daytime.h"
#include "logstore/paths.h"
#include "setup/Fsetup.h"
#include "setup/Fsetupactions.h"
#include "setup/tests/setupwidgets.h"
#include "testsupport/environment.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace vellum {
namespace {

/// LANG for one test, with LC_ALL, LC_TIME and LC_MEASUREMENT unset.
class Lang : public test::ScopedLocale {
public:
    explicit Lang(const char *lang) : ScopedLocale(Values{{"LANG", lang}}) {}
    ~Lang() { SetDayFirstSeparator('/'); } // the separator a start under this locale chose goes with it
};

constexpr ScreenInfo Screen{96, 1280};

template <typename Widget = QWidget>
Widget *control(QWidget &dialog, const std::string &name)
{
    return test::NamedControl<Widget>(dialog, name);
}

QString textOf(QWidget &dialog, const char *name)
{
    if (auto *box = dialog.findChild<QComboBox *>(QString::fromLatin1(name)))
        return box->currentText();
    return control<QLineEdit>(dialog, name)->text();
}

/// The Personal page a first start brings up over the main window.
TSetupDialog *firstStartPrompt(test::TestProgram &program)
{
    program.config.LASTLOG = "";
    MainFormOptions options;
    options.firstStart = true;
    program.Start({RegisterSetupWindows}, std::move(options));
    QApplication::processEvents();
    return program.main->findChild<TSetupDialog *>();
}

void saveAndClose(TSetupDialog &dialog)
{
    QTest::mouseClick(control<QPushButton>(dialog, "SaveExit"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

TEST(FirstStart, TheLocaleGivesDatesAndUnitsAndTheTypedLocatorGivesTheHomePosition)
{
    struct Case {
        const char *lang, *date, *unit, *grid, *longitude, *east, *latitude, *north;
    };
    for (const Case &c : {Case{"en_US.UTF-8", "mm/dd/yyyy", "Mi", "FN31pr", "72.708333", "West", "41.729167", "North"},
                          Case{"de_DE.UTF-8", "dd.mm.yyyy", "Km", "JO31", "7", "East", "51.5", "North"}}) {
        SCOPED_TRACE(c.lang);
        Lang lang(c.lang);
        test::TestProgram program(VELLUM_DEFAULT_DATA_DIR, "first-start");
        EXPECT_FALSE(program.LoadConfiguration(Screen)) << "no configuration file yet";
        EXPECT_TRUE(program.notifier.shown.empty());
        TSetupDialog *prompt = firstStartPrompt(program);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(textOf(*prompt, "Personal_DateFormat"), c.date);
        EXPECT_EQ(textOf(*prompt, "Personal_UnitFormat"), c.unit);

        test::TypeInto(control<QLineEdit>(*prompt, "Personal_Callsign"), QStringLiteral("QQ1NEW"));
        test::TypeInto(control<QLineEdit>(*prompt, "Personal_grid"), QString::fromLatin1(c.grid));
        EXPECT_EQ(textOf(*prompt, "Personal_Longitude"), c.longitude);
        EXPECT_EQ(textOf(*prompt, "Personal_longsign"), c.east);
        EXPECT_EQ(textOf(*prompt, "Personal_Latitude"), c.latitude);
        EXPECT_EQ(textOf(*prompt, "Personal_latsign"), c.north);
        saveAndClose(*prompt);

        const TConfigRecord saved = [&] {
            TConfigRecord record;
            RecordingNotifier quiet;
            EXPECT_TRUE(LoadConfig(record, program.SaveFile("VELLUM.CFG"), std::nullopt, quiet));
            return record;
        }();
        EXPECT_EQ(saved.Personal_Callsign.view(), "QQ1NEW");
        EXPECT_EQ(saved.Personal_grid.view(), c.grid);
        EXPECT_EQ(saved.Personal_DateFormat, program.config.Personal_DateFormat);
        EXPECT_NEAR(saved.Personal_Longitude, (c.east[0] == 'W' ? -1 : 1) * std::stod(c.longitude), 1e-6);
        EXPECT_NEAR(saved.Personal_Latitude, std::stod(c.latitude), 1e-6);
        EXPECT_EQ(saved.F_FontIName.view(), DesktopFixedFont);
        EXPECT_EQ(saved.F_ExtAddrPath.str(), ExtDataDir() + "/");
        EXPECT_EQ(saved.Rotator_Message.view(), "");
    }
}

TEST(FirstStart, TheHomeIsInTheLocalesCountryTheCallIsTakenInCapitalsAndReturnSaves)
{
    Lang lang("ja_JP.UTF-8");
    test::TestProgram program(VELLUM_DEFAULT_DATA_DIR, "first-start-japan");
    EXPECT_FALSE(program.LoadConfiguration(Screen));
    TSetupDialog *prompt = firstStartPrompt(program);
    ASSERT_NE(prompt, nullptr);
    QPointer<TSetupDialog> open(prompt);
    // Tokyo, not the built-in home in Berlin.
    EXPECT_EQ(textOf(*prompt, "Personal_grid"), "PM95up");
    EXPECT_EQ(textOf(*prompt, "Personal_longsign"), "East");
    EXPECT_NEAR(textOf(*prompt, "Personal_Longitude").toDouble(), 139.7, 0.1);
    EXPECT_NEAR(textOf(*prompt, "Personal_Latitude").toDouble(), 35.7, 0.1);

    auto *call = control<QLineEdit>(*prompt, "Personal_Callsign");
    test::TypeInto(call, QStringLiteral("jq1xyz"));
    EXPECT_EQ(call->text(), QStringLiteral("JQ1XYZ")) << "shown in capitals as typed";
    test::TypeInto(control<QLineEdit>(*prompt, "Personal_grid"), QStringLiteral("qm05"));
    EXPECT_EQ(textOf(*prompt, "Personal_grid"), "QM05");
    EXPECT_EQ(textOf(*prompt, "Personal_Latitude"), "35.5") << "the position follows the typed locator";

    // Return in an open drop-down list picks the item; the setup stays open.
    auto *unit = control<QComboBox>(*prompt, "Personal_UnitFormat");
    unit->setFocus();
    unit->showPopup();
    QTest::keyClick(unit->view(), Qt::Key_Home);
    QTest::keyClick(unit->view(), Qt::Key_Return);
    EXPECT_EQ(unit->currentText(), QStringLiteral("Mi"));
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_FALSE(std::filesystem::exists(program.SaveFile("VELLUM.CFG")));

    // A locator that is none: Return says why and saves nothing.
    auto *grid = control<QLineEdit>(*prompt, "Personal_grid");
    test::TypeInto(grid, QStringLiteral("ZZ99zz"));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_NE(
        program.LastMessage().find("Grid locator \"ZZ99zz\" is not taken: a grid locator is 4, 6 or 8 characters"),
        std::string::npos)
        << program.LastMessage();
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_FALSE(std::filesystem::exists(program.SaveFile("VELLUM.CFG")));

    // Mended, Return in any field saves the setup and closes it.
    test::TypeInto(grid, QStringLiteral("pm95"));
    call->setFocus();
    QTest::keyClick(call, Qt::Key_Return);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(open.isNull() || !open->isVisible());
    TConfigRecord saved;
    RecordingNotifier quiet;
    ASSERT_TRUE(LoadConfig(saved, program.SaveFile("VELLUM.CFG"), std::nullopt, quiet));
    EXPECT_EQ(saved.Personal_Callsign.view(), "JQ1XYZ");
    EXPECT_EQ(saved.Personal_grid.view(), "PM95");
    EXPECT_EQ(saved.F_LabGreeting1.view(), "@@ 73 de JQ1XYZ") << "the greetings are made from the call";
    EXPECT_EQ(saved.F_LabGreeting3.view(), "Thanks SWL report de JQ1XYZ");
    EXPECT_EQ(saved.Personal_UnitFormat, 1);
    EXPECT_EQ(program.config.Personal_Callsign.view(), "JQ1XYZ");
}

TEST(FirstStart, AStoredConfigurationStartsUnchangedAndKeepsATypedPosition)
{
    Lang lang("de_DE.UTF-8");
    test::TestProgram program(VELLUM_DEFAULT_DATA_DIR, "stored-start");
    TConfigRecord stored = BuiltInConfig(); // an older configuration, its position typed by hand
    stored.Personal_Callsign = "W1AW";
    stored.Personal_grid = "FN31pr";
    stored.Personal_Longitude = -72.5;
    stored.Personal_Latitude = 41.5;
    SaveConfig(stored, program.SaveFile("VELLUM.CFG"), Screen);
    const std::vector<std::uint8_t> bytes = test::ReadFile(program.SaveFile("VELLUM.CFG"));

    EXPECT_TRUE(program.LoadConfiguration(Screen));
    EXPECT_TRUE(program.notifier.shown.empty());
    const auto loaded = ConfigBytes(program.config);
    EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), bytes.begin(), bytes.end())) << "byte for byte";

    program.config.LASTLOG = "<none>";
    program.Start({RegisterSetupWindows});
    TSetupDialog dialog(program.main->Host(), nullptr, program.main.get());
    dialog.ShowPage(QStringLiteral("Personal"));
    EXPECT_FALSE(dialog.PositionFollowsGrid());
    test::TypeInto(control<QLineEdit>(dialog, "Personal_grid"), QStringLiteral("FN42"));
    EXPECT_EQ(textOf(dialog, "Personal_Longitude"), "72.5") << "a typed position stays";
    EXPECT_DOUBLE_EQ(dialog.Copy().Personal_Longitude, -72.5);
    EXPECT_EQ(dialog.Copy().Personal_grid.view(), "FN42");
    dialog.CancelAndExit();
}

class SetupPagesTest : public test::ProgramTest {
protected:
    SetupPagesTest() : ProgramTest(VELLUM_DEFAULT_DATA_DIR, "setup-pages") {}
    void SetUp() override
    {
        config.LASTLOG = "<none>";
        program.Start({RegisterSetupWindows});
    }
};

TEST_F(SetupPagesTest, EveryPageIsInViewAndChosenWithOneClickOnAScreenOf1280By1024)
{
    TSetupDialog dialog(main->Host(), nullptr, main.get());
    dialog.show();
    QApplication::processEvents();
    auto *pages = control<QTabWidget>(dialog, "SetupPages");
    auto *list = control<QListWidget>(dialog, "SetupPageList");
    ASSERT_TRUE(pages && list);
    EXPECT_FALSE(pages->tabBar()->isVisible()) << "no tab row to scroll";
    ASSERT_EQ(list->count(), 16);
    const QRect shown = list->viewport()->rect();
    for (int row = 0; row < list->count(); ++row) {
        const QRect item = list->visualItemRect(list->item(row));
        EXPECT_TRUE(shown.contains(item)) << list->item(row)->text().toStdString();
        EXPECT_EQ(list->item(row)->text(), pages->tabText(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        EXPECT_EQ(pages->currentIndex(), row);
    }
    EXPECT_LE(dialog.width(), 1280);
    EXPECT_LE(dialog.height(), 1024 - 60) << "room for the desktop's panel and the window frame";

    dialog.ShowPage(QStringLiteral("WPX"));
    EXPECT_EQ(list->currentItem()->text(), "WPX") << "the list follows the page shown";
    dialog.CancelAndExit();
}

TEST_F(SetupPagesTest, PositionsAndCutoffsShowSensibleDecimalsAndKeepTheirValueWhenNotEdited)
{
    config.Personal_Longitude = 13.416666666666666;
    config.Personal_Latitude = -52.52083333333333;
    config.Personal_CWcutoff[1] = 1840.123456;
    const TConfigRecord before = config;
    TSetupDialog dialog(main->Host(), nullptr, main.get());
    dialog.ShowPage(QStringLiteral("Personal"));
    EXPECT_EQ(textOf(dialog, "Personal_Longitude"), "13.416667");
    EXPECT_EQ(textOf(dialog, "Personal_Latitude"), "52.520833");
    dialog.ShowPage(QStringLiteral("QSO"));
    EXPECT_EQ(textOf(dialog, "Personal_CWcutoff"), "1840.12");
    control<QComboBox>(dialog, "Personal_band")->setCurrentIndex(4); // 20m
    EXPECT_EQ(textOf(dialog, "Personal_CWcutoff"), "14150");
    control<QComboBox>(dialog, "Personal_band")->setCurrentIndex(0);
    dialog.ShowPage(QStringLiteral("Personal"));
    EXPECT_EQ(std::memcmp(&dialog.Copy(), &before, ConfigRecordSize), 0) << "shown, not edited: the values stay";

    test::TypeInto(control<QLineEdit>(dialog, "Personal_Longitude"), QStringLiteral("13.5"));
    EXPECT_DOUBLE_EQ(dialog.Copy().Personal_Longitude, 13.5);
    EXPECT_FALSE(dialog.PositionFollowsGrid()) << "typed by the user";
    dialog.CancelAndExit();
}

} // namespace
} // namespace vellum
