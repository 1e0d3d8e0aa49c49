// Filters that lose nothing: a UTF-8 comma-separated file (Latin, Cyrillic and
// Japanese names, a quoted note over two lines) imported and exported again
// byte for byte, the cp1252 choice for older programs and the file it is kept
// in, the notes file, quotes the file never closes, frequencies in Hz in a kHz
// column, and a fixed-column line holding only a call.

#include "importfixture.h"

#include "exchange/delimitedline.h"
#include "exchange/delimitedtext.h"
#include "exchange/exportlog.h"
#include "exchange/filterfile.h"
#include "exchange/filterformats.h"
#include "exchange/filterreader.h"
#include "exchange/filterwriter.h"

#include "logstore/fileio.h"
#include "logstore/qsotables.h"
#include "testsupport/qsobuilder.h"


namespace vellum::test {
namespace {

namespace fs = std::filesystem;

class LosslessCsvTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        filter = shippedFilter("CSV");
        config.imp_action = 1;
    }
    /// Imports the text into the empty log and exports the log again through the same filter.
    std::string roundTrip(const std::string &text)
    {
        ImportResult result = importText(text);
        EXPECT_EQ(result.outcome, ImportOutcome::Finished);
        EXPECT_EQ(result.counters.errors, 0);
        const fs::path out = dir / "out.csv";
        ExportContext context{*log, countries, nullptr, dir.string(), &config};
        EXPECT_TRUE(ExportLog(context, out.string(), filter, RecordFormat::Filter).written);
        return readText(out);
    }
    static std::string note(const TQsoRec &q) { return std::string(q.QsoNote.text()); }
};

const std::string TitleLine = "Callsign,Date,Time,Band,Mode,rstS,rstR,Note1,Grid,Zone,IOTA,QSL Date,Confrm\r\n";

TEST_F(LosslessCsvTest, Utf8FileComesBackByteForByte)
{
    const std::string file = TitleLine +
                             "DL1ABC,2024-03-15,1432,20M,SSB,59,57,J\u00fcrgen M\u00fcller,JO62qm,14,EU-005,2024-04-01,Y\r\n"
                             "UA3ABC,2024-03-15,1501,40M,CW,599,579,\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432,KO85,16,,,N\r\n"
                             "JA1XYZ,2024-03-16,0002,15M,SSB,59,59,\u5c71\u7530\u592a\u90ce,PM95,25,AS-007,,N\r\n"
                             "G4ABC,2024-03-16,0105,20M,CW,599,599,\"Hans \"\"Old Timer\"\" Meier\r\nBerlin, Germany\",,14,,,N\r\n";
    EXPECT_EQ(roundTrip(file), file);
    ASSERT_EQ(log->Count(), 4);

    // Inside, the program's cp1252: what it can hold it holds, the rest shows as "?".
    EXPECT_EQ(note(find("DL1ABC")), "J\xFCrgen M\xFCller"); // not "JÃ¼rgen"
    EXPECT_EQ(note(find("UA3ABC")), "???? ??????");
    EXPECT_EQ(find("UA3ABC").Extra.Value(KeptUtf8Name(ImportField::Note1)),
              "\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432");
    EXPECT_FALSE(find("DL1ABC").Extra.Has(KeptUtf8Name(ImportField::Note1))); // cp1252 holds it whole
    EXPECT_EQ(note(find("G4ABC")), "Hans \"Old Timer\" Meier\r\nBerlin, Germany");
    EXPECT_EQ(find("JA1XYZ").Iota.view(), "AS007");
}

TEST_F(LosslessCsvTest, NoteOnTheFollowingLineComesBackToo)
{
    filter = textFilter("Callsign=1,String,12\nDate=2,YYYY-MM-DD\nTime=3,HHMM\nBand=4,\"160m, 10m lft\"\n"
                        "Mode=5,\"SSB,AM,FM,PSK3\"\nNote1=1,Note follows QSO,1\n");
    filter.Id = "CSVNOTE";
    const std::string file = "Callsign,Date,Time,Band,Mode\r\n"
                             "UA3ABC,2024-03-15,1501,40M,CW\r\n\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432\r\n"
                             "DL1ABC,2024-03-15,1502,20M,SSB\r\nJ\u00fcrgen\r\n";
    EXPECT_EQ(roundTrip(file), file);
}

TEST_F(LosslessCsvTest, KeptUtf8GivesWayToAnEditedNote)
{
    importText(TitleLine + "UA3ABC,2024-03-15,1501,40M,CW,599,579,\u0418\u0432\u0430\u043d,KO85,16,,,N\r\n");
    ASSERT_EQ(log->Count(), 1);
    TQsoRec edited = *log->Get(0);
    edited.QsoNote.set("Ivan \xE9t\xE9"); // the user rewrote the note in the QSO window
    const TQsoRec &q = *log->ReplaceQso(edited, log->Get(0));
    std::string out;
    WriteFilterRecord(out, q, filter, {countries, log->Notes(), nullptr, &config});
    EXPECT_NE(out.find(",Ivan \u00e9t\u00e9,"), std::string::npos) << out; // the note as it now stands, in UTF-8
}

TEST_F(LosslessCsvTest, Cp1252FilterReadsAndWritesBytesAsTheyStand)
{
    filter.Charset = FilterCharset::Cp1252;
    const std::string file = TitleLine + "DL1ABC,2024-03-15,1432,20M,SSB,59,57,J\xFCrgen,,14,,,N\r\n";
    EXPECT_EQ(roundTrip(file), file);
    EXPECT_EQ(note(find("DL1ABC")), "J\xFCrgen");

    // A UTF-8 file of older bytes that are no UTF-8 reads them as cp1252 as well, and writes them as UTF-8.
    filter.Charset = FilterCharset::Utf8;
    TearDown();
    SetUp();
    EXPECT_EQ(roundTrip(file), TitleLine + "DL1ABC,2024-03-15,1432,20M,SSB,59,57,J\u00fcrgen,,14,,,N\r\n");
}

TEST_F(LosslessCsvTest, NotesFileTravelsInTheFilesText)
{
    filter.NoteExt = "NOT";
    addQso("DL1ABC", day(2024, 3, 15), 14 * 3600, 5, static_cast<std::uint8_t>(ModeOfName("CW")));
    log->SetNote("DL1ABC", "J\xFCrgen, Berlin");
    ExportContext context{*log, countries, nullptr, dir.string(), &config};
    ASSERT_TRUE(ExportLog(context, (dir / "calls.csv").string(), filter, RecordFormat::Filter).written);
    EXPECT_EQ(readText(dir / "calls.NOT"), "DL1ABC,J\u00fcrgen, Berlin\r\n");

    TQsoData copy(log->Services());
    ImportContext importContext{copy, countries, resolver, config, questions, dir.string(), today};
    ImportLog(importContext, (dir / "calls.csv").string(), filter, RecordFormat::Filter);
    EXPECT_EQ(copy.Notes().NoteOf("DL1ABC"), "J\xFCrgen, Berlin");
}

TEST_F(LosslessCsvTest, QuotesSpanLinesUntilClosedOrTheFileEnds)
{
    config.Imp_syntax = 1;
    // A byte order mark is skipped; a quote closed two lines later holds both line ends.
    ImportResult result = importText("\xEF\xBB\xBF" + TitleLine +
                                     "DL1ABC,2024-03-15,1432,20M,SSB,59,57,\"first\nsecond\nthird\",,14,,,N\n"
                                     "K1ABC,2024-03-15,1433,20M,SSB,59,57,\"never closed,,14,,,N\n"
                                     "G4ABC,2024-03-15,1434,20M,SSB,59,57,plain,,14,,,N\n");
    EXPECT_EQ(result.outcome, ImportOutcome::Finished);
    ASSERT_EQ(log->Count(), 3); // no junk QSO made of a note's second line
    EXPECT_EQ(note(find("DL1ABC")), "first\nsecond\nthird");
    // The quote that never closes ends at its own line, and the next line is a QSO again.
    EXPECT_NE(note(find("K1ABC")).find("Line=a quote is not closed"), std::string::npos) << note(find("K1ABC"));
    EXPECT_EQ(note(find("G4ABC")), "plain");

    EXPECT_FALSE(EndsInsideQuote("a,\"b\"\"c\",d", false));
    EXPECT_TRUE(EndsInsideQuote("a,\"b\"\"", false));
    EXPECT_TRUE(EndsInsideQuote("a, \"b", false));
    EXPECT_FALSE(EndsInsideQuote("a,b\"c", false)); // a quote inside an unquoted value
    EXPECT_FALSE(EndsInsideQuote("end\",x", true));
    EXPECT_TRUE(EndsInsideQuote("still \"\" open", true));
    EXPECT_EQ(QuoteDelimitedValue("two\r\nlines"), "\"two\r\nlines\"");
}

TEST(FilterBands, HzInAKilohertzColumnKeepTheBandTheyAlwaysHad)
{
    auto band = [](const char *text, int format = BandFormat::FreqKHz) {
        return std::string(BandInfoOf(ParseFilterBand(text, format)).name);
    };
    EXPECT_EQ(band("1297262000"), "23cm"); // not the submillimetre band that 1297 GHz would be
    EXPECT_EQ(band("428710000"), "70cm");
    EXPECT_EQ(band("144300000"), "2m");
    EXPECT_EQ(band("14025000"), "20m");
    EXPECT_EQ(band("14025"), "20m");
    EXPECT_EQ(band("14.025", BandFormat::FreqMHz), "20m");
    EXPECT_EQ(band("10368100"), "30m"); // as ever: 10368 lies in the classic 30m range
    // The bands the table gained are found where no classic band holds the number or its thousandth.
    EXPECT_EQ(band("47088000"), "6mm");
    EXPECT_EQ(band("47088000000"), "6mm");
    EXPECT_EQ(band("99999999999999"), "xxxm"); // no band, and no overflow on the way
}

class FixedLayoutTest : public ImportTest {};

TEST_F(FixedLayoutTest, ALineHoldingOnlyACallIsAQsoWithItsErrors)
{
    filter = textFilter("Callsign=1,String,12\nDate=13,YYYYMMDD\nTime=22,HHMM\n"
                        "Band=27,\"160m, 10m lft\"\nMode=32,\"SSB,AM,FM,PSK3\"\n");
    config.Imp_syntax = 1;
    ImportResult result = importText("DL1SHT\r\n");
    EXPECT_EQ(result.outcome, ImportOutcome::Finished);
    ASSERT_EQ(log->Count(), 1);
    const TQsoRec &q = *log->Get(0);
    EXPECT_EQ(q.Call.view(), "DL1SHT");
    EXPECT_EQ(q.Date, today);
    EXPECT_GT(result.counters.errors, 0);
    EXPECT_NE(std::string(q.QsoNote.text()).find("Date="), std::string::npos) << q.QsoNote.text();

    // Titles still are titles: text in the date and time columns, and no digit.
    TearDown();
    SetUp();
    filter = textFilter("Callsign=1,String,12\nDate=13,YYYYMMDD\nTime=22,HHMM\n");
    importText("CALL        DATE     TIME\r\nDL1ABC      202405171405\r\n");
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->Get(0)->Call.view(), "DL1ABC");
}

TEST(FilterCharsets, ChosenPerFilterBesideTheFilterFile)
{
    TempDir temp{"charsets"};
    const std::string iep = temp.file("VELLUM.IEP");
    ImportFilter old = NewFilter(1000), today = NewFilter(1000);
    old.Id = "CSVOLD";
    old.Charset = FilterCharset::Cp1252;
    today.Id = "CSVNEW";
    WriteFilterFile(iep, {old, today}, false);
    EXPECT_EQ(fs::file_size(iep), 2 * FilterRecordSize); // the records stay as they are
    EXPECT_EQ(readText(CharsetFileName(iep)), "CSVOLD=cp1252\n");
    FilterList list(ReadFilterFile(iep).filters);
    EXPECT_EQ(list.At(static_cast<std::size_t>(list.Find("CSVOLD"))).Charset, FilterCharset::Cp1252);
    EXPECT_EQ(list.At(static_cast<std::size_t>(list.Find("CSVNEW"))).Charset, FilterCharset::Utf8);

    old.Charset = FilterCharset::Utf8; // none chosen: no file left to say otherwise
    WriteFilterFile(iep, {old, today}, false);
    EXPECT_FALSE(fs::exists(CharsetFileName(iep)));
}

} // namespace
} // namespace vellum::test
