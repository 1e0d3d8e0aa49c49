// Merging confirmations into a log: the matching rules (time window, band, mode
// group, portable calls), newly against already confirmed, what the new
// confirmations bring, unmatched records and adding them, nothing of the QSO
// replaced, and the change surviving a crash through the journal.

#include "qslservice/qslmatch.h"
#include "qslservice/qslmerge.h"

#include "country/resolver.h"
#include "logstore/daytime.h"
#include "logstore/journal.h"
#include "logstore/paths.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/tempdir.h"
#include "testsupport/testcountry.h"

#include <gtest/gtest.h>

#include <string>

namespace vellum {
namespace {

constexpr std::uint8_t Band20 = 5, Band40 = 3;
constexpr std::uint8_t ModeCw = 4, ModeSsb = 14, ModeFt8 = 16;

const std::uint16_t Day = *DayNumber(2024, 3, 1);

/// One LoTW (or eQSL) record as ADIF.
std::string record(const std::string &call, const std::string &band, const std::string &mode, std::uint16_t date,
                   const std::string &time, const std::string &extra = "")
{
    auto tag = [](const std::string &name, const std::string &value) {
        return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
    };
    return tag("CALL", call) + tag("BAND", band) + tag("MODE", mode) + tag("QSO_DATE", FormatAdifDate(date)) +
           tag("TIME_ON", time) + tag("QSL_RCVD", "Y") + tag("QSLRDATE", "20240320") + extra + "<eor>\n";
}

std::string lotw(const std::string &records)
{
    return "ARRL Logbook of the World Status Report\n<APP_LoTW_LASTQSL:19>2024-03-20 11:12:13\n<eoh>\n" + records;
}

class QslMerge : public ::testing::Test {
protected:
    QslMergeSummary merge(const std::string &bytes, QslService service = QslService::Lotw, bool addUnmatched = false)
    {
        QslMergeOptions options;
        options.addUnmatched = addUnmatched;
        options.today = *DayNumber(2024, 3, 21);
        options.countries = &countries;
        return MergeQslReport(log, ReadQslReport(bytes, service), service, options);
    }
    static bool lotwConfirmed(const TQsoRec *qso) { return ConfirmedBy(qso->Extra, QslService::Lotw); }

    TCountryData countries;
    std::unique_ptr<CountryResolver> resolver;
    TQsoData log;

    void SetUp() override
    {
        test::BuildTestCountryData(countries);
        resolver = std::make_unique<CountryResolver>(countries);
        log.SetServices(LogServices{nullptr, nullptr, resolver.get(), nullptr, nullptr, nullptr});
    }
};

TEST_F(QslMerge, TheTimeWindowIsThirtyMinutesEitherWayAcrossMidnight)
{
    const TQsoRec *noon = test::QsoBuilder("XX1AA").day(Day).time(12, 0).band(Band20).mode(ModeCw).addTo(log);
    const TQsoRec *late = test::QsoBuilder("XX1BB").day(Day).time(23, 50).band(Band20).mode(ModeCw).addTo(log);
    const TQsoRec *early = test::QsoBuilder("XX1CC").day(Day).time(12, 0).band(Band20).mode(ModeCw).addTo(log);
    const TQsoRec *outside = test::QsoBuilder("XX1DD").day(Day).time(12, 0).band(Band20).mode(ModeCw).addTo(log);

    QslMergeSummary summary = merge(lotw(record("XX1AA", "20m", "CW", Day, "123000") +
                                         record("XX1BB", "20m", "CW", Day + 1, "001500") +
                                         record("XX1CC", "20m", "CW", Day, "113000") +
                                         record("XX1DD", "20m", "CW", Day, "123001")));
    EXPECT_EQ(summary.read, 4);
    EXPECT_EQ(summary.matched, 3);
    EXPECT_TRUE(lotwConfirmed(log.Get(log.PositionOf(noon))));
    EXPECT_TRUE(lotwConfirmed(log.Get(log.PositionOf(late)))) << "25 minutes, the next day";
    EXPECT_TRUE(lotwConfirmed(log.Get(log.PositionOf(early))));
    EXPECT_FALSE(lotwConfirmed(log.Get(log.PositionOf(outside)))) << "30 minutes and a second";
    ASSERT_EQ(summary.unmatched.size(), 1u);
    EXPECT_EQ(summary.unmatched[0].call, "XX1DD");
}

TEST_F(QslMerge, BandAndModeGroupMustAgree)
{
    test::QsoBuilder("XX1FT").day(Day).time(10, 0).band(Band20).mode(ModeFt8).addTo(log);
    test::QsoBuilder("XX1PH").day(Day).time(10, 0).band(Band20).mode(ModeSsb).addTo(log);
    test::QsoBuilder("XX1BD").day(Day).time(10, 0).band(Band20).mode(ModeCw).addTo(log);
    test::QsoBuilder("XX1MG").day(Day).time(10, 0).band(Band20).mode(ModeSsb).addTo(log);

    QslMergeSummary summary =
        merge(lotw(record("XX1FT", "20m", "DATA", Day, "1000", "<APP_LoTW_MODEGROUP:4>DATA") +
                   record("XX1PH", "20m", "PHONE", Day, "1005", "<APP_LoTW_MODEGROUP:5>PHONE") +
                   record("XX1BD", "40m", "CW", Day, "1000") +     // another band
                   record("XX1MG", "20m", "CW", Day, "1000")));    // another mode group
    EXPECT_EQ(summary.matched, 2);
    ASSERT_EQ(summary.unmatched.size(), 2u);
    EXPECT_EQ(summary.unmatched[0].call, "XX1BD");
    EXPECT_EQ(summary.unmatched[1].call, "XX1MG");
    for (const TQsoRec *qso : log)
        EXPECT_EQ(lotwConfirmed(qso), qso->Call.str() == "XX1FT" || qso->Call.str() == "XX1PH") << qso->Call.str();
}

TEST_F(QslMerge, PortableCallsMatchExactlyFirstThenBySuffixWhenUnique)
{
    test::QsoBuilder("XX1PA/P").day(Day).time(9, 0).band(Band20).mode(ModeCw).addTo(log);
    test::QsoBuilder("XX1EX").day(Day).time(9, 0).band(Band20).mode(ModeCw).addTo(log);
    test::QsoBuilder("XX1EX/P").day(Day).time(9, 0).band(Band20).mode(ModeCw).addTo(log);
    test::QsoBuilder("QQ/XX1PF").day(Day).time(9, 0).band(Band20).mode(ModeCw).addTo(log);
    test::QsoBuilder("XX1TW/P").day(Day).time(9, 0).band(Band20).mode(ModeCw).addTo(log);
    test::QsoBuilder("XX1TW/M").day(Day).time(9, 10).band(Band20).mode(ModeCw).addTo(log);

    QslMergeSummary summary = merge(lotw(record("XX1PA", "20m", "CW", Day, "0900") +  // log has /P only
                                         record("XX1EX", "20m", "CW", Day, "0900") +  // both: the exact one
                                         record("XX1PF", "20m", "CW", Day, "0900") +  // a prefix is kept
                                         record("XX1TW", "20m", "CW", Day, "0905")));  // /P and /M: ambiguous
    EXPECT_EQ(summary.matched, 2);
    ASSERT_EQ(summary.unmatched.size(), 2u);
    EXPECT_EQ(summary.unmatched[0].call, "XX1PF");
    EXPECT_EQ(summary.unmatched[1].call, "XX1TW");
    for (const TQsoRec *qso : log)
        EXPECT_EQ(lotwConfirmed(qso), qso->Call.str() == "XX1PA/P" || qso->Call.str() == "XX1EX") << qso->Call.str();
    EXPECT_EQ(StationBaseCall("xx1abc/p/qrp"), "XX1ABC");
    EXPECT_EQ(StationBaseCall("XX1ABC/MM"), "XX1ABC/MM") << "maritime mobile counts for no entity";
}

TEST_F(QslMerge, NewlyAndAlreadyConfirmedAndNothingOfTheQsoReplaced)
{
    std::int16_t xx = test::CountryOf(countries, "XX");
    TQsoRec *fresh = test::QsoBuilder("XX1NW").day(Day).time(8, 0).band(Band20).mode(ModeCw).country(xx, 14).make().release();
    fresh->Grid = "JO31";
    log.AddQso(std::unique_ptr<TQsoRec>(fresh));
    auto old = test::QsoBuilder("XX1OD").day(Day).time(8, 0).band(Band20).mode(ModeCw).country(xx, 14).make();
    SetQslState(old->Extra, QslService::Lotw, true, 'Y');
    SetQslServiceDate(old->Extra, QslService::Lotw, true, *DayNumber(2024, 3, 2));
    log.AddQso(std::move(old));

    QslMergeSummary summary =
        merge(lotw(record("XX1NW", "20m", "CW", Day, "0800",
                          "<DXCC:3>230<CQZ:2>15<ITUZ:2>28<GRIDSQUARE:6>JN58aa<IOTA:6>EU-001") +
                   record("XX1OD", "20m", "CW", Day, "0800")));
    EXPECT_EQ(summary.matched, 2);
    EXPECT_EQ(summary.newlyConfirmed, 1);
    EXPECT_EQ(summary.alreadyConfirmed, 1);
    EXPECT_TRUE(summary.Changed());

    const TQsoRec *merged = *log.begin();
    if (merged->Call.str() != "XX1NW")
        merged = *(log.begin() + 1);
    EXPECT_EQ(merged->Extra.Value(ExtraField::LotwRcvd), "Y");
    EXPECT_EQ(QslServiceDate(merged->Extra, QslService::Lotw, true), *DayNumber(2024, 3, 20));
    EXPECT_EQ(merged->Extra.Value(ExtraField::LotwDxcc), "230");
    EXPECT_EQ(merged->Extra.Value(ExtraField::LotwCqZone), "15");
    EXPECT_EQ(merged->Extra.Value(ExtraField::LotwItuZone), "28");
    EXPECT_EQ(merged->Extra.Value(ExtraField::LotwGrid), "JN58aa");
    EXPECT_EQ(merged->Extra.Value(ExtraField::LotwIota), "EU-001");
    EXPECT_EQ(merged->Grid.str(), "JO31") << "the log's own grid stays";
    EXPECT_EQ(merged->Zone, 14) << "the log's own zone stays";
    EXPECT_EQ(merged->Country, xx);
    EXPECT_FALSE(merged->Extra.Has(ExtraField::Dxcc));

    QslMergeSummary again = merge(lotw(record("XX1NW", "20m", "CW", Day, "0800",
                                              "<DXCC:3>230<CQZ:2>15<ITUZ:2>28<GRIDSQUARE:6>JN58aa<IOTA:6>EU-001")));
    EXPECT_EQ(again.alreadyConfirmed, 1);
    EXPECT_FALSE(again.Changed()) << "merging the same report twice changes nothing";
}

std::string notConfirmedRecord(const std::string &call, std::uint16_t date, const std::string &time)
{
    std::string text = record(call, "20m", "CW", date, time);
    return text.replace(text.find("<QSL_RCVD:1>Y"), 13, "<QSL_RCVD:1>N");
}

TEST_F(QslMerge, OneRecordConfirmsOneQsoAndASecondMergeChangesNothing)
{
    // XX1DU logged twice and uploaded three times, XX1SG logged once and uploaded
    // twice, XX1TW logged twice and confirmed once, XX1NR logged 20 minutes apart
    // with two records near the first.
    for (int copy = 0; copy < 2; ++copy) {
        test::QsoBuilder("XX1DU").day(Day).time(10, 0).band(Band20).mode(ModeCw).addTo(log);
        test::QsoBuilder("XX1TW").day(Day).time(11, 0).band(Band20).mode(ModeCw).addTo(log);
    }
    test::QsoBuilder("XX1SG").day(Day).time(12, 0).band(Band20).mode(ModeCw).addTo(log);
    const TQsoRec *early = test::QsoBuilder("XX1NR").day(Day).time(13, 0).band(Band20).mode(ModeCw).addTo(log);
    const TQsoRec *later = test::QsoBuilder("XX1NR").day(Day).time(13, 20).band(Band20).mode(ModeCw).addTo(log);
    std::string report = lotw(record("XX1DU", "20m", "CW", Day, "1000") + record("XX1SG", "20m", "CW", Day, "1200") +
                              record("XX1DU", "20m", "CW", Day, "1000") + record("XX1TW", "20m", "CW", Day, "1100") +
                              record("XX1SG", "20m", "CW", Day, "1200") + record("XX1DU", "20m", "CW", Day, "1000") +
                              record("XX1NR", "20m", "CW", Day, "1302") + record("XX1NR", "20m", "CW", Day, "1305") +
                              notConfirmedRecord("XX1UN", Day, "1400") + record("XX1NO", "20m", "CW", Day, "1500") +
                              "<CALL:5>XX1BD<eor>\n");

    QslMergeSummary first = merge(report);
    EXPECT_EQ(first.read, 11);
    EXPECT_EQ(first.matched, 8);
    EXPECT_EQ(first.newlyConfirmed, 6) << "2 XX1DU, 1 XX1SG, 1 XX1TW, 2 XX1NR";
    EXPECT_EQ(first.alreadyConfirmed, 0);
    EXPECT_EQ(first.repeated, 2) << "the third XX1DU and the second XX1SG";
    EXPECT_EQ(first.notConfirmed, 1);
    EXPECT_EQ(first.unreadable, 1);
    ASSERT_EQ(first.unmatched.size(), 1u);
    EXPECT_EQ(first.unmatched[0].call, "XX1NO");
    EXPECT_EQ(first.read, first.matched + first.notConfirmed + static_cast<std::int64_t>(first.unmatched.size()) +
                              first.unreadable);
    int twins = 0;
    for (const TQsoRec *qso : log) {
        if (qso->Call.str() == "XX1TW")
            twins += lotwConfirmed(qso) ? 1 : 0;
        else
            EXPECT_TRUE(lotwConfirmed(qso)) << qso->Call.str() << " " << qso->Time;
    }
    EXPECT_EQ(twins, 1) << "one record confirms one of the two QSOs";
    EXPECT_TRUE(lotwConfirmed(log.Get(log.PositionOf(early))));
    EXPECT_TRUE(lotwConfirmed(log.Get(log.PositionOf(later)))) << "the nearest QSO not taken yet";

    std::vector<std::string> before;
    for (const TQsoRec *qso : log)
        before.push_back(std::string(qso->Extra.Value(ExtraField::LotwRcvd)) +
                         std::to_string(QslServiceDate(qso->Extra, QslService::Lotw, true)));
    QslMergeSummary second = merge(report);
    EXPECT_FALSE(second.Changed());
    EXPECT_EQ(second.newlyConfirmed, 0);
    EXPECT_EQ(second.alreadyConfirmed, 6);
    EXPECT_EQ(second.repeated, 2);
    EXPECT_EQ(second.matched, first.matched);
    std::vector<std::string> after;
    for (const TQsoRec *qso : log)
        after.push_back(std::string(qso->Extra.Value(ExtraField::LotwRcvd)) +
                        std::to_string(QslServiceDate(qso->Extra, QslService::Lotw, true)));
    EXPECT_EQ(after, before) << "the same QSOs, the second XX1TW still unconfirmed";

    QslMergeSummary eqsl =
        merge("<eoh>" + record("XX1DU", "20m", "CW", Day, "1000") + record("XX1DU", "20m", "CW", Day, "1000") +
                  record("XX1DU", "20m", "CW", Day, "1000"),
              QslService::Eqsl);
    EXPECT_EQ(eqsl.newlyConfirmed, 2) << "eQSL merges take one QSO per record too";
    EXPECT_EQ(eqsl.repeated, 1);
    EXPECT_EQ(merge("<eoh>" + record("XX1DU", "20m", "CW", Day, "1000"), QslService::Eqsl).alreadyConfirmed, 1);
}

TEST_F(QslMerge, TheSummarySaysWhatTheNewConfirmationsBring)
{
    std::int16_t xx = test::CountryOf(countries, "XX");
    std::int16_t qq = test::CountryOf(countries, "QQ");
    ASSERT_NE(xx, qq);
    auto confirmedBefore = test::QsoBuilder("XX1OL").day(Day).time(7, 0).band(Band20).mode(ModeCw).country(xx, 14).make();
    SetQslState(confirmedBefore->Extra, QslService::Lotw, true, 'Y');
    log.AddQso(std::move(confirmedBefore));
    test::QsoBuilder("XX1NB").day(Day).time(7, 0).band(Band40).mode(ModeCw).country(xx, 14).addTo(log);
    test::QsoBuilder("QQ1NE").day(Day).time(7, 0).band(Band20).mode(ModeSsb).country(qq, 5).addTo(log);

    QslMergeSummary summary = merge(lotw(record("XX1NB", "40m", "CW", Day, "0700") +
                                         record("QQ1NE", "20m", "SSB", Day, "0700", "<DXCC:3>291<STATE:2>NH")));
    EXPECT_EQ(summary.newCredits.entities, (std::set<std::int16_t>{qq})) << "XX was confirmed before";
    EXPECT_EQ(summary.newCredits.zones, (std::set<int>{5}));
    EXPECT_EQ(summary.newCredits.states, (std::set<std::string>{"NH"}));
    EXPECT_EQ(summary.newCredits.entityBands,
              (std::set<std::pair<std::int16_t, int>>{{xx, Band40}, {qq, Band20}}));
    EXPECT_EQ(summary.newCredits.entityModes,
              (std::set<std::pair<std::int16_t, ModeGroup>>{{qq, ModeGroup::Phone}})) << "XX on CW was confirmed";
}

TEST_F(QslMerge, UnmatchedConfirmationsCanBeAddedAsNewQsos)
{
    std::string report = lotw(record("XX1UN", "20m", "FT8", Day, "101500", "<GRIDSQUARE:4>JN58<CQZ:2>14") +
                              record("XX1UQ", "40m", "PSK", Day, "1100", "<SUBMODE:5>PSK63") +
                              record("XX1UR", "40m", "JT4", Day, "1200"));
    QslMergeSummary listed = merge(report);
    EXPECT_EQ(listed.unmatched.size(), 3u);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_FALSE(listed.Changed());

    QslMergeSummary added = merge(report, QslService::Lotw, true);
    EXPECT_EQ(added.added, 3);
    EXPECT_TRUE(added.unmatched.empty());
    ASSERT_EQ(log.Count(), 3);
    const TQsoRec *ft8 = log.Get(0);
    EXPECT_EQ(ft8->Call.str(), "XX1UN");
    EXPECT_EQ(ft8->Band, Band20);
    EXPECT_EQ(ft8->Mode, ModeFt8);
    EXPECT_EQ(ft8->Time, 10 * 3600 + 15 * 60);
    EXPECT_EQ(ft8->Grid.str(), "JN58");
    EXPECT_EQ(ft8->Country, test::CountryOf(countries, "XX")) << "resolved through the country data";
    EXPECT_TRUE(lotwConfirmed(ft8));
    EXPECT_EQ(ft8->Extra.Value(ExtraField::LotwCqZone), "14");
    EXPECT_FALSE(ft8->Extra.Has(ExtraField::Mode)) << "FT8 is the program's own mode name";
    const TQsoRec *psk = log.Get(1);
    EXPECT_EQ(psk->Mode, 10) << "PSK63 is logged as PSK";
    EXPECT_EQ(psk->Extra.Value(ExtraField::Submode), "PSK63");
    const TQsoRec *jt4 = log.Get(2);
    EXPECT_EQ(ModeGroupOfMode(jt4->Mode), ModeGroup::Data) << "a mode the program lacks goes by its group";
    EXPECT_EQ(jt4->Extra.Value(ExtraField::Mode), "JT4") << "with the exact ADIF mode kept";
    EXPECT_EQ(added.newCredits.entities.size(), 1u);

    EXPECT_EQ(merge(report).matched, 3) << "the added QSOs match the same report";
}

TEST_F(QslMerge, EqslComparesTheModeAndTheCallExactly)
{
    test::QsoBuilder("XX1SB").day(Day).time(18, 0).band(Band20).mode(ModeSsb).addTo(log);
    test::QsoBuilder("XX1FM").day(Day).time(18, 0).band(Band20).mode(ModeSsb).addTo(log);
    test::QsoBuilder("XX1PT/P").day(Day).time(18, 0).band(Band20).mode(ModeCw).addTo(log);
    const std::string inbox = "eQSL.cc inbox<EOH>\n"
                              "<CALL:5>XX1SB<QSO_DATE:8>20240301<TIME_ON:4>1820<BAND:3>20M<MODE:3>SSB<SUBMODE:3>USB"
                              "<EQSL_QSLRDATE:8>20240305<EOR>\n"
                              "<CALL:5>XX1FM<QSO_DATE:8>20240301<TIME_ON:4>1800<BAND:3>20M<MODE:2>FM<EOR>\n"
                              "<CALL:5>XX1PT<QSO_DATE:8>20240301<TIME_ON:4>1800<BAND:3>20M<MODE:2>CW<EOR>\n";
    QslMergeSummary summary = merge(inbox, QslService::Eqsl);
    EXPECT_EQ(summary.matched, 1);
    ASSERT_EQ(summary.unmatched.size(), 2u) << "FM is not SSB; XX1PT is not XX1PT/P for eQSL";
    for (const TQsoRec *qso : log) {
        bool confirmed = qso->Call.str() == "XX1SB";
        EXPECT_EQ(ConfirmedBy(qso->Extra, QslService::Eqsl), confirmed) << qso->Call.str();
        EXPECT_FALSE(lotwConfirmed(qso));
        if (confirmed) {
            EXPECT_EQ(qso->Extra.Value(ExtraField::EqslRcvd), "Y");
            EXPECT_EQ(QslServiceDate(qso->Extra, QslService::Eqsl, true), *DayNumber(2024, 3, 5));
            EXPECT_FALSE(qso->Extra.Has(ExtraField::LotwDxcc));
        }
    }
}

class LotwEntityCheck : public QslMerge {
protected:
    void SetUp() override
    {
        QslMerge::SetUp();
        for (const char *call : {"W1AW", "K1ABC", "ZZ9ZZ", "QQ2AB", "W2XYZ"})
            test::QsoBuilder(call).day(Day).time(12, 0).band(Band20).mode(ModeCw).resolvedBy(*resolver).addTo(log);
    }
    QslMergeSummary mergeWithCredits(bool learn, bool takeLotwEntity)
    {
        auto credit = [](const std::string &dxcc, const std::string &cqz = "") {
            std::string tags = "<DXCC:" + std::to_string(dxcc.size()) + ">" + dxcc;
            return cqz.empty() ? tags : tags + "<CQZ:" + std::to_string(cqz.size()) + ">" + cqz;
        };
        QslMergeOptions options;
        options.today = *DayNumber(2024, 3, 21);
        options.countries = &countries;
        options.learnedCalls = learn ? &countries : nullptr;
        options.takeLotwEntity = takeLotwEntity;
        std::string report = lotw(record("W1AW", "20m", "CW", Day, "120000", credit("110", "31")) +
                                  record("K1ABC", "20m", "CW", Day, "120000", credit("291")) +
                                  record("ZZ9ZZ", "20m", "CW", Day, "120000", credit("6")) +
                                  record("QQ2AB", "20m", "CW", Day, "120000", credit("291")) +
                                  record("W2XYZ", "20m", "CW", Day, "120000", credit("28")));
        return MergeQslReport(log, ReadQslReport(report, QslService::Lotw), QslService::Lotw, options);
    }
    std::string prefixOf(const std::string &call) const
    {
        for (std::int32_t i = 0; i < log.Count(); ++i)
            if (log.Get(i)->Call.view() == call)
                return std::string(countries.CountryPrefix(log.Get(i)->Country));
        return "<no QSO>";
    }
    std::int16_t country(const std::string &prefix) const { return test::CountryOf(countries, prefix); }
    static EntityDisagreement of(const QslMergeSummary &summary, const std::string &call)
    {
        for (const EntityDisagreement &d : summary.entityDisagreements)
            if (d.call == call)
                return d;
        ADD_FAILURE() << call << " is not listed";
        return {};
    }
};

TEST_F(LotwEntityCheck, DisagreementsAreListedWithPrefixAndNumber)
{
    QslMergeSummary summary = mergeWithCredits(false, false);
    ASSERT_EQ(summary.entityDisagreements.size(), 3u);
    const EntityDisagreement hawaii = of(summary, "W1AW");
    EXPECT_EQ(hawaii.call, "W1AW");
    EXPECT_EQ(hawaii.date, Day);
    EXPECT_EQ(hawaii.logCountry, country("K"));
    EXPECT_EQ(hawaii.logNumber, 291);
    EXPECT_EQ(hawaii.lotwCountry, country("KH6"));
    EXPECT_EQ(hawaii.lotwNumber, 110);
    // A call without a country, and an entity the country data does not have (deleted).
    EXPECT_EQ(of(summary, "ZZ9ZZ").logCountry, 0);
    EXPECT_EQ(of(summary, "ZZ9ZZ").logNumber, 0);
    EXPECT_EQ(of(summary, "ZZ9ZZ").lotwCountry, country("KL"));
    EXPECT_EQ(of(summary, "W2XYZ").lotwCountry, 0);
    EXPECT_EQ(of(summary, "W2XYZ").lotwNumber, 28);
    // Without country data to learn into nothing is taken.
    EXPECT_EQ(summary.entitiesTaken, 0);
    EXPECT_EQ(prefixOf("W1AW"), "K");
    EXPECT_EQ(prefixOf("ZZ9ZZ"), "");
    EXPECT_FALSE(countries.CountryModified);
}

TEST_F(LotwEntityCheck, ACallWithoutACountryTakesLotwsAlwaysOthersOnlyWhenAsked)
{
    QslMergeSummary summary = mergeWithCredits(true, false);
    EXPECT_EQ(summary.entitiesTaken, 1);
    EXPECT_TRUE(of(summary, "ZZ9ZZ").taken);
    EXPECT_FALSE(of(summary, "W1AW").taken);
    EXPECT_EQ(prefixOf("ZZ9ZZ"), "KL");
    EXPECT_EQ(prefixOf("W1AW"), "K");
    EXPECT_EQ(resolver->CountryOfCall("ZZ9ZZ", Day), country("KL")) << "learned as an exception call";
    EXPECT_EQ(resolver->CountryOfCall("ZZ9ZZ", Day - 1), 0) << "from the QSO's date on";
    EXPECT_TRUE(countries.CountryModified);

    // Taking LoTW's: the QSO's country and zone (LoTW's CQ zone) change, the call is learned.
    summary = mergeWithCredits(true, true);
    EXPECT_EQ(summary.entitiesTaken, 1) << "W1AW; the deleted entity cannot be taken";
    EXPECT_TRUE(summary.Changed());
    EXPECT_EQ(prefixOf("W1AW"), "KH6");
    EXPECT_EQ(prefixOf("W2XYZ"), "K");
    for (std::int32_t i = 0; i < log.Count(); ++i)
        if (log.Get(i)->Call.view() == "W1AW") {
            EXPECT_EQ(log.Get(i)->Zone, 31);
        }
    EXPECT_EQ(resolver->CountryOfCall("W1AW", Day), country("KH6"));
    EXPECT_EQ(resolver->ZoneOfCall("W1AW", Day), 31);
    EXPECT_EQ(resolver->CountryOfCall("W1AW", Day - 1), country("K"));
    // A third merge finds only what cannot be taken.
    summary = mergeWithCredits(true, true);
    ASSERT_EQ(summary.entityDisagreements.size(), 1u);
    EXPECT_EQ(summary.entityDisagreements[0].call, "W2XYZ");
    EXPECT_EQ(summary.entitiesTaken, 0);
}

TEST(QslMergeJournal, TheMergeSurvivesACrashThroughTheJournal)
{
    test::TempDir dir("qsl-journal");
    SetProgramDir(dir.path());
    CreateProgramDirs();
    std::string logFile = dir.file("SAVE/TEST.LOG");
    {
        TQsoData log;
        log.NewLog(logFile);
        test::QsoBuilder("XX1JR").day(Day).time(6, 0).band(Band20).mode(ModeCw).addTo(log);
        test::QsoBuilder("XX1JS").day(Day).time(6, 0).band(Band20).mode(ModeCw).addTo(log);
        log.WriteLog(true, EmptyLog::Write);
    }
    {
        TQsoData log;
        ASSERT_TRUE(log.ReadLog(logFile, LoadMode::Load, DuplicateMode::EmptyLog));
        log.StartJournal();
        QslMergeOptions options;
        options.today = Day + 30;
        QslMergeSummary summary = MergeQslReport(
            log, ReadQslReport(lotw(record("XX1JR", "20m", "CW", Day, "0600", "<CQZ:2>14")), QslService::Lotw),
            QslService::Lotw, options);
        ASSERT_EQ(summary.newlyConfirmed, 1);
        // The program ends here without saving.
    }
    std::optional<PendingJournal> pending = FindPendingJournal(logFile);
    ASSERT_TRUE(pending.has_value());
    ASSERT_EQ(pending->ToReplay.size(), 1u) << "the whole merge is one journal entry";
    TQsoData recovered;
    ASSERT_TRUE(recovered.ReadLog(logFile, LoadMode::Load, DuplicateMode::EmptyLog));
    ReplayJournal(recovered, pending->ToReplay);
    ASSERT_EQ(recovered.Count(), 2);
    for (const TQsoRec *qso : recovered) {
        bool merged = qso->Call.str() == "XX1JR";
        EXPECT_EQ(ConfirmedBy(qso->Extra, QslService::Lotw), merged) << qso->Call.str();
        EXPECT_EQ(qso->Extra.Value(ExtraField::LotwCqZone), merged ? "14" : "");
    }
}

} // namespace
} // namespace vellum
