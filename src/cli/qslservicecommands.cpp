// vellum-cli lotw | eqsl: merging the confirmations of a LoTW report or an eQSL
// inbox download into a log file, with the summary as JSON; downloading them with
// the settings of SAVE/QSLSERV.CFG; uploading to LoTW through tqsl.

#include "cli.h"
#include "exchangejob.h"

#include "country/countryfile.h"
#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/qsotables.h"
#include "qslservice/lotwupload.h"
#include "qslservice/qslmerge.h"
#include "qslservice/qslquery.h"
#include "qslservice/qslwaiting.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

namespace vellum::cli {

namespace {

constexpr const char *LotwMergeUsage = "lotw merge LOG REPORT.adi [--add-unmatched] [--take-lotw-entity]";
constexpr const char *EqslMergeUsage = "eqsl merge LOG INBOX.adi [--add-unmatched]";
constexpr const char *LotwDownloadUsage = "lotw download LOG [--url URL] [--add-unmatched] [--take-lotw-entity]";
constexpr const char *EqslDownloadUsage = "eqsl download LOG [--url URL] [--add-unmatched]";
constexpr const char *LotwUploadUsage = "lotw upload LOG [--location NAME] [--tqsl PROGRAM]";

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

/// An entity as the country data's prefix and ADIF's number (null when none).
std::string numberedEntityJson(const TCountryData &countries, std::int16_t country, int number)
{
    return "{\"prefix\":" + JsonString(countries.CountryPrefix(country)) +
           ",\"dxcc\":" + (number > 0 ? std::to_string(number) : std::string("null")) + "}";
}

std::string disagreementJson(const EntityDisagreement &d, const TCountryData &countries)
{
    return "{\"call\":" + JsonString(d.call) + ",\"date\":\"" + IsoDateText(d.date) + "\",\"time\":\"" +
           FormatAdifTime(d.time) + "\",\"band\":" + JsonString(BandInfoOf(d.band).name) +
           ",\"log\":" + numberedEntityJson(countries, d.logCountry, d.logNumber) +
           ",\"lotw\":" + numberedEntityJson(countries, d.lotwCountry, d.lotwNumber) +
           ",\"taken\":" + (d.taken ? "true" : "false") + "}";
}

std::string summaryJson(const QslMergeSummary &summary, const TCountryData &countries)
{
    const QslCredits &fresh = summary.newCredits;
    std::ostringstream out;
    out << "{\"read\":" << summary.read << ",\"matched\":" << summary.matched
        << ",\"newlyConfirmed\":" << summary.newlyConfirmed << ",\"alreadyConfirmed\":" << summary.alreadyConfirmed
        << ",\"repeated\":" << summary.repeated << ",\"notConfirmed\":" << summary.notConfirmed
        << ",\"unreadable\":" << summary.unreadable << ",\"added\":" << summary.added
        << ",\"unmatched\":" << jsonList(summary.unmatched, unmatchedJson)
        << ",\"newEntities\":" << jsonList(fresh.entities, [&](std::int16_t c) { return entityJson(countries, c); })
        << ",\"newZones\":" << jsonList(fresh.zones, [](int zone) { return std::to_string(zone); })
        << ",\"newStates\":" << jsonList(fresh.states, [](const std::string &s) { return JsonString(s); })
        << ",\"newBandSlots\":"
        << jsonList(fresh.entityBands,
                    [&](const auto &slot) {
                        return "{\"entity\":" + JsonString(countries.CountryPrefix(slot.first)) +
                               ",\"band\":" + JsonString(BandInfoOf(slot.second).name) + "}";
                    })
        << ",\"newModeSlots\":"
        << jsonList(fresh.entityModes,
                    [&](const auto &slot) {
                        return "{\"entity\":" + JsonString(countries.CountryPrefix(slot.first)) +
                               ",\"group\":" + JsonString(ModeGroupName(slot.second)) + "}";
                    })
        << ",\"entityDisagreements\":"
        << jsonList(summary.entityDisagreements,
                    [&](const EntityDisagreement &d) { return disagreementJson(d, countries); })
        << ",\"entitiesTaken\":" << summary.entitiesTaken << "}";
    return out.str();
}

void writeLog(TQsoData &log)
{
    try {
        log.WriteLog(true);
    } catch (const EFileError &e) {
        throw CliError(e.what());
    }
}

/// Merges the report into the log file, writes it when something changed and prints the summary.
/// The exception calls learned from LoTW's entities are kept, as the program keeps them.
void saveLearnedCalls(CliContext &context, const LogJob &job)
{
    if (!job.countries->CountryModified)
        return;
    std::error_code ec;
    std::filesystem::create_directories(SaveDir(), ec);
    try {
        if (!SaveCountryFile(*job.countries, CountryTarget::MainFile, job.log->settings().cycleFiles(),
                             context.notifier))
            throw CliError("the country file could not be written");
    } catch (const EFileError &e) {
        throw CliError(e.what());
    }
}

void mergeIntoLog(CliContext &context, const std::string &logFile, const QslReport &report, QslService service,
                  bool addUnmatched, bool takeLotwEntity = false)
{
    LogJob job = OpenLogJob(context, logFile, false);
    QslMergeOptions options;
    options.addUnmatched = addUnmatched;
    options.today = TodayDayNumber();
    options.countries = job.countries.get();
    options.learnedCalls = job.countries.get();
    options.takeLotwEntity = takeLotwEntity;
    QslMergeSummary summary = MergeQslReport(*job.log, report, service, options);
    if (summary.Changed())
        writeLog(*job.log);
    saveLearnedCalls(context, job);
    std::cout << summaryJson(summary, *job.countries) << "\n";
}

/// --take-lotw-entity, which only LoTW's commands know.
bool takeLotwEntityFlag(CliContext &context, QslService service)
{
    return service == QslService::Lotw && context.takeFlag("--take-lotw-entity");
}

int runMerge(CliContext &context, QslService service)
{
    bool addUnmatched = context.takeFlag("--add-unmatched");
    bool takeLotwEntity = takeLotwEntityFlag(context, service);
    const std::string &logFile = context.arg(0, "log file");
    const std::string &reportFile = context.arg(1, service == QslService::Lotw ? "LoTW report" : "eQSL inbox file");
    std::string bytes = readWholeFile(reportFile);
    QslReport report = ReadQslReport(bytes, service);
    if (!report.isAdif)
        throw CliError(reportFile + ": not an ADIF file (the service may have answered with a page)");
    if (std::string cut = ReportCutOff(report, service, ReportSource::File); !cut.empty())
        throw CliError(reportFile + ": " + cut + "; nothing was merged");
    mergeIntoLog(context, logFile, report, service, addUnmatched, takeLotwEntity);
    return 0;
}

/// Downloads with the settings of the program directory, merges, and keeps the next
/// download's starting point only when all of it worked.
int runDownload(CliContext &context, QslService service)
{
    bool addUnmatched = context.takeFlag("--add-unmatched");
    bool takeLotwEntity = takeLotwEntityFlag(context, service);
    std::string url = context.takeOption("--url");
    const std::string &logFile = context.arg(0, "log file");
    QslServiceSettings settings = LoadQslSettings(QslSettingsFileName());
    if (!url.empty())
        (service == QslService::Lotw ? settings.lotwUrl : settings.eqslUrl) = url;
    std::string started = EqslSinceText(TodayDayNumber(), NowUtcSeconds());
    QslDownload download = WaitForQslDownload(service, settings);
    if (!download.ok)
        throw CliError(download.error);
    QslReport report = ReadQslReport(download.bytes, service);
    mergeIntoLog(context, logFile, report, service, addUnmatched, takeLotwEntity);
    try {
        KeepDownloadPoint(QslSettingsFileName(), service, report, started, TodayDayNumber());
    } catch (const EFileError &e) {
        throw CliError(e.what());
    }
    return 0;
}

/// Uploads the QSOs not yet uploaded through tqsl and marks them sent when it worked.
int runUpload(CliContext &context)
{
    QslServiceSettings settings = LoadQslSettings(QslSettingsFileName());
    std::string location = context.takeOption("--location", settings.stationLocation);
    std::string program = context.takeOption("--tqsl", settings.tqslProgram);
    const std::string &logFile = context.arg(0, "log file");
    if (location.empty())
        throw CliError("no station location (--location NAME, or the QSL services setup)");
    LogJob job = OpenLogJob(context, logFile, false);
    std::vector<const TQsoRec *> qsos = QsosNotUploaded(*job.log);
    if (qsos.empty()) {
        std::cout << "{\"uploaded\":0,\"status\":0,\"message\":\"nothing to upload\"}\n";
        return 0;
    }
    std::string file = std::filesystem::temp_directory_path().string() + "/lotw-upload-" + std::to_string(::getpid()) + ".adi";
    UploadFile upload = MakeUploadFile(qsos, AdifSources{*job.countries, job.log->Notes()});
    {
        std::ofstream out(file, std::ios::binary);
        out << upload.adif;
        out.close();
        if (!out)
            throw CliError(file + ": cannot be written");
    }
    // No time limit: tqsl may wait for the certificate's password.
    TqslRun run = WaitForProgram(program, TqslArguments(location, file));
    std::remove(file.c_str());
    TqslOutcome outcome = TqslResult(run, upload);
    if (run.exitCode < 0)
        throw CliError(outcome.message);
    std::set<QsoKey> keys;
    for (std::size_t qso : outcome.markSent)
        keys.insert(KeyOf(*qsos[qso]));
    std::int64_t marked = keys.empty() ? 0 : MarkUploaded(*job.log, keys, TodayDayNumber());
    if (marked > 0)
        writeLog(*job.log);
    std::cout << "{\"uploaded\":" << marked << ",\"status\":" << run.exitCode
              << ",\"message\":" << JsonString(outcome.message) << ",\"offered\":" << qsos.size() << "}\n";
    return outcome.failed ? 1 : 0;
}

} // namespace

VELLUM_CLI_COMMAND("lotw merge", LotwMergeUsage, [](CliContext &context) { return runMerge(context, QslService::Lotw); });
VELLUM_CLI_COMMAND("eqsl merge", EqslMergeUsage, [](CliContext &context) { return runMerge(context, QslService::Eqsl); });
VELLUM_CLI_COMMAND("lotw download", LotwDownloadUsage,
                   [](CliContext &context) { return runDownload(context, QslService::Lotw); });
VELLUM_CLI_COMMAND("eqsl download", EqslDownloadUsage,
                   [](CliContext &context) { return runDownload(context, QslService::Eqsl); });
VELLUM_CLI_COMMAND("lotw upload", LotwUploadUsage, runUpload);

} // namespace vellum::cli
