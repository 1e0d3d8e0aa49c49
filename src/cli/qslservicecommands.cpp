// vellum-cli lotw | eqsl: merging the confirmations of a LoTW report or an eQSL
// inbox download into a log file, with the summary as JSON; downloading them with
// the settings of SAVE/QSLSERV.CFG; uploading to LoTW through tqsl.

#include "cli.h"
#include "exchangejob.h"
#include "qslmergecli.h"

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
    MergeReportIntoLogFile(context, logFile, report, service, addUnmatched, takeLotwEntity);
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
    MergeReportIntoLogFile(context, logFile, report, service, addUnmatched, takeLotwEntity);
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
        WriteLogFile(*job.log);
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
