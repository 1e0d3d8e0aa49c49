// The default country data converted from the cty.dat of the system (Debian
// package hamradio-files): real calls resolve as the DXCC list says, and a
// sample of cty.dat's own prefixes and exact calls resolves as cty.dat says.

#include "country/countryfile.h"
#include "country/ctyconvert.h"
#include "country/resolver.h"

#include "logstore/fileio.h"
#include "logstore/qsorec.h"
#include "testsupport/qsobuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace vellum {
namespace {

class RealDataTest : public ::testing::Test {
protected:
    // The parsed entities are kept alongside the converted data because the sample test builds its
    // reference from them. Both are allocated once per suite and freed in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        if (!std::filesystem::exists(VELLUM_CTY_DAT))
            return;
        std::vector<std::uint8_t> bytes = ReadWholeFile(VELLUM_CTY_DAT);
        entities = new std::vector<CtyEntity>(
            ParseCtyDat(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())));
        data = new TCountryData;
        ConvertCtyDat(*entities, LoadDefaultTables(std::string(VELLUM_SOURCE_DIR) + "/data"), nullptr, *data);
    }
    static void TearDownTestSuite()
    {
        delete data;
        delete entities;
        data = nullptr;
        entities = nullptr;
    }
    void SetUp() override
    {
        // Without cty.dat, data is null and every test of this fixture is skipped.
        if (!data)
            GTEST_SKIP() << VELLUM_CTY_DAT << " is not installed (Debian package hamradio-files)";
    }

    struct Answer {
        std::string prefix;
        std::string name;
        int zone;
        std::string state;
    };
    static Answer resolve(const std::string &call, std::uint16_t date = 45000)
    {
        // Each call gets a fresh resolver; the answer holds the resolved record's country prefix,
        // name, zone and state abbreviation.
        CountryResolver resolver(*data);
        TQsoRec rec = test::QsoBuilder(call).day(date).resolvedBy(resolver).build();
        return {std::string(data->CountryPrefix(rec.Country)), std::string(data->CountryName(rec.Country)), rec.Zone,
                std::string(data->StateAbbreviation(rec.State))};
    }

    static TCountryData *data;
    static std::vector<CtyEntity> *entities;
};

TCountryData *RealDataTest::data = nullptr;
std::vector<CtyEntity> *RealDataTest::entities = nullptr;

TEST_F(RealDataTest, TheBuiltDefaultFileIsThisConversion)
{
    if (!std::filesystem::exists(VELLUM_DEFAULT_COUNTRY_FILE))
        GTEST_SKIP() << "no default country file built at " << VELLUM_DEFAULT_COUNTRY_FILE;
    // The built default file must equal this conversion byte for byte, and it must also load
    // through LoadCountryFile with more than 300 countries.
    EXPECT_EQ(ReadWholeFile(VELLUM_DEFAULT_COUNTRY_FILE), CountryFileBytes(*data));
    TCountryData loaded;
    RecordingNotifier notifier;
    ASSERT_TRUE(LoadCountryFile(loaded, VELLUM_DEFAULT_COUNTRY_FILE, notifier));
    EXPECT_GT(loaded.CountryCount(), 300);
}

TEST_F(RealDataTest, EveryDayCallsAndPortableForms)
{
    struct Case {
        const char *call;
        const char *prefix;
        int zone; // -1: not checked
    } cases[] = {
        {"K1ABC", "K", 5},      {"W6XYZ", "K", 3},       {"N0AB", "K", 4},         {"AA4XX", "K", 5},
        {"DL1ABC", "DL", 14},   {"DK9XX", "DL", 14},     {"JA1XYZ", "JA", 25},     {"JH8ABC", "JA", 25},
        {"G4ABC", "G", 14},     {"VE3ABC", "VE", 4},     {"VK2ABC", "VK", 30},     {"ZL1AB", "ZL", 32},
        {"PY2ABC", "PY", 11},   {"UA3ABC", "UA", 16},    {"UA9ABC", "UA9", -1},    {"BY1AA", "BY", -1},
        {"KH6/K1ABC", "KH6", 31}, {"K1ABC/KH6", "KH6", 31}, {"K1ABC/P", "K", 5},   {"DL1ABC/MM", "DL", 14},
        {"G4ABC/QRP", "G", 14}, {"K1ABC/4", "K", 5},     {"K1ABC/6", "K", 3},      {"W6XYZ/1", "K", 5},
        {"DL1ABC/P", "DL", 14}, {"F/DL1ABC", "F", 14},   {"EA8/DL1ABC", "EA8", 33}, {"DL1ABC/EA8", "EA8", 33},
        {"VP2EAA", "VP2E", 8},  {"VP2MAA", "VP2M", 8},   {"KL7ABC", "KL", 1},      {"KP4ABC", "KP4", 8},
        {"IT9ABC", "I", 15},    {"IG9ABC", "I", 33},     {"TA1ABC", "TA", 20},     {"GM/DL1ABC", "GM", 14},
        {"4U1UN", "4U1U", 5},   {"4U1ITU", "4U1I", 14},  {"3D2C", "3D2/c", 32},   {"N2NL/MM", "K", 7},
        {"SV9ABC", "SV9", 20},  {"CE0Y/DL1ABC", "CE0Y", 12}, {"HB0/DL1ABC", "HB0", 14}, {"ZF1AB", "ZF", 8},
    };
    for (const Case &c : cases) {
        Answer answer = resolve(c.call);
        // The failure message shows the name of the country the call resolved to.
        EXPECT_EQ(answer.prefix, c.prefix) << c.call << " gave " << answer.name;
        if (c.zone >= 0) {
            EXPECT_EQ(answer.zone, c.zone) << c.call;
        }
    }
    EXPECT_EQ(resolve("KH6ABC").state, "HI");
    EXPECT_EQ(resolve("AL7XX").state, "AK");
    // A call with no state resolves to an empty abbreviation.
    EXPECT_EQ(resolve("K1ABC").state, "");
    EXPECT_EQ(data->StateCqZone(data->StateIndex("CA")), 3);
    EXPECT_EQ(data->States.Count(), 51);
    CountryResolver resolver(*data);
    // A prefix before the slash is the WPX prefix, while a call-area digit after the slash
    // replaces the call's digit, so K1ABC/4 gives K4.
    EXPECT_EQ(resolver.WpxPrefix("KH6/K1ABC"), "KH6");
    EXPECT_EQ(resolver.WpxPrefix("K1ABC/4"), "K4");
}

TEST_F(RealDataTest, APrefixBeforeTheCallNamesTheEntityEvenWhenItSpellsADesignator)
{
    struct Case {
        const char *call;
        const char *prefix;
    } cases[] = {
        // Designators no mapping spells (P, QRP) stay designators before the call too.
        {"MM/W6PNG", "GM"},   {"M/N6JFD", "G"},   {"MM/DJ7TO", "GM"},   {"F/DL1ABC", "F"},  {"EA8/DL1ABC", "EA8"},
        {"MM/W6PNG/P", "GM"}, {"W6PNG/MM", "K"},  {"DL1ABC/M", "DL"},   {"DL1ABC/P", "DL"}, {"N6JFD/A", "K"},
        {"DJ7TO/QRP", "DL"},  {"P/DL1ABC", "DL"}, {"QRP/DL1ABC", "DL"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolve(c.call).prefix, c.prefix) << c.call << " gave " << resolve(c.call).name;
    // After the call a maritime-mobile designator keeps its zone from the home call.
    EXPECT_EQ(resolve("W6PNG/MM").zone, 3);
    // Before the call, MM spells an entity prefix, so the zone comes from that entity rather than
    // from the home call.
    EXPECT_EQ(resolve("MM/W6PNG").zone, 14);
}

TEST_F(RealDataTest, KG4WithExactlyTwoLettersIsGuantanamoEveryOtherKG4CallTheUsa)
{
    // Exactly two letters after KG4 gives KG4, and suffixes such as /P or /M do not change that.
    for (const char *call : {"KG4AB", "KG4ZZ", "KG4AB/P", "KG4XY/M"})
        EXPECT_EQ(resolve(call).prefix, "KG4") << call;
    // A longer or shorter suffix, a digit in it, or KG44 all resolve to K; KG4W/6 takes its zone
    // from the call area.
    for (const char *call : {"KG4NXT", "KG4W", "KG4ABC", "KG4A1", "KG4NXT/P", "KG4W/4", "KG44"})
        EXPECT_EQ(resolve(call).prefix, "K") << call << " gave " << resolve(call).name;
    EXPECT_EQ(resolve("KG4NXT").zone, 5);
    EXPECT_EQ(resolve("KG4W/6").zone, 3);
    // Exception calls of the country file still win, in both directions.
    EXPECT_EQ(resolve("KG44WW").prefix, "KG4");
    EXPECT_EQ(resolve("W1AW/KG4").prefix, "KG4");
    // The resolver for many records follows the same rules.
    CountryResolver resolver(*data);
    std::unique_ptr<CallResolver> many = resolver.ForManyRecords();
    // Each call is resolved by the single resolver at build time and by the many-records resolver
    // afterwards, and Country and Zone must match.
    for (const char *call : {"KG4AB", "KG4NXT", "MM/W6PNG", "M/N6JFD", "W6PNG/MM"}) {
        TQsoRec one = test::QsoBuilder(call).day(45000).resolvedBy(resolver).build();
        TQsoRec other = test::QsoBuilder(call).day(45000).build();
        many->ResolveCountry(other);
        EXPECT_EQ(one.Country, other.Country) << call;
        EXPECT_EQ(one.Zone, other.Zone) << call;
    }
}

/// cty.dat's own answer: an exact call first, else the longest prefix of the call.
struct Reference {
    // calls holds exact calls and prefixes holds prefix text, each mapped to its entity and zone;
    // starParents maps a star entity's prefix to its parent's prefix.
    std::map<std::string, std::pair<const CtyEntity *, int>> calls, prefixes;
    std::map<std::string, std::string> starParents;
    std::size_t longestPrefix = 0; ///< length of the prefix that gave the last answer

    const CtyEntity *answer(const std::string &call, int &zone)
    {
        // longestPrefix stays 0 for an exact call or for no answer.
        longestPrefix = 0;
        if (auto exact = calls.find(call); exact != calls.end()) {
            zone = exact->second.second;
            return exact->second.first;
        }
        // The call is shortened one character at a time, so the longest listed prefix wins; for
        // example "DL1ABC" tries DL1ABC, DL1AB, DL1A, DL1, DL and then D.
        for (std::size_t length = call.size(); length > 0; --length)
            if (auto p = prefixes.find(call.substr(0, length)); p != prefixes.end()) {
                longestPrefix = length;
                zone = p->second.second;
                return p->second.first;
            }
        return nullptr;
    }
    std::string countryPrefix(const CtyEntity *entity) const
    {
        if (!entity)
            return {};
        auto parent = starParents.find(entity->primaryPrefix);
        // An entity listed only for WAE is reported under its parent's prefix when the star table
        // names one; otherwise its own primary prefix is used.
        return entity->waeOnly && parent != starParents.end() ? parent->second : entity->primaryPrefix;
    }
};

TEST_F(RealDataTest, TheResolverForManyRecordsAnswersAsTheResolverForEveryExceptionCall)
{
    CountryResolver resolver(*data);
    std::unique_ptr<CallResolver> many = resolver.ForManyRecords();
    ASSERT_NE(many, nullptr);
    std::int32_t differ = 0;
    auto compare = [&](std::string_view call) {
        TQsoRec expected = test::QsoBuilder(std::string(call)).day(45000).build();
        TQsoRec fast = expected;
        resolver.ResolveCountry(expected);
        many->ResolveCountry(fast);
        // Mismatches are counted rather than asserted per call, and country, zone and state must
        // all agree.
        if (fast.Country != expected.Country || fast.Zone != expected.Zone || fast.State != expected.State)
            ++differ;
    };
    for (const std::uint8_t *record : data->Exceptions) {
        std::string call(KeyText(record, ExceptionField::CallCapacity));
        compare(call);
        // Each exception call is tried as it is, with /P, and without its last character.
        compare(call + "/P");
        compare(call.substr(0, call.size() - 1)); // a near miss takes the mapping path
    }
    // More than 1000 exception calls must have been compared for the zero count below to carry
    // weight.
    ASSERT_GT(data->Exceptions.Count(), 1000);
    EXPECT_EQ(differ, 0);
}

TEST_F(RealDataTest, SampleOfCtyDatResolvesAsCtyDatSays)
{
    Reference reference;
    for (const StarEntity &star : LoadDefaultTables(std::string(VELLUM_SOURCE_DIR) + "/data").starEntities)
        reference.starParents[star.starPrefix] = star.parentPrefix;
    std::vector<std::string> callSample, prefixSample;
    int counter = 0;
    for (const CtyEntity &entity : *entities)
        for (const CtyPrefix &p : entity.prefixes) {
            // A prefix's own zone is used when it gives one (cqZone ≥ 0); otherwise the entity's
            // zone applies.
            int zone = p.cqZone >= 0 ? p.cqZone : entity.cqZone;
            (p.exactCall ? reference.calls : reference.prefixes).try_emplace(p.text, &entity, zone);
            // Every 23rd prefix entry of the file goes into the call sample or the prefix sample.
            if (++counter % 23 == 0)
                (p.exactCall ? callSample : prefixSample).push_back(p.text);
        }
    ASSERT_GT(callSample.size(), 300u);
    ASSERT_GT(prefixSample.size(), 200u);
    std::vector<std::string> calls;
    for (const std::string &call : callSample)
        if (call.size() <= 12)
            calls.push_back(call);
    for (const std::string &prefix : prefixSample) {
        // A digit is added to a prefix that does not end in one, so "DL" gives DL2XYZ and DL9A
        // while "KH6" gives KH6XYZ and KH6A.
        bool endsInDigit = prefix.back() >= '0' && prefix.back() <= '9';
        calls.push_back(prefix + (endsInDigit ? "XYZ" : "2XYZ"));
        calls.push_back(prefix + (endsInDigit ? "A" : "9A"));
    }
    int checked = 0;
    for (const std::string &call : calls) {
        int zone = 0;
        const CtyEntity *expected = reference.answer(call, zone);
        // The comparison needs a reference answer for every call; calls whose longest match is
        // over four characters, or calls over 12 characters, are skipped.
        if (reference.longestPrefix > 4 || call.size() > 12)
            continue; // beyond what the 4-character mapping prefix holds (docs/country-data.md)
        if (reference.longestPrefix == 3 && call.starts_with("KG4"))
            continue; // the award desks' KG4 rule, tested above, overrides cty.dat's prefix
        Answer answer = resolve(call);
        EXPECT_EQ(answer.prefix, reference.countryPrefix(expected)) << call;
        // In the USA a call-area zone comes from the mapping; cty.dat's answer is the same.
        EXPECT_EQ(answer.zone, expected ? zone : 0) << call;
        ++checked;
    }
    // At least 700 calls must actually have been compared, so the skips cannot empty the test.
    EXPECT_GT(checked, 700);
}

} // namespace
} // namespace vellum
