// vellum-cli report (the award reports) and vellum-cli chart on a generated log.

#include "testsupport/command.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vellum {
namespace {

class AwardReportCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(test::RunCommand(cli("log generate --qsos 3000 --seed 5 " + log)).status, 0);
    }
    std::string cli(const std::string &arguments) const
    {
        return std::string(VELLUM_CLI) + " --dir " + dir.path() + " " + arguments + " 2>/dev/null";
    }
    std::string fileText(const std::string &file) const
    {
        std::vector<std::uint8_t> bytes = test::ReadFile(file);
        return std::string(bytes.begin(), bytes.end());
    }

    test::TempDir dir{"awardreportcli"};
    std::string log = dir.file("T.VLL");
};

TEST_F(AwardReportCliTest, ListNamesTheAwardReports)
{
    test::CommandRun listed = test::RunCommand(cli("report list"));
    ASSERT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("{\"name\":\"DXCC Listing\",\"kind\":\"listing\",\"menu\":\"DXCC\",\"item\":\"Listing\","
                              "\"asks_band_mode\":true,\"asks_award\":false,\"marks\":false}"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("\"name\":\"IOTA Submission\",\"kind\":\"item\""), std::string::npos);
    EXPECT_NE(listed.out.find("\"name\":\"Contest Rate Sheet\",\"kind\":\"rate\""), std::string::npos);
}

TEST_F(AwardReportCliTest, ListingTextCsvAndPdf)
{
    test::CommandRun text = test::RunCommand(cli("report " + log + " \"DXCC Listing\" --band 20m --text"));
    ASSERT_EQ(text.status, 0);
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "Prefix Country                      PHO CW  RTTY 20 ");

    const std::string csv = dir.file("out/iota.csv");
    ASSERT_EQ(test::RunCommand(cli("report " + log + " \"IOTA Listing Worked\" --csv " + csv)).status, 0);
    std::string written = fileText(csv);
    EXPECT_EQ(written.substr(0, written.find("\r\n")), "Nr,IOTA,Name,Callsign,Date,Band,Status");

    const std::string pdf = dir.file("waz.pdf");
    ASSERT_EQ(test::RunCommand(cli("report " + log + " \"WAZ Summary\" --mode-group CW --pdf " + pdf)).status, 0);
    test::CommandRun pdfText = test::RunCommand("pdftotext -layout " + pdf + " -");
    EXPECT_NE(pdfText.out.find("Zones Summary (Mode = CW, ALL bands)"), std::string::npos) << pdfText.out;
    EXPECT_NE(pdfText.out.find("Available"), std::string::npos);
}

/// The line of a PDF's text that holds the column titles (begins with first).
std::string titleLine(const std::string &text, const std::string &first)
{
    std::size_t at = text.find("\n" + first);
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

std::vector<std::string> words(const std::string &line)
{
    std::vector<std::string> found;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        found.push_back(word);
    return found;
}

TEST_F(AwardReportCliTest, WideTablesOnA4PortraitKeepEveryColumn)
{
    // The DXCC listing is wider than A4 portrait: fitted to the page by default.
    const std::string listing = dir.file("dxcc.pdf");
    test::CommandRun fitted = test::RunCommand(cli("report " + log + " \"DXCC Listing\" --pdf " + listing));
    ASSERT_EQ(fitted.status, 0) << fitted.out;
    EXPECT_NE(fitted.out.find("\"landscape\":false"), std::string::npos) << fitted.out;
    EXPECT_NE(fitted.out.find("\"left_out\":[]"), std::string::npos) << fitted.out;
    std::string text = test::PdfText(listing);
    EXPECT_EQ(words(titleLine(text, "Prefix")),
              (std::vector<std::string>{"Prefix", "Country", "MIX", "PHO", "CW", "RTTY", "160", "80", "40", "30", "20",
                                        "17", "15", "12", "10", "6", "2", "Sat"})) // a new configuration's DXCC bands
        << text.substr(0, 600);
    if (const char *shots = std::getenv("VELLUM_SCREENSHOT_DIR"))
        test::RunCommand("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + listing + "' '" + shots + "/dxcc-listing-a4'");

    // The shipped LogBook layout, "QSO Notes" included: every new directory has it.
    ASSERT_TRUE(std::filesystem::exists(dir.file("SAVE/VELLUM.REP")));
    const std::string logbook = dir.file("logbook.pdf");
    ASSERT_EQ(test::RunCommand(cli("report " + log + " LogBook --pdf " + logbook)).status, 0);
    EXPECT_EQ(words(titleLine(test::PdfText(logbook), "Number")),
              (std::vector<std::string>{"Number", "Date", "Time", "Callsign", "Band", "Mode", "rstS", "rstR", "Country",
                                        "QSO", "Notes"}));

    // Landscape: the paper turns, nothing is scaled or left out.
    const std::string turned = dir.file("turned.pdf");
    test::CommandRun landscape =
        test::RunCommand(cli("report " + log + " \"DXCC Listing\" --wide landscape --pdf " + turned));
    ASSERT_EQ(landscape.status, 0);
    EXPECT_NE(landscape.out.find("\"landscape\":true,\"scale\":1,\"left_out\":[]"), std::string::npos)
        << landscape.out;
    EXPECT_NE(test::RunCommand("pdfinfo " + turned).out.find("842 x 595"), std::string::npos);
    EXPECT_NE(titleLine(test::PdfText(turned), "Prefix").find("Sat"), std::string::npos);
}

TEST_F(AwardReportCliTest, AReportThatWouldLoseColumnsFails)
{
    const std::string pdf = dir.file("cut.pdf");
    test::CommandRun cut = test::RunCommand(cli("report " + log + " \"DXCC Listing\" --wide cut --pdf " + pdf));
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.out.find("\"left_out\":[\"12\",\"10\",\"6\",\"2\",\"Sat\"]"), std::string::npos) << cut.out;
    test::CommandRun said = test::RunCommand(cli("report " + log + " \"DXCC Listing\" --wide cut --pdf " + pdf) +
                                             " 2>&1 >/dev/null | grep -c 'The columns \"12\", \"10\", \"6\", \"2\", \"Sat\" did not fit'");
    EXPECT_EQ(said.out, "1\n");
    EXPECT_EQ(titleLine(test::PdfText(pdf), "Prefix").find("Sat"), std::string::npos);
    EXPECT_EQ(test::RunCommand(cli("report " + log + " \"DXCC Listing\" --wide sideways --pdf " + pdf)).status, 1);

    // The choice "Report Setup" stored is the default.
    std::filesystem::create_directories(dir.file("SAVE"));
    std::ofstream(dir.file("SAVE/PRINTING.INI")) << "[Report Setup]\nWideTables=Cut\n";
    EXPECT_EQ(test::RunCommand(cli("report " + log + " \"DXCC Listing\" --pdf " + pdf)).status, 1);
    EXPECT_EQ(test::RunCommand(cli("report " + log + " \"DXCC Listing\" --wide fit --pdf " + pdf)).status, 0);
}

TEST_F(AwardReportCliTest, BadChoicesFail)
{
    EXPECT_EQ(test::RunCommand(cli("report " + log + " \"DXCC Listing\" --band 20m --mode-group CW --text")).status, 1);
    EXPECT_EQ(test::RunCommand(cli("report " + log + " \"DXCC Listing\" --band 21m --text")).status, 1);
    EXPECT_EQ(test::RunCommand(cli("report " + log + " \"Custom Listing\" --award NONE --text")).status, 1);
    EXPECT_EQ(test::RunCommand(cli("report " + log + " \"Contest Rate Sheet\" --contest-start 2020 --text")).status, 1);
}

TEST_F(AwardReportCliTest, ChartAsSvgAndPng)
{
    const std::string svg = dir.file("pictures/dxcc.svg");
    test::CommandRun drawn = test::RunCommand(cli("chart " + log + " --award DXCC --svg " + svg));
    ASSERT_EQ(drawn.status, 0);
    EXPECT_NE(drawn.out.find("\"months\":"), std::string::npos);
    EXPECT_NE(fileText(svg).find("DXCC standing over time"), std::string::npos);
    const std::string png = dir.file("wpx.png");
    ASSERT_EQ(test::RunCommand(cli("chart " + log + " --award WPX --png " + png)).status, 0);
    EXPECT_EQ(fileText(png).substr(1, 3), "PNG");
    EXPECT_EQ(test::RunCommand(cli("chart " + log + " --png " + png)).status, 1) << "the award is needed";
}

TEST(DxccReportCli, NamesTheQsosThatCountForNoDxccBelowTheTextAndInTheAnswer)
{
    test::TempDir dir{"nodxccreportcli"};
    auto cli = [&dir](const std::string &arguments) {
        return test::RunCommand(std::string(VELLUM_CLI) + " --dir " + dir.path() + " " + arguments + " 2>/dev/null");
    };
    const std::string log = dir.file("L.VLL"), adif = dir.file("q.adi");
    test::WriteFile(adif,
                    std::string_view("made by a test <EOH>\n"
                                     "<CALL:5>TX5XX<QSO_DATE:8>20160301<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n"
                                     "<CALL:5>TX5XX<QSO_DATE:8>20160701<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n"
                                     "<CALL:4>W1AW<QSO_DATE:8>20160301<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n"));
    ASSERT_EQ(cli("adif import " + log + " " + adif).status, 0);
    test::CommandRun without = cli("report " + log + " \"DXCC Summary\" --text");
    ASSERT_EQ(without.status, 0);
    EXPECT_EQ(without.out.find("for no DXCC"), std::string::npos) << "without Club Log's data every QSO counts";

    // The small sample of the Club Log reader's corpus: TX5XX is invalid in the first half of 2016.
    ASSERT_EQ(cli("cty clublog " VELLUM_CLUBLOG_SAMPLE "/small.xml --log " + log).status, 0);
    const std::string note =
        "TX5XX 2016-03-01: Not valid for DXCC (Club Log: invalid operation 2016-01-01..2016-06-30)";
    test::CommandRun text = cli("report " + log + " \"DXCC Summary\" --text");
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("\n\n1 QSO counts for no DXCC:\n" + note + "\n"), std::string::npos) << text.out;
    EXPECT_TRUE(text.out.ends_with(note + "\n")) << "the notes stand below the table";

    const std::string csv = dir.file("dxcc.csv");
    test::CommandRun written = cli("report " + log + " \"DXCC Listing\" --csv " + csv);
    ASSERT_EQ(written.status, 0);
    EXPECT_NE(written.out.find(",\"notes\":[\"1 QSO counts for no DXCC:\",\"" + note + "\"]}"), std::string::npos)
        << written.out;

    test::CommandRun was = cli("report " + log + " \"WAS Listing\" --text");
    ASSERT_EQ(was.status, 0);
    EXPECT_EQ(was.out.find("for no DXCC"), std::string::npos);
}

} // namespace
} // namespace vellum
