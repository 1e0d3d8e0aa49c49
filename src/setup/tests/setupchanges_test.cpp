// What a save of the setup restarts, and the radio address in hexadecimal.

#include "setup/setupchanges.h"
#include "setup/setupcontrols.h"

#include "config/configrecord.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

TEST(SetupChanges, TheRadioRestartsForItsAddressAndTriesTheRotatorForItsDaemon)
{
    const TConfigRecord before = BuiltInConfig();
    TConfigRecord after = before;
    EXPECT_FALSE(CompareSetup(before, after, true).radio);
    after.Hardware_RadioMaxTries = static_cast<std::uint8_t>(before.Hardware_RadioMaxTries + 1);
    EXPECT_TRUE(CompareSetup(before, after, false).radio);
    after = before;
    after.Hardware_RadioID = 0x94;
    EXPECT_TRUE(CompareSetup(before, after, false).radio);
    EXPECT_FALSE(CompareSetup(before, after, false).rotator);

    after = before;
    after.Rotator_Message = "127.0.0.1:4600";
    EXPECT_TRUE(CompareSetup(before, after, true).rotator);
    EXPECT_FALSE(CompareSetup(before, after, false).rotator) << "no QSO window: no rotator runs";
    EXPECT_FALSE(CompareSetup(before, after, true).radio);
}

TEST(SetupControls, TheRadioAddressIsShownAndTypedInHex)
{
    EXPECT_EQ(HexText(0x94), "94h");
    EXPECT_EQ(HexText(0), "00h");
    EXPECT_EQ(HexText(255), "FFh");
    for (const char *text : {"94h", "94H", "0x94", "0X94", " 94 ", "094h"})
        EXPECT_EQ(ParseHexText(text), 0x94) << text;
    EXPECT_EQ(ParseHexText("148"), 0x148) << "digits alone are hex as well";
    for (const char *text : {"", "h", "0x", "9g", "-5", "94hh", "0x-1", "9 4"})
        EXPECT_FALSE(ParseHexText(text)) << text;
    for (int address = 0; address <= 255; ++address)
        EXPECT_EQ(ParseHexText(HexText(address)), address);

    const std::vector<SetupPage> pages = SetupPages({}, false);
    const SetupControl *id = nullptr;
    for (const SetupPage &page : pages)
        if (const SetupControl *found = page.Find("Hardware_RadioID"))
            id = found;
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(id->hex);
    EXPECT_EQ(id->caption, "Radio ID (hex)");
}

} // namespace
} // namespace vellum
