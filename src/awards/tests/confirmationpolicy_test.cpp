// Which confirmations count: the choice per award, its file, and the award
// standing of one log under each choice.

#include "awardfixture.h"

#include "awards/awardqueries.h"
#include "awards/confirmationpolicy.h"
#include "logstore/fileio.h"
#include "testsupport/tempdir.h"

namespace vellum::test {
namespace {

AwardConfirmation choice(ConfirmationBasis basis, bool eqsl = false, bool qrz = false) { return {basis, eqsl, qrz}; }

ConfirmationPolicy everywhere(AwardConfirmation confirmation)
{
    ConfirmationPolicy policy;
    policy.SetAll(confirmation);
    return policy;
}

TQsoRec qsoWith(bool paper, char lotw, char eqsl)
{
    TQsoRec qso;
    qso.QslFlags = paper ? QslFlag::Cnfm : 0;
    if (lotw)
        SetQslState(qso.Extra, QslService::Lotw, true, lotw);
    if (eqsl)
        SetQslState(qso.Extra, QslService::Eqsl, true, eqsl);
    return qso;
}

TEST(ConfirmationPolicy, EachChoiceAcceptsItsSources)
{
    const TQsoRec paper = qsoWith(true, 0, 0), lotw = qsoWith(false, 'Y', 0), verified = qsoWith(false, 'V', 0),
                  eqsl = qsoWith(false, 0, 'Y'), refused = qsoWith(false, 'N', 'R'), none = qsoWith(false, 0, 0);
    ConfirmationPolicy policy;
    EXPECT_TRUE(policy.PaperOnly());
    for (int kind = 0; kind < AwardKindCount; ++kind) {
        EXPECT_TRUE(policy.IsConfirmed(paper, static_cast<AwardKind>(kind)));
        EXPECT_FALSE(policy.IsConfirmed(lotw, static_cast<AwardKind>(kind)));
    }

    policy.Set(AwardKind::Waz, choice(ConfirmationBasis::Lotw));
    policy.Set(AwardKind::Was, choice(ConfirmationBasis::Either));
    policy.Set(AwardKind::Iota, choice(ConfirmationBasis::Paper, true));
    EXPECT_FALSE(policy.PaperOnly());
    EXPECT_EQ(policy.Wanted(), ConfirmationSource::Paper | ConfirmationSource::Lotw | ConfirmationSource::Eqsl);

    EXPECT_FALSE(policy.IsConfirmed(paper, AwardKind::Waz)) << "LoTW only: a paper QSL does not count";
    EXPECT_TRUE(policy.IsConfirmed(lotw, AwardKind::Waz));
    EXPECT_TRUE(policy.IsConfirmed(verified, AwardKind::Waz)) << "'V' (verified) confirms as 'Y' does";
    EXPECT_FALSE(policy.IsConfirmed(eqsl, AwardKind::Waz));
    EXPECT_TRUE(policy.IsConfirmed(paper, AwardKind::Was));
    EXPECT_TRUE(policy.IsConfirmed(lotw, AwardKind::Was));
    EXPECT_FALSE(policy.IsConfirmed(eqsl, AwardKind::Was));
    EXPECT_TRUE(policy.IsConfirmed(eqsl, AwardKind::Iota));
    EXPECT_FALSE(policy.IsConfirmed(lotw, AwardKind::Iota));
    EXPECT_TRUE(policy.IsConfirmed(paper, AwardKind::Dxcc)) << "the others keep paper";
    for (int kind = 0; kind < AwardKindCount; ++kind) {
        EXPECT_FALSE(policy.IsConfirmed(refused, static_cast<AwardKind>(kind))) << "'N' and 'R' confirm nothing";
        EXPECT_FALSE(policy.IsConfirmed(none, static_cast<AwardKind>(kind)));
    }

    // A reader asks only for what it wants: no LoTW bit unless asked for.
    EXPECT_EQ(ConfirmationPolicy::SourcesOf(lotw, ConfirmationSource::Paper), 0);
    TQsoRec all = qsoWith(true, 'Y', 'Y');
    EXPECT_EQ(ConfirmationSourceText(ConfirmationPolicy::SourcesOf(all, policy.Wanted())), "Paper+LoTW+eQSL");
    EXPECT_EQ(ConfirmationSourceText(ConfirmationPolicy::SourcesOf(all, ConfirmationSource::Lotw)), "Paper+LoTW")
        << "the paper flag is always read, eQSL only when asked for";
}

TEST(ConfirmationPolicy, TextRoundTripAndBadContent)
{
    ConfirmationPolicy policy;
    policy.Set(AwardKind::Dxcc, choice(ConfirmationBasis::Lotw));
    policy.Set(AwardKind::Vucc, choice(ConfirmationBasis::Either, true));
    policy.Set(AwardKind::Custom, choice(ConfirmationBasis::Paper, true));
    std::string text = FormatConfirmationPolicy(policy);
    EXPECT_NE(text.find("\nDXCC=lotw\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nVUCC=any+eqsl\n"), std::string::npos) << text;
    std::vector<std::string> problems;
    EXPECT_EQ(ParseConfirmationPolicy(text, &problems), policy);
    EXPECT_TRUE(problems.empty());

    // Keys and values in any case, blanks and CR around, comments; unknown keys
    // and bad values are reported and leave their award at paper.
    ConfirmationPolicy read = ParseConfirmationPolicy("; mine\r\n  waz = LoTW+EQSL \r\nWAS=lotw\nWAS=sometimes\n"
                                                      "FOO=lotw\nno equals sign\nIOTA=\nCOUNTY=any\n=lotw\n",
                                                      &problems);
    EXPECT_EQ(read.Of(AwardKind::Waz), choice(ConfirmationBasis::Lotw, true));
    EXPECT_EQ(read.Of(AwardKind::Was), AwardConfirmation()) << "a bad value gives the default, not the line before";
    EXPECT_EQ(read.Of(AwardKind::Iota), AwardConfirmation());
    EXPECT_EQ(read.Of(AwardKind::County), choice(ConfirmationBasis::Either));
    EXPECT_EQ(read.Of(AwardKind::Dxcc), AwardConfirmation());
    EXPECT_EQ(problems.size(), 5u); // WAS=sometimes, FOO, no equals sign, IOTA=, =lotw

    for (const char *bad : {"lotw+", "+eqsl", "eqsl", "paperlotw", "any+eqsl+eqsl"})
        EXPECT_FALSE(ParseAwardConfirmation(bad).has_value()) << bad;

    // Any bytes at all: the defaults and no crash.
    std::string junk;
    for (int i = 0; i < 512; ++i)
        junk += static_cast<char>((i * 37) & 0xFF);
    EXPECT_TRUE(ParseConfirmationPolicy(junk).PaperOnly());
}

TEST(ConfirmationPolicy, QrzCountsOnlyWhereChosenAndOldTextsStayAsTheyWere)
{
    TQsoRec qrz = qsoWith(false, 0, 0);
    SetQslState(qrz.Extra, QslService::Qrz, true, 'Y');
    ConfirmationPolicy policy = everywhere(choice(ConfirmationBasis::Either, true));
    EXPECT_FALSE(policy.IsConfirmed(qrz, AwardKind::Dxcc)) << "QRZ.com counts only where it is chosen";
    EXPECT_EQ(ConfirmationPolicy::SourcesOf(qrz, policy.Wanted()), 0) << "its field is not read unless wanted";
    policy.Set(AwardKind::Waz, choice(ConfirmationBasis::Lotw, false, true));
    EXPECT_TRUE(policy.IsConfirmed(qrz, AwardKind::Waz));
    EXPECT_FALSE(policy.IsConfirmed(qrz, AwardKind::Dxcc));
    EXPECT_EQ(policy.Wanted(), ConfirmationSource::Paper | ConfirmationSource::Lotw | ConfirmationSource::Eqsl |
                                   ConfirmationSource::Qrz);
    TQsoRec all = qsoWith(true, 'Y', 'Y');
    SetQslState(all.Extra, QslService::Qrz, true, 'Y');
    EXPECT_EQ(ConfirmationSourceText(ConfirmationPolicy::SourcesOf(all, policy.Wanted())), "Paper+LoTW+eQSL+QRZ");
    TQsoRec refused = qsoWith(false, 0, 0);
    SetQslState(refused.Extra, QslService::Qrz, true, 'N');
    EXPECT_FALSE(policy.IsConfirmed(refused, AwardKind::Waz));

    // The texts: "+qrz" after "+eqsl", read in either order; without QRZ as before.
    EXPECT_EQ(choice(ConfirmationBasis::Lotw, false, true).Text(), "lotw+qrz");
    EXPECT_EQ(choice(ConfirmationBasis::Either, true, true).Text(), "any+eqsl+qrz");
    EXPECT_EQ(ParseAwardConfirmation("ANY+QRZ+EQSL"), choice(ConfirmationBasis::Either, true, true));
    EXPECT_EQ(ParseAwardConfirmation(" paper+qrz "), choice(ConfirmationBasis::Paper, false, true));
    for (const char *bad : {"qrz", "+qrz", "lotw+qrz+qrz", "any+qrz+eqsl+qrz", "lotw+qrzz"})
        EXPECT_FALSE(ParseAwardConfirmation(bad).has_value()) << bad;
    for (const char *old : {"paper", "lotw", "any", "paper+eqsl", "lotw+eqsl", "any+eqsl"}) {
        std::optional<AwardConfirmation> read = ParseAwardConfirmation(old);
        ASSERT_TRUE(read.has_value()) << old;
        EXPECT_FALSE(read->qrz);
        EXPECT_EQ(read->Text(), old);
    }
    ConfirmationPolicy stored = everywhere(choice(ConfirmationBasis::Lotw, true));
    EXPECT_EQ(FormatConfirmationPolicy(stored),
              "# Confirmations that count per award: paper, lotw or any (paper or LoTW); +eqsl adds eQSL.\n"
              "DXCC=lotw+eqsl\nWAZ=lotw+eqsl\nWAS=lotw+eqsl\nWPX=lotw+eqsl\nIOTA=lotw+eqsl\nVUCC=lotw+eqsl\n"
              "COUNTY=lotw+eqsl\nCUSTOM=lotw+eqsl\n")
        << "a file without QRZ is written as it always was";
    stored.Set(AwardKind::Iota, choice(ConfirmationBasis::Paper, false, true));
    EXPECT_EQ(ParseConfirmationPolicy(FormatConfirmationPolicy(stored)), stored);
}

TEST(ConfirmationPolicy, FileRoundTrip)
{
    TempDir dir("confirmpolicy");
    std::string fileName = dir.path() + "/SAVE/CONFIRM.CFG"; // the folder is made on saving
    EXPECT_TRUE(LoadConfirmationPolicy(fileName).PaperOnly()) << "no file: paper everywhere";
    ConfirmationPolicy policy = everywhere(choice(ConfirmationBasis::Either));
    policy.Set(AwardKind::Wpx, choice(ConfirmationBasis::Lotw, true));
    SaveConfirmationPolicy(policy, fileName);
    EXPECT_EQ(LoadConfirmationPolicy(fileName), policy);

    WriteWholeFile(fileName, std::vector<std::uint8_t>{'W', 'P', 'X', '=', 0xFF, 0, '\n', 'W', 'A', 'Z', '=', 'a', 'n', 'y'},
                   false);
    std::vector<std::string> problems;
    ConfirmationPolicy damaged = LoadConfirmationPolicy(fileName, &problems);
    EXPECT_EQ(damaged.Of(AwardKind::Wpx), AwardConfirmation());
    EXPECT_EQ(damaged.Of(AwardKind::Waz), choice(ConfirmationBasis::Either));
    EXPECT_EQ(problems.size(), 1u);
}

/// One log: a QSO confirmed by paper only, one by LoTW only, one by eQSL only,
/// one by paper and LoTW, and one worked (LoTW said no).
class ConfirmationStandingTest : public AwardTest {
protected:
    ConfirmationStandingTest()
    {
        Add({.call = "DL1ABC", .confirmed = true});
        AddWith({.call = "JA1ABC"}, 'Y', 0);
        AddWith({.call = "VK2ABC"}, 0, 'Y');
        AddWith({.call = "W1AW", .confirmed = true, .state = "CT"}, 'V', 0);
        AddWith({.call = "W6XYZ", .state = "CA"}, 'N', 'N');
    }

    TQsoRec *AddWith(const QsoSpec &spec, char lotw, char eqsl)
    {
        auto rec = std::make_unique<TQsoRec>(Make(spec));
        if (lotw)
            SetQslState(rec->Extra, QslService::Lotw, true, lotw);
        if (eqsl)
            SetQslState(rec->Extra, QslService::Eqsl, true, eqsl);
        TQsoRec *raw = rec.get();
        log->AddQso(std::move(rec));
        return raw;
    }

    /// The award's mixed standing under the policy: {worked, confirmed}.
    std::pair<int, int> Mixed(const ConfirmationPolicy &policy, AwardIndex award)
    {
        model.SetConfirmations(policy);
        model.EnsureAwardTables(*log);
        AwardStanding standing = CountStanding(model, *log, award);
        return {standing.mixed[asWorked], standing.mixed[asConfirmed]};
    }

    TAwardStatus Country(const std::string &prefix)
    {
        return MixedStatus(*model.CountryBlock(CountryOf(prefix)));
    }
};

TEST_F(ConfirmationStandingTest, BigAwardsUnderEachChoice)
{
    struct Case {
        AwardConfirmation choice;
        std::pair<int, int> dxcc, waz, was, wpx; // {worked, confirmed}
    };
    // Countries DL, JA, VK, K (W1 and W6); zones and prefixes one per QSO; states CT and CA.
    const Case cases[] = {
        {choice(ConfirmationBasis::Paper), {2, 2}, {3, 2}, {1, 1}, {3, 2}},
        {choice(ConfirmationBasis::Lotw), {2, 2}, {3, 2}, {1, 1}, {3, 2}},
        {choice(ConfirmationBasis::Either), {1, 3}, {2, 3}, {1, 1}, {2, 3}},
        {choice(ConfirmationBasis::Either, true), {0, 4}, {1, 4}, {1, 1}, {1, 4}},
        {choice(ConfirmationBasis::Lotw, true), {1, 3}, {2, 3}, {1, 1}, {2, 3}},
    };
    for (const Case &c : cases) {
        ConfirmationPolicy policy = everywhere(c.choice);
        SCOPED_TRACE(c.choice.Text());
        EXPECT_EQ(Mixed(policy, AwardDXCC), c.dxcc);
        EXPECT_EQ(Mixed(policy, AwardWAZ), c.waz);
        EXPECT_EQ(Mixed(policy, AwardWAS), c.was);
        EXPECT_EQ(Mixed(policy, AwardWPX), c.wpx);
    }

    // Which countries: paper and LoTW give the same counts from different QSOs.
    Mixed(everywhere(choice(ConfirmationBasis::Paper)), AwardDXCC);
    EXPECT_EQ(Country("DL"), asConfirmed);
    EXPECT_EQ(Country("JA"), asWorked);
    Mixed(everywhere(choice(ConfirmationBasis::Lotw)), AwardDXCC);
    EXPECT_EQ(Country("DL"), asWorked);
    EXPECT_EQ(Country("JA"), asConfirmed);
    EXPECT_EQ(Country("VK"), asWorked);
    EXPECT_EQ(Country("K"), asConfirmed) << "W1AW has both";
}

TEST_F(ConfirmationStandingTest, AQrzConfirmationCountsWhereQrzIsChosen)
{
    TQsoRec *qrz = AddWith({.call = "VK3QRZ"}, 0, 0);
    SetQslState(qrz->Extra, QslService::Qrz, true, 'Y');
    EXPECT_EQ(Mixed(everywhere(choice(ConfirmationBasis::Paper)), AwardDXCC), std::make_pair(2, 2));
    EXPECT_EQ(Country("VK"), asWorked);
    EXPECT_EQ(Mixed(everywhere(choice(ConfirmationBasis::Paper, false, true)), AwardDXCC), std::make_pair(1, 3));
    EXPECT_EQ(Country("VK"), asConfirmed);
    ConfirmationPolicy dxccOnly;
    dxccOnly.Set(AwardKind::Dxcc, choice(ConfirmationBasis::Paper, false, true));
    EXPECT_EQ(Mixed(dxccOnly, AwardWPX), std::make_pair(4, 2)) << "WPX keeps paper: VK3 stays worked";
}

TEST_F(ConfirmationStandingTest, EachAwardKeepsItsOwnChoice)
{
    ConfirmationPolicy policy;
    policy.Set(AwardKind::Waz, choice(ConfirmationBasis::Lotw, true));
    EXPECT_EQ(Mixed(policy, AwardDXCC), std::make_pair(2, 2)) << "DXCC stays with paper";
    EXPECT_EQ(Mixed(policy, AwardWAZ), std::make_pair(2, 3));
    EXPECT_EQ(MixedStatus(*model.ZoneBlock(*log, 14)), asWorked) << "DL1ABC's paper QSL does not count for WAZ";
    EXPECT_EQ(MixedStatus(*model.ZoneBlock(*log, 30)), asConfirmed) << "VK2ABC's eQSL does";
}

TEST_F(ConfirmationStandingTest, ChangingTheChoiceOutdatesTheTablesAndIncrementalChangesAgree)
{
    model.EnsureAwardTables(*log);
    ASSERT_TRUE(model.TablesCurrent(*log));
    ConfirmationPolicy lotw = everywhere(choice(ConfirmationBasis::Lotw, true));
    model.SetConfirmations(lotw);
    EXPECT_FALSE(model.TablesCurrent(*log)) << "built for paper";
    model.EnsureAwardTables(*log);

    // Added and removed under the policy as a rebuild would count them.
    AddWith({.call = "JA2XYZ", .band = 3}, 'Y', 0);
    AddWith({.call = "ZL1ABC", .confirmed = true}, 0, 0);
    TQsoRec *second = AddWith({.call = "JA2ABC", .band = 3}, 'Y', 0);
    ASSERT_TRUE(log->AwardTablesValid());
    BlockSnapshot incremental = Snapshot();
    EXPECT_EQ(incremental, RebuiltSnapshot());
    EXPECT_EQ(MixedStatus(*model.CountryBlock(CountryOf("ZL"))), asWorked) << "paper does not count here";
    log->DeleteQso(second);
    EXPECT_TRUE(log->AwardTablesValid()) << "JA2XYZ still holds the 40m cell at count 1";
    EXPECT_EQ(Snapshot(), RebuiltSnapshot());
}

TEST_F(ConfirmationStandingTest, ConfirmingByPaperContributesOnlyWhereItCounts)
{
    TQsoRec zl = Make({.call = "ZL1ABC", .confirmed = true}); // a new country and zone
    EXPECT_TRUE(ContributesTo(model, *log, zl, AwardDXCC, AwardLevel::Mixed));
    ConfirmationPolicy policy;
    policy.Set(AwardKind::Dxcc, choice(ConfirmationBasis::Lotw));
    policy.Set(AwardKind::Waz, choice(ConfirmationBasis::Either));
    model.SetConfirmations(policy);
    EXPECT_FALSE(ContributesTo(model, *log, zl, AwardDXCC, AwardLevel::Mixed)) << "DXCC counts LoTW only";
    EXPECT_TRUE(ContributesTo(model, *log, zl, AwardWAZ, AwardLevel::Mixed));
}

TEST_F(ConfirmationStandingTest, ItemAwardFollowsItsChoice)
{
    log->ChangeQsos([](TQsoRec &qso) {
        qso.Iota = "OC001";
        return true;
    });
    ItemKey key{ItemKind::Iota, "OC001"};
    auto band20 = [&] { return TConstStatusBlock(ItemStatusBlock(model, *log, key)).Cell(BandCell(5, mgCW)); };

    EXPECT_EQ(band20().Best, asConfirmed);
    EXPECT_EQ(band20().Count, 2) << "paper: DL1ABC and W1AW";
    ConfirmationPolicy policy;
    policy.Set(AwardKind::Iota, choice(ConfirmationBasis::Paper, true));
    model.SetConfirmations(policy);
    EXPECT_EQ(band20().Count, 3) << "paper or eQSL: and VK2ABC";
    policy.Set(AwardKind::Iota, choice(ConfirmationBasis::Lotw));
    policy.Set(AwardKind::Dxcc, choice(ConfirmationBasis::Paper, true)); // no say in IOTA
    model.SetConfirmations(policy);
    EXPECT_EQ(band20().Count, 2) << "LoTW: JA1ABC and W1AW";
    policy.Set(AwardKind::Iota, choice(ConfirmationBasis::Either, true));
    model.SetConfirmations(policy);
    EXPECT_EQ(band20().Count, 4);
}

} // namespace
} // namespace vellum::test
