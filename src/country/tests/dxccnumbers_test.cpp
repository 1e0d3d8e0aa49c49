// ADIF's DXCC entity numbers against the default country data converted from
// the cty.dat of the system (Debian package hamradio-files).

#include "country/ctyconvert.h"
#include "country/ctydat.h"
#include "country/dxccnumbers.h"

#include "logstore/fileio.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellum {
namespace {

// Both fixtures read the default tables and the number list from this directory in the source
// tree.
const std::string SourceData = std::string(VELLUM_SOURCE_DIR) + "/data";

class DxccNumbersTest : public ::testing::Test {
protected:
    // The conversion runs once per suite; when the file is missing, data stays null and SetUp
    // skips every test.
    static void SetUpTestSuite()
    {
        if (!std::filesystem::exists(VELLUM_CTY_DAT))
            return;
        std::vector<std::uint8_t> bytes = ReadWholeFile(VELLUM_CTY_DAT);
        data = new TCountryData;
        ConvertCtyDat(ParseCtyDat(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())),
                      LoadDefaultTables(SourceData), nullptr, *data);
    }
    static void TearDownTestSuite()
    {
        delete data;
        data = nullptr;
    }
    void SetUp() override
    {
        if (!data)
            GTEST_SKIP() << VELLUM_CTY_DAT << " is not installed (Debian package hamradio-files)";
    }
    std::string prefixOf(int number) const
    {
        std::optional<std::int16_t> country = numbers.CountryOf(number, *data);
        return country ? std::string(data->CountryPrefix(*country)) : "<none>";
    }

    static TCountryData *data;
    // The number list is loaded from the source data for each test, separately from the cty.dat
    // conversion.
    DxccNumbers numbers = DxccNumbers::Load(SourceData);
};

TCountryData *DxccNumbersTest::data = nullptr;

TEST_F(DxccNumbersTest, NumbersNameTheCountryFilesEntitiesBothWays)
{
    // Each pair is checked three ways: the number gives the prefix, the country leads back to the
    // same number, and the entity is not marked deleted.
    const std::pair<int, const char *> known[] = {
        {291, "K"}, {279, "GM"},  {223, "G"}, {105, "KG4"},   {182, "KP1"},  {1, "VE"},     {230, "DL"},
        {6, "KL"},  {110, "KH6"}, {248, "I"}, {489, "3D2/c"}, {289, "4U1U"}, {117, "4U1I"}, {15, "UA9"}};
    for (const auto &[number, prefix] : known) {
        EXPECT_EQ(prefixOf(number), prefix) << number;
        std::optional<std::int16_t> country = numbers.CountryOf(number, *data);
        ASSERT_TRUE(country) << number;
        EXPECT_EQ(numbers.NumberOf(*country, *data), number) << prefix;
        EXPECT_FALSE(numbers.Entity(number)->deleted) << number;
    }
    // Every country of the default data has its number, and it leads back to the country.
    for (std::int32_t country = 1; country < data->Countries.Count(); ++country) {
        std::optional<int> number = numbers.NumberOf(country, *data);
        ASSERT_TRUE(number) << data->CountryPrefix(country) << " has no ADIF number";
        EXPECT_EQ(numbers.CountryOf(*number, *data), country) << *number;
    }
    EXPECT_FALSE(numbers.NumberOf(0, *data));
    // One past the last country index also gives no number.
    EXPECT_FALSE(numbers.NumberOf(data->Countries.Count(), *data));
}

TEST_F(DxccNumbersTest, DeletedAndUnknownNumbersNameNoCountry)
{
    // These numbers must be listed, flagged deleted, and name no country.
    for (int number : {28, 81, 229, 218, 186, 151}) {
        const AdifDxccEntity *entity = numbers.Entity(number);
        ASSERT_NE(entity, nullptr) << number;
        EXPECT_TRUE(entity->deleted) << number;
        EXPECT_EQ(prefixOf(number), "<none>") << number;
    }
    EXPECT_EQ(numbers.Entity(28)->name, "Canal Zone");
    for (int number : {0, -1, 999, 100000})
        EXPECT_EQ(prefixOf(number), "<none>") << number;
    EXPECT_GT(numbers.Count(), 390u);
}

TEST(DxccNumbersParse, LinesThatDoNotFitNameTheLine)
{
    // The parsed lines have the form number|deleted flag|prefix|name. The comment line and the
    // blank line are skipped, CRLF endings are accepted, and a deleted entity may have an empty
    // prefix, which leaves 2 entities.
    DxccNumbers numbers = DxccNumbers::Parse("# comment\r\n\n291|N|K|United States\r\n28|Y||Canal Zone", "x.txt");
    EXPECT_EQ(numbers.Count(), 2u);
    EXPECT_EQ(numbers.Entity(291)->ctyPrefix, "K");
    EXPECT_EQ(numbers.Entity(291)->name, "United States");
    EXPECT_TRUE(numbers.Entity(28)->deleted);
    // Each bad text is paired with the part of the message it must produce, which starts with the
    // source name and then the line number.
    const std::pair<const char *, const char *> bad[] = {
        {"291|N|K", "line 1: expected"},
        {"#\nx91|N|K|USA", "line 2: the entity number"},
        {"291 |N|K|USA", "line 1: the entity number"},
        {"0|N|K|USA", "line 1: the entity number"},
        {"291|D|K|USA", "line 1: the deleted flag"},
        {"291|N|K|", "line 1: the entity has no name"},
        {"291|N|K|USA\n291|N|W|USA", "line 2: entity 291 is listed twice"},
    };
    for (const auto &[text, message] : bad) {
        try {
            DxccNumbers::Parse(text, "x.txt");
            // This line is reached only if Parse did not throw, which is a failure.
            ADD_FAILURE() << text;
        } catch (const CtyFormatError &error) {
            // Any exception type other than CtyFormatError escapes the catch and fails the test.
            EXPECT_NE(std::string(error.what()).find(std::string("x.txt ") + message), std::string::npos)
                << error.what();
        }
    }
}

TEST(DxccNumbersDefault, TheDefaultDataCarriesTheList)
{
    // Default must carry as many entities as a fresh load from the source data.
    EXPECT_EQ(DxccNumbers::Default().Count(), DxccNumbers::Load(SourceData).Count());
    ASSERT_NE(DxccNumbers::Default().Entity(291), nullptr);
}

} // namespace
} // namespace vellum
