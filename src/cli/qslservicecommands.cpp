// vellum-cli lotw | eqsl: merging the confirmations of a LoTW report or an eQSL
// inbox download into a log file, with the summary as JSON.

#include "cli.h"
#include "exchangejob.h"

#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/qsotables.h"
#include "qslservice/qslmerge.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace vellum::cli {

namespace {

constexpr const char *LotwMergeUsage = "lotw merge LOG REPORT.adi [--add-unmatched]";
constexpr const char *EqslMergeUsage = "eqsl merge LOG INBOX.adi [--add-unmatched]";

std::string readWholeFile(const std::string &fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw CliError(fileName + ": cannot be read");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string entityJson(const TCountryData &countries, std::int16_t country)
{
    return "{\"prefix\":" + JsonString(countries.CountryPrefix(country)) +
           ",\"name\":" + JsonString(countries.CountryName(country)) + "}";
}

template <class Items, class Write>
std::string jsonList(const Items &items, Write write)
{
    std::string out = "[";
    for (const auto &item : items)
        out += (out.size() > 1 ? "," : "") + write(item);
    return out + "]";
}

std::string unmatchedJson(const QslReportRecord &record)
{
    return "{\"call\":" + JsonString(record.call) + ",\"date\":\"" + IsoDateText(record.date) + "\",\"time\":\"" +
           FormatAdifTime(record.time) + "\",\"band\":" + JsonString(record.bandText) +
           ",\"mode\":" + JsonString(record.modeText) + "}";
}

std::string summaryJson(const QslMergeSummary &summary, const TCountryData &countries)
{
    const QslCredits &fresh = summary.newCredits;
    std::ostringstream out;
    out << "{\"read\":" << summary.read << ",\"matched\":" << summary.matched
        << ",\"newlyConfirmed\":" << summary.newlyConfirmed << ",\"alreadyConfirmed\":" << summary.alreadyConfirmed
        << ",\"notConfirmed\":" << summary.notConfirmed << ",\"unreadable\":" << summary.unreadable
        << ",\"added\":" << summary.added << ",\"unmatched\":" << jsonList(summary.unmatched, unmatchedJson)
        << ",\"newEntities\":"
        << jsonList(fresh.entities, [&](std::int16_t c) { return entityJson(countries, c); })
        << ",\"newZones\":" << jsonList(fresh.zones, [](int zone) { return std::to_string(zone); })
        << ",\"newStates\":" << jsonList(fresh.states, [](const std::string &s) { return JsonString(s); })
        << ",\"newBandSlots\":" << jsonList(fresh.entityBands, [&](const auto &slot) {
               return "{\"entity\":" + JsonString(countries.CountryPrefix(slot.first)) +
                      ",\"band\":" + JsonString(BandInfoOf(slot.second).name) + "}";
           })
        << ",\"newModeSlots\":" << jsonList(fresh.entityModes, [&](const auto &slot) {
               return "{\"entity\":" + JsonString(countries.CountryPrefix(slot.first)) +
                      ",\"group\":" + JsonString(ModeGroupName(slot.second)) + "}";
           })
        << "}";
    return out.str();
}

int runMerge(CliContext &context, QslService service, const char *usage)
{
    if (context.takeFlag("--help")) {
        std::cout << "usage: vellum-cli " << usage << "\n";
        return 0;
    }
    QslMergeOptions options;
    options.addUnmatched = context.takeFlag("--add-unmatched");
    const std::string &logFile = context.arg(0, "log file");
    const std::string &reportFile = context.arg(1, service == QslService::Lotw ? "LoTW report" : "eQSL inbox file");
    std::string bytes = readWholeFile(reportFile);
    QslReport report = ReadQslReport(bytes, service);
    if (!report.isAdif)
        throw CliError(reportFile + ": not an ADIF file (the service may have answered with a page)");

    LogJob job = OpenLogJob(context, logFile, false);
    options.today = TodayDayNumber();
    options.countries = job.countries.get();
    QslMergeSummary summary = MergeQslReport(*job.log, report, service, options);
    try {
        if (summary.Changed())
            job.log->WriteLog(true);
    } catch (const EFileError &e) {
        throw CliError(e.what());
    }
    std::cout << summaryJson(summary, *job.countries) << "\n";
    return 0;
}

} // namespace

VELLUM_CLI_COMMAND("lotw merge", LotwMergeUsage,
                   [](CliContext &context) { return runMerge(context, QslService::Lotw, LotwMergeUsage); });
VELLUM_CLI_COMMAND("eqsl merge", EqslMergeUsage,
                   [](CliContext &context) { return runMerge(context, QslService::Eqsl, EqslMergeUsage); });

} // namespace vellum::cli
