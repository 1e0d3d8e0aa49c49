// What a new configuration starts with: the locale's date form and unit, the
// desktop's fonts, the program directory's folders, DXCC on every band it counts.

#include "testsupport/environment.h"
#include "testsupport/tempdir.h"

#include "config/configdefaults.h"
#include "config/configfile.h"
#include "config/configrules.h"
#include "config/homeplaces.h"
#include "config/systemlocale.h"
#include "logstore/paths.h"
#include "logstore/services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <utility>

namespace vellum {
namespace {

using test::ScopedLocale;
using Variables = ScopedLocale::Values;

TEST(SystemLocale, TerritoryIsReadFromEveryFormOfLocaleName)
{
    const std::pair<const char *, const char *> cases[] = {
        {"de_DE.UTF-8", "DE"}, {"de_AT.UTF-8@euro", "AT"}, {"en_us", "US"}, {"sr_RS@latin", "RS"},
        {"C.UTF-8", ""},       {"POSIX", ""},              {"de", ""},      {"", ""}};
    for (const auto &[name, territory] : cases)
        EXPECT_EQ(LocaleTerritory(name), territory) << name;
}

TEST(SystemLocale, DateOrderAndUnitFollowTheTerritory)
{
    const LocaleFormats monthFirstMiles{1, 1}, dayFirstKm{2, 2}, dottedDayFirstKm{2, 2, '.'}, yearFirstKm{3, 2};
    const std::pair<const char *, LocaleFormats> cases[] = {
        {"en_US.UTF-8", monthFirstMiles}, {"es_US.UTF-8", monthFirstMiles}, {"de_DE.UTF-8", dottedDayFirstKm},
        {"ru_RU.UTF-8", dottedDayFirstKm}, {"pl_PL.UTF-8", dottedDayFirstKm}, {"de_AT.UTF-8", dottedDayFirstKm},
        {"en_GB.UTF-8", dayFirstKm},      {"fr_FR.UTF-8", dayFirstKm},      {"en_AU.UTF-8", dayFirstKm},
        {"sv_SE.UTF-8", yearFirstKm},     {"ja_JP.UTF-8", yearFirstKm},     {"en_PH.UTF-8", {1, 2}},
        {"my_MM.UTF-8", {2, 1}},
        // No locale, or one that names no custom: the built-in forms.
        {"C.UTF-8", monthFirstMiles},     {"POSIX", monthFirstMiles},       {"", monthFirstMiles}};
    for (const auto &[locale, formats] : cases)
        EXPECT_EQ(LocaleFormatsOf({locale, locale}), formats) << locale;
    // Dates and measurements are separate categories.
    EXPECT_EQ(LocaleFormatsOf({"C.UTF-8", "de_DE.UTF-8"}), (LocaleFormats{1, 2}));
    EXPECT_EQ(LocaleFormatsOf({"en_US.UTF-8", "de_DE.UTF-8"}), (LocaleFormats{1, 2}));
}

TEST(SystemLocale, LcAllWinsThenTheCategoryThenLang)
{
    {
        ScopedLocale env(Variables{{"LANG", "en_US.UTF-8"}});
        EXPECT_EQ(LocaleFormatsOf(EnvironmentLocaleNames()), (LocaleFormats{1, 1}));
    }
    {
        ScopedLocale env(Variables{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}, {"LC_MEASUREMENT", ""}});
        EXPECT_EQ(LocaleFormatsOf(EnvironmentLocaleNames()), (LocaleFormats{2, 1, '.'})) << "an empty variable is skipped";
    }
    {
        ScopedLocale env(Variables{{"LANG", "en_US.UTF-8"}, {"LC_MEASUREMENT", "en_GB.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}});
        EXPECT_EQ(LocaleFormatsOf(EnvironmentLocaleNames()), (LocaleFormats{3, 2}));
    }
    {
        ScopedLocale env(Variables{});
        EXPECT_EQ(LocaleFormatsOf(EnvironmentLocaleNames()), (LocaleFormats{1, 1}));
    }
}

TEST(NewConfig, HoldsThisSystemsNamesInsteadOfAnotherPlatformsOnes)
{
    test::TempDir dir;
    SetProgramDir(dir.path());
    const TConfigRecord r = NewConfig({2, 2}, 96);
    EXPECT_EQ(r.Personal_DateFormat, 2);
    EXPECT_EQ(r.Personal_UnitFormat, 2);
    EXPECT_EQ(r.F_FormScale, 80);
    EXPECT_EQ(r.F_FontLName.view(), "Sans Serif");
    EXPECT_EQ(r.F_FontIName.view(), "Monospace");
    EXPECT_EQ(r.F_FontBName.view(), "Monospace");
    EXPECT_EQ(r.F_FontISize, 9);
    EXPECT_EQ(r.F_RepFontName.view(), "Monospace");
    EXPECT_EQ(r.LABHEAD.Name.view(), "Sans Serif");
    EXPECT_EQ(r.LABBODY.Name.view(), "Sans Serif");
    EXPECT_EQ(r.F_ExtAddrPath.str(), ExtDataDir() + "/");
    EXPECT_EQ(r.Rotator_Message.view(), "");

    TConfigRecord clamped = r;
    ClampSettings(clamped);
    EXPECT_EQ(std::memcmp(&clamped, &r, ConfigRecordSize), 0) << "a new configuration passes the load checks";

    // Everything else is the built-in image.
    TConfigRecord rest = r;
    const TConfigRecord &builtIn = BuiltInConfig();
    rest.Personal_DateFormat = builtIn.Personal_DateFormat;
    rest.Personal_UnitFormat = builtIn.Personal_UnitFormat;
    rest.F_FormScale = builtIn.F_FormScale;
    rest.F_FontLName = builtIn.F_FontLName;
    rest.F_FontIName = builtIn.F_FontIName;
    rest.F_FontISize = builtIn.F_FontISize;
    rest.F_FontBName = builtIn.F_FontBName;
    rest.F_FontBSize = builtIn.F_FontBSize;
    rest.F_RepFontName = builtIn.F_RepFontName;
    rest.LABHEAD.Name = builtIn.LABHEAD.Name;
    rest.LABBODY.Name = builtIn.LABBODY.Name;
    rest.F_ExtAddrPath = builtIn.F_ExtAddrPath;
    rest.Rotator_Message = builtIn.Rotator_Message;
    rest.AwardSetup[AwardDXCC] = builtIn.AwardSetup[AwardDXCC];
    EXPECT_EQ(std::memcmp(&rest, &builtIn, ConfigRecordSize), 0);
}

TEST(NewConfig, ADataPathTooLongForTheRecordIsLeftEmptyNotCut)
{
    test::TempDir dir;
    SetProgramDir(dir.path() + "/" + std::string(80, 'd'));
    EXPECT_EQ(NewConfig({1, 1}, 120).F_ExtAddrPath.view(), "");
    SetProgramDir(dir.path());
}

TEST(NewConfig, DxccCountsTheWarcBandsButHasNoSeparateAwardsForThem)
{
    const TConfigRecord r = NewConfig({1, 1}, 120);
    const TAwardSetup &dxcc = r.AwardSetup[AwardDXCC];
    const TAwardSetup &builtIn = BuiltInConfig().AwardSetup[AwardDXCC];
    for (std::size_t band = 1; band <= 15; ++band) {
        const bool warc = band == 4 || band == 6 || band == 8; // 30, 17, 12 m
        EXPECT_EQ(bool(dxcc.ValidBands[band]), warc || bool(builtIn.ValidBands[band])) << "band " << band;
        EXPECT_EQ(bool(dxcc.SeparateBands[band]), bool(builtIn.SeparateBands[band])) << "band " << band;
    }
    for (int award : {AwardWAZ, AwardWAS, AwardWPX})
        EXPECT_EQ(std::memcmp(&r.AwardSetup[award], &BuiltInConfig().AwardSetup[award], sizeof(TAwardSetup)), 0);
}

TEST(NewConfig, AFirstStartTakesTheLocaleOfTheEnvironment)
{
    test::TempDir dir;
    SetProgramDir(dir.path());
    const std::string file = dir.file("VELLUM.CFG");
    struct Case {
        const char *lang;
        std::uint8_t dateFormat, unitFormat;
    };
    for (const Case c : {Case{"en_US.UTF-8", 1, 1}, Case{"de_DE.UTF-8", 2, 2}}) {
        ScopedLocale env(Variables{{"LANG", c.lang}});
        RecordingNotifier notifier;
        TConfigRecord record = BuiltInConfig();
        EXPECT_FALSE(LoadConfig(record, file, ScreenInfo{96, 1280}, notifier));
        EXPECT_TRUE(notifier.shown.empty());
        EXPECT_EQ(record.Personal_DateFormat, c.dateFormat) << c.lang;
        EXPECT_EQ(record.Personal_UnitFormat, c.unitFormat) << c.lang;
        EXPECT_EQ(record.F_FontIName.view(), "Monospace");
        EXPECT_EQ(record.Personal_grid.view().substr(0, 2), c.lang[3] == 'U' ? "FN" : "JO") << c.lang;
    }
}

/// A box of latitudes and longitudes that holds a country.
struct Area {
    double south, north, west, east;
    bool Holds(const TConfigRecord &r) const
    {
        return r.Personal_Latitude >= south && r.Personal_Latitude <= north && r.Personal_Longitude >= west &&
               r.Personal_Longitude <= east;
    }
};

TEST(NewConfig, TheHomeIsAPlaceInTheCountryOfTheLocale)
{
    const Area unitedStates{24, 50, -125, -66}, germany{47, 55.1, 5.8, 15.1}, japan{30, 46, 129, 146};
    const std::pair<const char *, Area> cases[] = {{"en_US.UTF-8", unitedStates}, {"es_US.UTF-8", unitedStates},
                                                   {"de_DE.UTF-8", germany},      {"en_DE.UTF-8", germany},
                                                   {"ja_JP.UTF-8", japan},        {"ja_jp", japan}};
    for (const auto &[locale, area] : cases) {
        const TConfigRecord r = NewConfig({1, 1}, 120, HomeTerritory({locale, locale}));
        EXPECT_TRUE(area.Holds(r)) << locale << ": " << r.Personal_Latitude << " " << r.Personal_Longitude;
        EXPECT_EQ(r.Personal_grid.size(), 6u) << locale;
    }
    EXPECT_EQ(NewConfig({1, 1}, 120, "JP").Personal_grid.view(), "PM95up");
    EXPECT_EQ(NewConfig({1, 1}, 120, "US").Personal_grid.view(), "FN20xr");

    // Where the user lives is what the measurement locale names, else the time locale.
    EXPECT_EQ(HomeTerritory({"en_US.UTF-8", "de_DE.UTF-8"}), "DE");
    EXPECT_EQ(HomeTerritory({"ja_JP.UTF-8", "C.UTF-8"}), "JP");
    // No territory, or one the table does not know: the built-in home.
    const TConfigRecord &builtIn = BuiltInConfig();
    for (const char *locale : {"C.UTF-8", "POSIX", "", "eo.UTF-8", "es_419.UTF-8", "xx_QZ"}) {
        const TConfigRecord r = NewConfig({1, 1}, 120, HomeTerritory({locale, locale}));
        EXPECT_EQ(r.Personal_grid.view(), builtIn.Personal_grid.view()) << locale;
        EXPECT_EQ(r.Personal_Latitude, builtIn.Personal_Latitude) << locale;
        EXPECT_EQ(r.Personal_Longitude, builtIn.Personal_Longitude) << locale;
    }

    // Through the environment, as a first start reads it.
    ScopedLocale env(Variables{{"LANG", "en_US.UTF-8"}, {"LC_MEASUREMENT", "ja_JP.UTF-8"}});
    EXPECT_TRUE(japan.Holds(NewConfig(120)));
}

TEST(HomePlaces, EveryTerritoryHasOnePlaceOnEarthSortedForLookUp)
{
    const std::span<const HomePlace> places = HomePlaces();
    ASSERT_GT(places.size(), 240u);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const HomePlace &p = places[i];
        EXPECT_EQ(p.territory.size(), 2u);
        EXPECT_TRUE(i == 0 || places[i - 1].territory < p.territory) << p.territory;
        EXPECT_EQ(HomePlaceOf(p.territory), &p);
        EXPECT_TRUE(p.latitude >= -90 && p.latitude <= 90 && p.longitude >= -180 && p.longitude <= 180) << p.territory;
        EXPECT_EQ(p.grid.size(), 6u) << p.territory;
    }
    EXPECT_EQ(HomePlaceOf("de"), HomePlaceOf("DE"));
    EXPECT_EQ(HomePlaceOf(""), nullptr);
    EXPECT_EQ(HomePlaceOf("DEU"), nullptr);
}

TEST(NewConfig, AStoredConfigurationKeepsItsValuesByteForByteWhateverTheLocale)
{
    test::TempDir dir;
    const std::string file = dir.file("VELLUM.CFG");
    TConfigRecord stored = BuiltInConfig(); // as an older program wrote it
    ResetScreenDefaults(stored, 96);
    stored.Personal_DateFormat = 1;
    stored.Personal_UnitFormat = 1;
    stored.Personal_Callsign = "W1AW";
    stored.F_FontLName = "Arial";
    stored.F_FontIName = stored.F_FontBName = "Fixedsys";
    SaveConfig(stored, file, ScreenInfo{96, 1280});
    const std::vector<std::uint8_t> bytes = test::ReadFile(file);

    ScopedLocale env(Variables{{"LC_ALL", "de_DE.UTF-8"}});
    RecordingNotifier notifier;
    TConfigRecord loaded;
    EXPECT_TRUE(LoadConfig(loaded, file, ScreenInfo{96, 1280}, notifier));
    EXPECT_TRUE(notifier.shown.empty());
    const auto loadedBytes = ConfigBytes(loaded);
    EXPECT_TRUE(std::equal(loadedBytes.begin(), loadedBytes.end(), bytes.begin(), bytes.end()));
    EXPECT_EQ(loaded.F_FontIName.view(), "Fixedsys");
    EXPECT_EQ(loaded.F_ExtAddrPath.view(), "D:\\");
    EXPECT_EQ(loaded.Rotator_Message.view(), "ThunderForm|ARSWIN");
    SaveConfig(loaded, file, ScreenInfo{96, 1280});
    EXPECT_EQ(test::ReadFile(file), bytes);
}

} // namespace
} // namespace vellum
