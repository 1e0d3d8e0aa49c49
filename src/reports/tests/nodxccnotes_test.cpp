// The DXCC reports name the QSOs that count for no DXCC because Club Log's data
// has their call's operation on their date as invalid, and say why.

#include "reportfixture.h"

#include "country/clublog.h"
#include "country/clublogresolution.h"
#include "reports/reportcatalog.h"

namespace vellum::test {
namespace {

class NoDxccNotesTest : public ReportTest {
protected:
    NoDxccNotesTest()
    {
        // The small sample of the Club Log reader's corpus: TX5XX is invalid in the first half of 2016.
        dated = std::make_unique<ClubLogResolution>(ReadClubLogFile(VELLUM_CLUBLOG_SAMPLE "/small.xml"), countries);
    }

    ProducedReport produce(std::string_view name, const ClubLogResolution *records)
    {
        const ReportSpec *spec = FindReport(name);
        EXPECT_NE(spec, nullptr) << name;
        ReportInputs inputs{model, *log, notifier};
        inputs.dated = records;
        return spec ? ProduceReport(*spec, inputs) : ProducedReport{};
    }

    /// A log with two QSOs of TX5XX in its invalid period (resolved to no country),
    /// one after it, one in it resolved before the data was taken in, and another call.
    void addLog()
    {
        Add(Qso("K1AA", "K"));
        Add(Qso("TX5XX", "K").date(2016, 1, 1).country(0, 0));
        Add(Qso("TX5XX", "K").date(2016, 6, 30).time(23, 0).country(0, 0));
        Add(Qso("TX5XX", "K").date(2016, 7, 1));
        Add(Qso("TX5XX", "K").date(2016, 3, 1));
        Add(Qso("XX1ZZ", "K").date(2016, 3, 1).country(0, 0)); // no country, but no invalid operation
    }

    std::unique_ptr<ClubLogResolution> dated;
};

const std::vector<std::string> TwoQsos = {
    "2 QSOs count for no DXCC:",
    "TX5XX 2016-01-01: Not valid for DXCC (Club Log: invalid operation 2016-01-01..2016-06-30)",
    "TX5XX 2016-06-30: Not valid for DXCC (Club Log: invalid operation 2016-01-01..2016-06-30)",
};

TEST_F(NoDxccNotesTest, EveryDxccReportNamesTheInvalidOperationsBelowItsTable)
{
    addLog();
    for (const char *name : {"DXCC Listing", "DXCC Listing (include deleted)", "DXCC Needed Listing", "DXCC Summary",
                             "DXCC Summary (include deleted)", "DXCC Submission", "DXCC Five Band Submission"})
        EXPECT_EQ(produce(name, dated.get()).notes, TwoQsos) << name;
}

TEST_F(NoDxccNotesTest, NothingWithoutClubLogDataOrInvalidOperationsOrForOtherAwards)
{
    addLog();
    EXPECT_TRUE(produce("DXCC Listing", nullptr).notes.empty());
    EXPECT_TRUE(produce("WAS Listing", dated.get()).notes.empty());
    EXPECT_TRUE(produce("WAZ Summary", dated.get()).notes.empty());

    auto clean = std::make_unique<TQsoData>(log->Services());
    log.swap(clean);
    Add(Qso("K1AA", "K"));
    Add(Qso("TX5XX", "K").date(2016, 7, 1));
    EXPECT_TRUE(produce("DXCC Summary", dated.get()).notes.empty());
}

TEST_F(NoDxccNotesTest, OneQsoIsCountedInTheSingular)
{
    Add(Qso("tx5xx", "K").date(2016, 3, 1).country(0, 0));
    EXPECT_EQ(produce("DXCC Listing", dated.get()).notes,
              (std::vector<std::string>{
                  "1 QSO counts for no DXCC:",
                  "tx5xx 2016-03-01: Not valid for DXCC (Club Log: invalid operation 2016-01-01..2016-06-30)"}));
}

} // namespace
} // namespace vellum::test
