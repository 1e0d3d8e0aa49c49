// The rules of the own callsign and the home locator, which the setup dialog,
// the INI merge and `config set` share, and the home places a first start takes.

#include "setup/settingrules.h"

#include "config/homeplaces.h"
#include "geo/bearing.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

TEST(SettingRules, AnOwnCallIsStoredInCapitalsAndRefusedWhenItIsNoCallsign)
{
    EXPECT_EQ(OwnCallText(" dl1abc/p "), "DL1ABC/P");
    for (const char *call : {"", "DL1ABC", "DL1ABC/P", "VP2E/DL1ABC", "3DA0XYZ", "K1A", "QQ0ABCDEFGHI"})
        EXPECT_FALSE(OwnCallProblem(call)) << call;
    for (const char *call : {"DL", "DLABC", "12345", "DL1 ABC", "DL1_ABC", "/DL1ABC", "DL1ABC/", "DL1//P", "DL1ABC?",
                             "QQ0ABCDEFGHIJ", "DL1\xC4"}) {
        const std::optional<std::string> problem = OwnCallProblem(call);
        ASSERT_TRUE(problem) << call;
        EXPECT_EQ(problem->find('\n'), std::string::npos);
    }
    EXPECT_EQ(TextRuleOf("Personal_Callsign")->stored("w1aw"), "W1AW");
}

TEST(SettingRules, AHomeLocatorIsAMaidenheadLocatorOf4To8Characters)
{
    EXPECT_EQ(HomeLocatorText(" jo62QM "), "JO62qm");
    EXPECT_EQ(HomeLocatorText("jo62qm12"), "JO62qm12");
    for (const char *grid : {"", "JO62", "JO62qm", "JO62qm12", "AA00aa", "RR99xx", "RR99xx99"})
        EXPECT_FALSE(HomeLocatorProblem(grid)) << grid;
    for (const char *grid : {"ZZ99zz", "ZZ99", "SA00", "AS00", "JO", "JO6", "JO62q", "JO62qy", "JO62qmxx", "JO62qm1",
                             "JO62qm123", "JOAB", "J062", "JO 62"})
        EXPECT_TRUE(HomeLocatorProblem(HomeLocatorText(grid))) << grid;
    EXPECT_EQ(TextRuleOf("Personal_grid")->problem("ZZ99zz"), HomeLocatorProblem("ZZ99zz"));
    EXPECT_EQ(TextRuleOf("Personal_Addr1"), nullptr);
}

TEST(HomePlaces, EveryPlaceLiesInItsLocatorAndIsTakenAsAHomeLocator)
{
    for (const HomePlace &place : HomePlaces()) {
        EXPECT_TRUE(GridHolds(place.grid, {place.latitude, place.longitude})) << place.territory << " " << place.grid;
        EXPECT_EQ(HomeLocatorText(place.grid), place.grid) << place.territory;
        EXPECT_FALSE(HomeLocatorProblem(place.grid)) << place.territory;
    }
}

} // namespace
} // namespace vellum
