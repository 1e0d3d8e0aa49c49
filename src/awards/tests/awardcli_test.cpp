// vellum-cli awards and need on a log written here, read back by the program.

#include "awardfixture.h"

#include "testsupport/command.h"
#include "testsupport/tempdir.h"

#include <filesystem>
#include <unistd.h>

namespace vellum::test {
namespace {

CommandRun runCli(const std::string &arguments)
{
    return RunCommand(std::string(VELLUM_CLI) + " " + arguments + " 2>/dev/null");
}

std::string fileText(const std::string &path)
{
    std::vector<std::uint8_t> bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

class AwardCliTest : public AwardTest {
protected:
    AwardCliTest()
    {
        Add({.call = "DL1ABC", .date = Day(2020, 3, 1), .confirmed = true});
        Add({.call = "JA1ABC", .date = Day(2021, 3, 1), .band = 3, .mode = 14});
        log->SetLogFileName(m_dir + "/T.VLL");
        log->WriteLog(true);
    }
    std::string Args(const std::string &command) const { return "--dir " + m_dir + " " + command; }

    test::TempDir m_temp{"awardcli"};
    std::string m_dir = m_temp.path();
};

TEST_F(AwardCliTest, AwardsStanding)
{
    CommandRun run = runCli(Args("awards " + m_dir + "/T.VLL --award DXCC --today 2024-06-01"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\"qsos\":2,\"selection\":\"All QSOs\",\"today\":\"2024-06-01\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"DXCC\":{\"entities\":" + std::to_string(countries.CountryCount() - 1) +
                           ",\"mixed\":{\"worked\":1,\"qsl_sent\":0,\"confirmed\":1,\"submitted\":0,\"checked\":0}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"CW\":{\"worked\":0,\"qsl_sent\":0,\"confirmed\":1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"40m\":{\"worked\":1,"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\"WAZ\""), std::string::npos) << "only the award asked for";

    // Far enough in the future, the worked QSO drops out.
    run = runCli(Args("awards " + m_dir + "/T.VLL --award DXCC --today 2060-01-01"));
    EXPECT_NE(run.out.find("\"mixed\":{\"worked\":0,\"qsl_sent\":0,\"confirmed\":1"), std::string::npos) << run.out;

    EXPECT_EQ(runCli(Args("awards " + m_dir + "/T.VLL --selection Nowhere")).status, 1);
    EXPECT_EQ(runCli(Args("awards " + m_dir + "/T.VLL --award IOTA")).status, 1);
    EXPECT_EQ(runCli(Args("awards " + m_dir + "/MISSING.VLL")).status, 1);
}

TEST_F(AwardCliTest, ConfirmationsOfARunAndStored)
{
    // The log's only confirmation is DL1ABC's paper QSL.
    const std::string awards = "awards " + m_dir + "/T.VLL --award DXCC --today 2024-06-01";
    const std::string paperStanding = "\"mixed\":{\"worked\":1,\"qsl_sent\":0,\"confirmed\":1";
    const std::string lotwStanding = "\"mixed\":{\"worked\":2,\"qsl_sent\":0,\"confirmed\":0";
    CommandRun run = runCli(Args(awards));
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("}},\"confirmedBy\":\"paper\"}}}"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(paperStanding), std::string::npos) << run.out;

    run = runCli(Args(awards + " --confirmed-by lotw"));
    EXPECT_NE(run.out.find("\"confirmedBy\":\"lotw\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(lotwStanding), std::string::npos) << "the paper QSL does not count: " << run.out;
    run = runCli(Args(awards + " --confirmed-by any --eqsl"));
    EXPECT_NE(run.out.find("\"confirmedBy\":\"any+eqsl\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(paperStanding), std::string::npos) << run.out;
    EXPECT_EQ(runCli(Args(awards + " --confirmed-by sometimes")).status, 1);
    EXPECT_EQ(runCli(Args(awards + " --eqsl")).status, 1) << "--eqsl adds to a choice";
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/SAVE/CONFIRM.CFG")) << "a run's choice is not stored";

    // The stored setting: shown, changed, and then in force without the option.
    run = runCli(Args("awards confirmations"));
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\"changed\":false,\"confirmedBy\":{\"DXCC\":\"paper\""), std::string::npos) << run.out;
    run = runCli(Args("awards confirmations dxcc=LOTW IOTA=paper+eqsl"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\"changed\":true,\"confirmedBy\":{\"DXCC\":\"lotw\",\"WAZ\":\"paper\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"IOTA\":\"paper+eqsl\""), std::string::npos) << run.out;
    EXPECT_NE(fileText(m_dir + "/SAVE/CONFIRM.CFG").find("\nDXCC=lotw\n"), std::string::npos);
    run = runCli(Args(awards));
    EXPECT_NE(run.out.find(lotwStanding), std::string::npos) << run.out;
    run = runCli(Args(awards + " --confirmed-by paper"));
    EXPECT_NE(run.out.find(paperStanding), std::string::npos) << "the option wins over the stored setting";

    EXPECT_EQ(runCli(Args("awards confirmations DXCC=never")).status, 1);
    EXPECT_EQ(runCli(Args("awards confirmations SOTA=lotw")).status, 1);
    EXPECT_NE(fileText(m_dir + "/SAVE/CONFIRM.CFG").find("\nDXCC=lotw\n"), std::string::npos) << "left as it was";
    run = runCli(Args("awards confirmations --all any"));
    EXPECT_NE(run.out.find("\"IOTA\":\"any\""), std::string::npos) << run.out;
    run = runCli(Args("awards confirmations --help"));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("CONFIRM.CFG"), std::string::npos) << run.out;
}

TEST_F(AwardCliTest, LotwConfirmationsWrittenWithTheLogCountWhenChosen)
{
    // JA1ABC confirmed through LoTW: kept in the file beside the log, read back by the command.
    for (const TQsoRec *rec : *log)
        if (rec->Call.view() == "JA1ABC") {
            TQsoRec confirmed = *rec;
            SetQslState(confirmed.Extra, QslService::Lotw, true, 'Y');
            log->ReplaceQso(confirmed, rec);
            break;
        }
    log->WriteLog(true);
    const std::string awards = "awards " + m_dir + "/T.VLL --award DXCC --today 2024-06-01";
    auto confirmedBy = [&](const std::string &choice) {
        CommandRun run = runCli(Args(awards + " --confirmed-by " + choice));
        EXPECT_EQ(run.status, 0) << run.out;
        std::size_t mixed = run.out.find("\"mixed\":{");
        return mixed == std::string::npos ? std::string() : run.out.substr(mixed, 60);
    };
    EXPECT_NE(confirmedBy("paper").find("\"worked\":1,\"qsl_sent\":0,\"confirmed\":1"), std::string::npos);
    EXPECT_NE(confirmedBy("lotw").find("\"worked\":1,\"qsl_sent\":0,\"confirmed\":1"), std::string::npos);
    EXPECT_NE(confirmedBy("any").find("\"worked\":0,\"qsl_sent\":0,\"confirmed\":2"), std::string::npos)
        << confirmedBy("any");
}

TEST_F(AwardCliTest, NeedClassOfASpot)
{
    CommandRun run = runCli(Args("need " + m_dir + "/T.VLL DL1ABC 20m CW 2024-06-01"));
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\"class\":6,\"name\":\"No interest\""), std::string::npos) << run.out;
    run = runCli(Args("need " + m_dir + "/T.VLL vk2abc 20m CW"));
    EXPECT_NE(run.out.find("\"call\":\"VK2ABC\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"class\":1,\"name\":\"New Country\""), std::string::npos) << run.out;
    run = runCli(Args("need " + m_dir + "/T.VLL JA7XX 20m SSB --award WAZ"));
    EXPECT_NE(run.out.find("\"class\":3,\"name\":\"New band / mode\""), std::string::npos) << run.out;
    EXPECT_EQ(runCli(Args("need " + m_dir + "/T.VLL DL1ABC 99m CW")).status, 1);
    EXPECT_EQ(runCli(Args("need " + m_dir + "/T.VLL DL1ABC 20m CW 2024-02-30")).status, 1);
}

} // namespace
} // namespace vellum::test
