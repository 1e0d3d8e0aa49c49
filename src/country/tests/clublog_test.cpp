// Club Log's country data: reading cty.xml (plain, gzip, damaged), mapping its
// entities onto the country file, and resolution on the QSO's date.

#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"

#include "country/clublog.h"
#include "country/clublogfile.h"
#include "country/clublogresolution.h"
#include "country/countryfile.h"
#include "country/resolver.h"

#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/qsodata.h"
#include "logstore/qsorec.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace vellum {
namespace {

const std::string SampleDir = VELLUM_CLUBLOG_SAMPLE;

// Joins the sample directory and the file name with a "/"; the directory comes from the
// build-defined VELLUM_CLUBLOG_SAMPLE.
std::vector<std::uint8_t> sampleBytes(const std::string &name) { return ReadWholeFile(SampleDir + "/" + name); }

// small.xml as a string, so tests can cut it at any length or take a prefix of it.
std::string sampleText()
{
    std::vector<std::uint8_t> bytes = sampleBytes("small.xml");
    return std::string(bytes.begin(), bytes.end());
}

ClubLogData readText(std::string_view text)
{
    // The span views the string's own bytes, so text must stay alive until ReadClubLog returns.
    return ReadClubLog(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

// The result of DayNumber is dereferenced without a check, so only real calendar dates may be
// passed here.
std::uint16_t day(int year, int month, int dayOfMonth) { return *DayNumber(year, month, dayOfMonth); }

// Returns the ClubLogError message, or a marker text when the read succeeds; the marker contains
// none of the searched phrases, so the EXPECT_NE fails. Any other exception type escapes and fails
// the test.
std::string errorOf(std::string_view text)
{
    try {
        readText(text);
    } catch (const ClubLogError &e) {
        return e.what();
    }
    return "(read without an error)";
}

TEST(ClubLogReaderTest, ReadsEveryKindOfRecordWithItsDays)
{
    ClubLogData data = ReadClubLog(sampleBytes("small.xml"));
    EXPECT_EQ(data.fileDate, "2015-03-01T00:00:00+00:00");
    ASSERT_EQ(data.entities.size(), 7u);
    // The indices follow the order of the entities in small.xml.
    EXPECT_FALSE(data.entities[5].deleted); // FALSE
    EXPECT_EQ(data.entities[6].name, "ATLANTIS & FRIENDS");
    EXPECT_TRUE(data.entities[6].deleted);
    EXPECT_EQ(data.entities[6].period.lastDay, day(1990, 12, 31));
    // Entity 0 carries no period, so it is undated.
    EXPECT_FALSE(data.entities[0].period.Dated());
    ASSERT_EQ(data.exceptions.size(), 5u);
    const ClubLogCallRecord &k1n = data.exceptions[0];
    EXPECT_EQ(k1n.call, "K1N");
    EXPECT_EQ(k1n.adif, 182);
    EXPECT_EQ(k1n.cqZone, 8);
    EXPECT_EQ(k1n.period.firstDay, day(2015, 1, 15));
    EXPECT_EQ(k1n.period.lastDay, day(2015, 2, 28));
    ASSERT_EQ(data.prefixes.size(), 3u);
    EXPECT_TRUE(data.prefixes[2].period.Dated());
    ASSERT_EQ(data.invalidOperations.size(), 1u);
    EXPECT_EQ(data.invalidOperations[0].call, "TX5XX");
    ASSERT_EQ(data.zoneExceptions.size(), 1u);
    EXPECT_EQ(data.zoneExceptions[0].zone, 3);
}

TEST(ClubLogReaderTest, GzipGivesTheSameData)
{
    ClubLogData plain = ReadClubLog(sampleBytes("small.xml"));
    ClubLogData packed = ReadClubLog(sampleBytes("small.xml.gz"));
    EXPECT_EQ(packed.exceptions.size(), plain.exceptions.size());
    EXPECT_EQ(packed.exceptions[1].call, "2O12L");
    EXPECT_EQ(packed.entities.size(), plain.entities.size());
    // A truncated gzip stream must throw ClubLogError.
    EXPECT_THROW(ReadClubLog(sampleBytes("cut-short.gz")), ClubLogError);
}

TEST(ClubLogReaderTest, DamageIsAClearErrorNamingTheLine)
{
    // 700 characters end inside the document, before its closing tag.
    EXPECT_NE(errorOf(sampleText().substr(0, 700)).find("cut short"), std::string::npos);
    EXPECT_NE(errorOf("<html><body/></html>").find("<clublog> was expected"), std::string::npos);
    EXPECT_NE(errorOf("").find("no <clublog>"), std::string::npos);
    std::string badDate = "<clublog>\n<exceptions>\n<exception><call>K1N</call><start>2015-02-30</start>"
                          "</exception></exceptions></clublog>";
    // Lines count from 1 at the start of the text; the <exception> with the impossible date sits
    // on the third line.
    EXPECT_NE(errorOf(badDate).find("line 3: no such day"), std::string::npos);
    EXPECT_NE(errorOf("<clublog><prefixes><prefix><adif>1</adif></prefix></prefixes></clublog>").find("without <call>"),
              std::string::npos);
    EXPECT_NE(errorOf("<clublog><entities><entity><adif>12x</adif></entity></entities></clublog>").find("<adif>"),
              std::string::npos);
    EXPECT_NE(errorOf("<clublog><a></b></clublog>").find("does not close"), std::string::npos);
    EXPECT_NE(errorOf("<clublog>&bogus;</clublog>").find("character reference"), std::string::npos);
    // Forty "<" signs in a row, so a tag opens with no name.
    EXPECT_NE(errorOf(std::string(40, '<') + "clublog>").find("name is missing"), std::string::npos);
}

// Every cut of the file reads or fails with ClubLogError: nothing else escapes.
TEST(ClubLogReaderTest, EveryCutOfTheFileIsReadOrRefused)
{
    std::string text = sampleText();
    // Counts the cut lengths that threw ClubLogError; an exception of any other type leaves the
    // loop and fails the test.
    std::size_t refused = 0;
    for (std::size_t length = 0; length < text.size(); ++length) {
        try {
            readText(std::string_view(text).substr(0, length));
        } catch (const ClubLogError &) {
            ++refused;
        }
    }
    // Worked example: if "</clublog>" starts at offset n, every length from 0 to n + 9 lacks at
    // least the tag's last character and must throw, giving n + 10 refusals; each longer cut holds
    // the whole closing tag and must read.
    EXPECT_EQ(refused, text.rfind("</clublog>") + 10); // only a cut after </clublog> reads
}

TEST(ClubLogReaderTest, DaysOfIsoDates)
{
    EXPECT_EQ(ClubLogDay("2015-02-10T12:00:00+00:00", 0), day(2015, 2, 10));
    EXPECT_EQ(ClubLogDay(" 2015-02-10 ", 0), day(2015, 2, 10));
    // An empty text returns the fallback day unchanged.
    EXPECT_EQ(ClubLogDay("", 77), 77);
    // Dates before the day range clamp to 0, and dates after it clamp to 0xFFFF.
    EXPECT_EQ(ClubLogDay("1850-01-01T00:00:00", 5), 0);
    EXPECT_EQ(ClubLogDay("2099-01-01T00:00:00", 5), 0xFFFF);
    EXPECT_THROW(ClubLogDay("10/02/2015", 0), ClubLogError);
    EXPECT_THROW(ClubLogDay("2015-13-01", 0), ClubLogError);
}

/// The default country file built from cty.dat, with the sample's dated records.
class ClubLogResolutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opens the build's default country file.
        TBufferedFileStream stream(VELLUM_DEFAULT_COUNTRY_FILE, FileMode::Read);
        ReadCountryData(stream, countries);
        // The dated records are mapped onto these countries, so countries must outlive dated.
        dated = std::make_unique<ClubLogResolution>(ReadClubLog(sampleBytes("small.xml")), countries);
    }
    std::int16_t country(std::string_view prefix) const
    {
        // The index is narrowed to int16; an unknown prefix gives a negative index.
        return static_cast<std::int16_t>(countries.CountryIndexOfPrefix(prefix));
    }
    TQsoRec resolve(std::string_view call, std::uint16_t date, bool withFile) const
    {
        // Each call sets the dated records again, so nothing from an earlier call carries over.
        resolver.UseDatedRecords(withFile ? dated.get() : nullptr);
        TQsoRec rec = resolver.ResolveCall(call, date);
        // The resolver for many records (a log being read) must answer the same.
        TQsoRec many = rec;
        // The copy keeps the same call and date; ResolveCountry overwrites Country and Zone. This
        // compares the hash-set path, wrapped by the dated resolver when there is one, against
        // ResolveCall.
        resolver.ForManyRecords()->ResolveCountry(many);
        EXPECT_EQ(many.Country, rec.Country) << call;
        EXPECT_EQ(many.Zone, rec.Zone) << call;
        return rec;
    }

    TCountryData countries;
    std::unique_ptr<ClubLogResolution> dated;
    // Mutable so the const resolve helper can switch dated records. It is declared after
    // countries, so it is built after them.
    mutable CountryResolver resolver{countries};
};

TEST_F(ClubLogResolutionTest, EntitiesMapByPrefixElseByName)
{
    EXPECT_EQ(dated->CountryOfAdif(182), country("KP1"));
    EXPECT_EQ(dated->CountryOfAdif(291), country("K"));
    EXPECT_EQ(dated->CountryOfAdif(294), country("GW"));  // prefix GWX is none: by the name WALES
    EXPECT_EQ(dated->CountryOfAdif(997), country("KP1")); // neither: KP1Z resolves to Navassa Island
    // ADIF 0 gives country 0, and the unknown 998 gives -1 and shows up as the only unmapped
    // entity.
    EXPECT_EQ(dated->CountryOfAdif(0), 0);
    EXPECT_EQ(dated->CountryOfAdif(998), -1);
    ASSERT_EQ(dated->UnmappedEntities().size(), 1u);
    EXPECT_EQ(dated->UnmappedEntities()[0].adif, 998);
}

TEST_F(ClubLogResolutionTest, AnExceptionWinsOnlyInItsPeriod)
{
    std::uint16_t qsoDay = day(2015, 2, 10);
    // Without the dated records, K1N falls to the country file's K mapping.
    EXPECT_EQ(resolve("K1N", qsoDay, false).Country, country("K"));
    TQsoRec k1n = resolve("K1N", qsoDay, true);
    EXPECT_EQ(k1n.Country, country("KP1"));
    EXPECT_EQ(k1n.Zone, 8);
    // The exception's first and last days are both inside its period.
    EXPECT_EQ(resolve("K1N", day(2015, 1, 15), true).Country, country("KP1"));
    EXPECT_EQ(resolve("K1N", day(2015, 2, 28), true).Country, country("KP1"));
    EXPECT_EQ(resolve("K1N", day(2015, 3, 1), true).Country, country("K"));
    EXPECT_EQ(resolve("K1N", day(2015, 1, 14), true).Country, country("K"));
    // An exception that ended before the QSO's date does not apply.
    EXPECT_EQ(resolve("K1X", qsoDay, true).Country, country("K"));
    EXPECT_EQ(resolve("K1X", day(2014, 6, 1), true).Country, country("KP1"));
    EXPECT_EQ(resolve("GR2HQ", day(2011, 5, 1), true).Country, country("GM"));
    EXPECT_EQ(resolve("GR2HQ", day(2012, 5, 1), true).Country, country("G"));
    EXPECT_EQ(resolve("2O12L", day(2012, 7, 27), true).Country, country("G"));
    // An entity the country file lacks leaves the country file's answer.
    EXPECT_EQ(resolve("N0ATL", qsoDay, true).Country, country("K"));
}

TEST_F(ClubLogResolutionTest, DatedPrefixesWinUndatedOnesLeaveTheCountryFile)
{
    EXPECT_EQ(resolve("2O1ABC", day(2012, 3, 3), true).Country, country("G"));
    EXPECT_EQ(resolve("2O1ABC/P", day(2012, 3, 3), true).Country, country("G"));
    // After the dated prefix ends, this call gets country 0.
    EXPECT_EQ(resolve("2O1ABC", day(2013, 3, 3), true).Country, 0);
    // KP1 and K are undated: the country file's answers stay (its K is the USA, KP1 Navassa).
    EXPECT_EQ(resolve("KP1/W1AW", day(2013, 3, 3), true).Country, country("KP1"));
    EXPECT_EQ(resolve("W1AW", day(2013, 3, 3), true).Country, country("K"));
}

TEST_F(ClubLogResolutionTest, AnInvalidOperationCountsForNoCountry)
{
    TQsoRec invalid = resolve("TX5XX", day(2016, 3, 1), true);
    EXPECT_EQ(invalid.Country, 0);
    EXPECT_EQ(invalid.Zone, 14); // the zone still counts
    EXPECT_TRUE(dated->IsInvalidOperation("TX5XX", day(2016, 3, 1)));
    EXPECT_FALSE(dated->IsInvalidOperation("TX5XX", day(2016, 7, 1)));
    // Outside the invalid operation's period, the country file's answer comes back.
    EXPECT_EQ(resolve("TX5XX", day(2016, 7, 1), true).Country, country("F"));
    EXPECT_EQ(resolve("TX5XX", day(2016, 3, 1), false).Country, country("F"));
}

TEST_F(ClubLogResolutionTest, AZoneExceptionSetsTheZoneInItsPeriod)
{
    EXPECT_EQ(resolve("K6ZZ", day(2013, 5, 5), true).Zone, 3);
    // Outside its period the zone exception changes nothing: the zone equals the one without the
    // file.
    EXPECT_EQ(resolve("K6ZZ", day(2014, 5, 5), true).Zone, resolve("K6ZZ", day(2014, 5, 5), false).Zone);
}

// After a newer file the log is resolved again in one change that lists what moved.
TEST_F(ClubLogResolutionTest, ReResolvingTheLogListsTheQsosThatMoved)
{
    // The log is built and stored without dated records, so every QSO holds the country file's
    // answer before re-resolution.
    resolver.UseDatedRecords(nullptr);
    LogServices services;
    services.resolver = &resolver;
    test::TempDir temp("clublog-log");
    TQsoData log(services);
    log.NewLog(temp.file("L.VLL"));
    struct Qso {
        const char *call;
        std::uint16_t date;
    };
    for (Qso qso : {Qso{"K1N", day(2015, 2, 10)}, Qso{"K1N", day(2015, 3, 10)}, Qso{"W1AW", day(2015, 2, 10)},
                    Qso{"GR2HQ", day(2011, 4, 4)}, Qso{"TX5XX", day(2016, 2, 2)}, Qso{"K1N", day(2015, 2, 12)}})
        test::QsoBuilder(qso.call).day(qso.date).resolvedBy(resolver).addTo(log);
    // After writing, the log is unmodified, so IsModified below can only come from ReResolveLog.
    log.WriteLog(true);
    ASSERT_FALSE(log.IsModified());

    resolver.UseDatedRecords(dated.get());
    ReResolution result = ReResolveLog(log, resolver);
    // Four of the six QSOs move: both K1N QSOs inside the exception's period go to KP1, GR2HQ in
    // 2011 goes to GM, and TX5XX in its invalid period loses its country. K1N on 2015-03-10 and
    // W1AW stay.
    EXPECT_EQ(result.changed, 4);
    EXPECT_TRUE(log.IsModified());
    ASSERT_EQ(result.moves.size(), 4u);
    // The moves are grouped by call, so the test does not rest on the order in which ReResolveLog
    // lists different calls.
    std::map<std::string, std::vector<std::pair<std::int16_t, std::int16_t>>> moved;
    for (const ResolutionMove &move : result.moves)
        moved[move.call].push_back({move.from, move.to});
    using Moves = std::vector<std::pair<std::int16_t, std::int16_t>>;
    EXPECT_EQ(moved["K1N"], (Moves{{country("K"), country("KP1")}, {country("K"), country("KP1")}}));
    EXPECT_EQ(moved["GR2HQ"], (Moves{{country("G"), country("GM")}}));
    EXPECT_EQ(moved["TX5XX"], (Moves{{country("F"), 0}}));
    for (const TQsoRec *qso : log.ByCall()) {
        if (qso->Call.view() == "K1N") {
            // K1N QSOs on or before the exception's last day resolve to KP1, and later ones to K.
            EXPECT_EQ(qso->Country, qso->Date <= day(2015, 2, 28) ? country("KP1") : country("K"));
        }
    }
    // A second pass with the same records finds nothing to change.
    EXPECT_EQ(ReResolveLog(log, resolver).changed, 0);

    // Without the file again, everything goes back.
    resolver.UseDatedRecords(nullptr);
    // Taking the dated records away moves the same four QSOs back.
    EXPECT_EQ(ReResolveLog(log, resolver).moves.size(), 4u);
}

} // namespace
} // namespace vellum
