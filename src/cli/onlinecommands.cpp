// vellum-cli online: the uploads to Club Log, the QRZ.com logbook and
// Wavelog/Cloudlog with the accounts of the program directory's settings
// (SAVE/LOGBOOKS.CFG, SAVE/CLUBLOG.CFG): upload, status, set. Secrets are never
// printed.

#include "cli.h"
#include "exchangejob.h"

#include "logstore/fileio.h"
#include "online/logbooksettings.h"
#include "online/onlinewaiting.h"
#include "online/outboxfile.h"
#include "online/qsoupload.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

namespace vellum::cli {

namespace {

constexpr const char *UploadUsage = "online upload LOG SERVICE [--url URL] [--all]";
constexpr const char *UploadDetails =
    "SERVICE is clublog, qrz or wavelog. Club Log gets one batch of the QSOs not uploaded yet\n"
    "(--all: the whole log, which replaces the log at Club Log); QRZ.com and Wavelog get the QSOs\n"
    "not uploaded yet (--all: every QSO) through the log's outbox, with what it held already.\n"
    "--url: the service's address for this run. Exit 1 when the service refused or failed.";
constexpr const char *StatusUsage = "online status LOG";
constexpr const char *SetUsage = "online set SERVICE [NAME=VALUE ...]";
constexpr const char *SetDetails =
    "Names: clublog: email, password, callsign, api_key, url, enabled; qrz: key, url, enabled;\n"
    "wavelog: url, key, station_id, enabled. Without NAME=VALUE: the settings, secrets hidden.";

OnlineService serviceArgument(const CliContext &context, std::size_t index)
{
    const std::string &name = context.arg(index, "service (clublog, qrz or wavelog)");
    if (std::optional<OnlineService> service = OnlineServiceFromName(name))
        return *service;
    throw CliError("unknown service '" + ShownText(name) + "' (clublog, qrz or wavelog)");
}

OutboxTime nowSeconds() { return static_cast<OutboxTime>(std::time(nullptr)); }

std::string timeText(OutboxTime seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

LogbookSettings loadSettings() { return LoadLogbookSettings(LogbookSettingsFileName(), ClubLogKeyFileName()); }

/// The settings with --url for this run; refused when the account lacks something.
LogbookSettings settingsForRun(CliContext &context, OnlineService service)
{
    LogbookSettings settings = loadSettings();
    if (std::string url = context.takeOption("--url"); !url.empty()) {
        std::string problem = SetLogbookSetting(settings, service, "url", url);
        if (!problem.empty())
            throw CliError("--url: " + problem);
    }
    if (std::string missing = settings.Missing(service); !missing.empty())
        throw CliError(std::string(OnlineServiceTitle(service)) + " is not set up: " + missing +
                       " missing (vellum-cli online set " + std::string(OnlineServiceName(service)) + " ...)");
    return settings;
}

void writeLog(TQsoData &log)
{
    try {
        log.WriteLog(true);
    } catch (const EFileError &e) {
        throw CliError(e.what());
    }
}

std::unique_ptr<Outbox> openOutbox(const std::string &logFile, OnlineService service)
{
    try {
        return std::make_unique<Outbox>(OutboxFileName(logFile, service), service);
    } catch (const EFileError &e) {
        throw CliError(e.what());
    }
}

std::string outcomeJson(const UploadOutcome &outcome)
{
    return "\"outcome\":" + JsonUtf8String(OutcomeKindName(outcome.kind)) +
           ",\"message\":" + JsonUtf8String(outcome.message);
}

/// Club Log: one batch of the QSOs not uploaded (or the whole log, replacing Club Log's).
int uploadClubLogBatch(CliContext &context, const LogbookSettings &settings, const std::string &logFile, bool all)
{
    LogJob job = OpenLogJob(context, logFile, false);
    // Held while the batch goes: the program does not send Club Log this log's QSOs meanwhile.
    std::unique_ptr<Outbox> outbox = openOutbox(logFile, OnlineService::ClubLog);
    std::vector<const TQsoRec *> qsos;
    for (const TQsoRec *qso : *job.log)
        if (all || WantsUpload(qso->Extra, OnlineService::ClubLog))
            qsos.push_back(qso);
    if (qsos.empty() && !all) {
        std::cout << "{\"service\":\"clublog\",\"uploaded\":0,\"message\":\"nothing to upload\"}\n";
        return 0;
    }
    const AdifSources sources{*job.countries, job.log->Notes()};
    std::string file = AdifHeaderLine();
    for (const TQsoRec *qso : qsos)
        file += UploadRecordOf(*qso, sources) + "\n";
    const OnlineAccount account = settings.AccountFor(OnlineService::ClubLog);
    const UploadOutcome outcome = WaitForServiceRequest(
        ClubLogBatchRequest(account.clubLog, file, all ? ClubLogBatchMode::ReplaceLog : ClubLogBatchMode::Merge,
                            account.clubLogAddress),
        &ReadClubLogBatchAnswer, settings.timeoutSeconds);
    std::int64_t marked = 0;
    if (outcome.Delivered()) {
        std::vector<UploadStateChange> states;
        const std::string today = UploadDateOf(nowSeconds());
        for (const TQsoRec *qso : qsos)
            if (ReadUploadStatus(qso->Extra, OnlineService::ClubLog) != UploadStatus::DoNotUpload)
                states.push_back({OnlineService::ClubLog, UploadKeyOf(*qso), true, today});
        marked = ApplyUploadStates(*job.log, states);
        if (marked > 0)
            writeLog(*job.log);
    }
    std::cout << "{\"service\":\"clublog\",\"uploaded\":" << (outcome.Delivered() ? qsos.size() : 0)
              << ",\"marked\":" << marked << ",\"replaced\":" << (all && outcome.Delivered() ? "true" : "false") << ","
              << RedactSecrets(outcomeJson(outcome), account.Secrets()) << "}\n";
    return outcome.Delivered() ? 0 : 1;
}

/// QRZ.com and Wavelog: the QSOs not uploaded queued in the outbox, and the outbox sent.
int uploadThroughOutbox(CliContext &context, const LogbookSettings &settings, OnlineService service,
                        const std::string &logFile, bool all)
{
    LogJob job = OpenLogJob(context, logFile, false);
    std::unique_ptr<Outbox> outbox = openOutbox(logFile, service);
    const std::vector<const TQsoRec *> qsos(job.log->begin(), job.log->begin() + job.log->Count());
    const std::vector<OutboxRequest> adds =
        UploadAdds(qsos, service, outbox->Entries(), AdifSources{*job.countries, job.log->Notes()}, all);
    std::size_t queued = 0;
    try {
        queued = outbox->EnqueueAdds(adds, nowSeconds());
        outbox->Retry(); // what failed for good before is tried once more
    } catch (const EFileError &e) {
        throw CliError(e.what());
    }
    const OnlineAccount account = settings.AccountFor(service);
    const OutboxRun run = WaitForOutbox(*outbox, account, settings.timeoutSeconds);
    std::vector<UploadStateChange> states;
    const std::string today = UploadDateOf(nowSeconds());
    for (std::size_t i = 0; i < run.sent.size(); ++i)
        if (const OutboxEntry *entry = outbox->Find(run.sent[i]); entry && entry->action != OutboxAction::Delete)
            states.push_back({service, entry->key, true, today, run.serviceIds[i]});
    const std::int64_t marked = ApplyUploadStates(*job.log, states);
    if (marked > 0)
        writeLog(*job.log);
    const OutboxCounts counts = outbox->Counts();
    std::cout << "{\"service\":" << JsonUtf8String(OnlineServiceName(service)) << ",\"queued\":" << queued
              << ",\"sent\":" << run.sent.size() << ",\"marked\":" << marked << ",\"failed\":" << run.failed
              << ",\"waiting\":" << counts.queued << ",\"refused\":" << counts.failed
              << ",\"stopped\":" << JsonUtf8String(run.stopped) << ",\"message\":" << JsonUtf8String(run.lastError)
              << "}\n";
    if (!run.stopped.empty())
        throw CliError(run.stopped);
    return run.failed > 0 || counts.queued > 0 ? 1 : 0;
}

int runUpload(CliContext &context)
{
    const bool all = context.takeFlag("--all");
    const OnlineService service = serviceArgument(context, 1);
    const LogbookSettings settings = settingsForRun(context, service);
    const std::string &logFile = context.arg(0, "log file");
    if (service == OnlineService::ClubLog)
        return uploadClubLogBatch(context, settings, logFile, all);
    return uploadThroughOutbox(context, settings, service, logFile, all);
}

std::string readFile(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string keyJson(const QsoKey &key)
{
    return "\"call\":" + JsonString(key.call) + ",\"date\":" + JsonUtf8String(key.date) +
           ",\"time\":" + JsonUtf8String(key.time) + ",\"band\":" + JsonUtf8String(key.band) +
           ",\"mode\":" + JsonUtf8String(key.mode);
}

/// The outbox as its file stands (read without its lock: the program may hold it).
std::string outboxJson(const std::string &logFile, OnlineService service)
{
    const OutboxContents contents = ReadOutboxText(readFile(OutboxFileName(logFile, service)));
    std::size_t queued = 0, failed = 0, sent = contents.sentDropped;
    std::optional<OutboxTime> next;
    std::string failures;
    for (const auto &[id, entry] : contents.entries) {
        switch (entry.state) {
        case OutboxState::Sent: ++sent; break;
        case OutboxState::Failed:
            ++failed;
            failures += std::string(failures.empty() ? "" : ",") + "{" + keyJson(entry.key) +
                        ",\"action\":" + JsonUtf8String(OutboxActionName(entry.action)) +
                        ",\"attempts\":" + std::to_string(entry.attempts) +
                        ",\"error\":" + JsonUtf8String(entry.lastError) + "}";
            break;
        case OutboxState::Queued:
        case OutboxState::Sending:
            ++queued;
            if (!next || entry.nextAttempt < *next)
                next = entry.nextAttempt;
            break;
        }
    }
    std::string json = "{\"queued\":" + std::to_string(queued) + ",\"sent\":" + std::to_string(sent) +
                       ",\"failed\":" + std::to_string(failed) +
                       ",\"nextAttempt\":" + (next ? JsonUtf8String(timeText(*next)) : std::string("null"));
    if (!contents.Clean())
        json += ",\"damaged\":" + JsonUtf8String(contents.DroppedText());
    return json + ",\"failures\":[" + failures + "]}";
}

int runStatus(CliContext &context)
{
    const std::string &logFile = context.arg(0, "log file");
    LogJob job = OpenLogJob(context, logFile, false);
    const LogbookSettings settings = loadSettings();
    std::string services;
    for (OnlineService service : AllOnlineServices) {
        std::map<UploadStatus, std::size_t> states;
        for (const TQsoRec *qso : *job.log)
            ++states[ReadUploadStatus(qso->Extra, service)];
        services += std::string(services.empty() ? "" : ",") +
                    "{\"service\":" + JsonUtf8String(OnlineServiceName(service)) +
                    ",\"title\":" + JsonUtf8String(OnlineServiceTitle(service)) +
                    ",\"enabled\":" + (settings.Enabled(service) ? "true" : "false") +
                    ",\"missing\":" + JsonUtf8String(settings.Missing(service)) +
                    ",\"outbox\":" + outboxJson(logFile, service) +
                    ",\"log\":{\"uploaded\":" + std::to_string(states[UploadStatus::Uploaded]) +
                    ",\"modified\":" + std::to_string(states[UploadStatus::Modified]) + ",\"notUploaded\":" +
                    std::to_string(states[UploadStatus::NotUploaded] + states[UploadStatus::Unrecognised]) +
                    ",\"doNotUpload\":" + std::to_string(states[UploadStatus::DoNotUpload]) + "}}";
    }
    std::cout << "{\"log\":" << JsonUtf8String(logFile) << ",\"qsos\":" << job.log->Count() << ",\"services\":["
              << services << "]}\n";
    return 0;
}

/// The service's settings as JSON, secrets only said to be set or not.
std::string settingsJson(const LogbookSettings &settings, OnlineService service)
{
    std::string json = "{\"service\":" + JsonUtf8String(OnlineServiceName(service));
    for (std::string_view name : LogbookSettingNames(service)) {
        if (name == "enabled")
            continue;
        const std::string value = LogbookSettingValue(settings, service, name);
        json += ",\"" + std::string(name) + "\":" +
                (IsSecretSetting(service, name) ? (value.empty() ? std::string("\"\"") : std::string("\"***\""))
                                                : JsonUtf8String(value));
    }
    return json + ",\"enabled\":" + (settings.Enabled(service) ? "true" : "false") +
           ",\"missing\":" + JsonUtf8String(settings.Missing(service)) + "}";
}

int runSet(CliContext &context)
{
    const OnlineService service = serviceArgument(context, 0);
    LogbookSettings settings = loadSettings();
    std::vector<std::string> changed;
    for (std::size_t i = 1; i < context.args.size(); ++i) {
        const std::string &pair = context.args[i];
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0)
            throw CliError("argument " + std::to_string(i + 1) + " is no NAME=VALUE; nothing was written");
        const std::string name = pair.substr(0, equals);
        if (std::string problem = SetLogbookSetting(settings, service, name, pair.substr(equals + 1)); !problem.empty())
            throw CliError(name + ": " + problem + "; nothing was written");
        changed.push_back(name);
    }
    if (!changed.empty()) {
        try {
            SaveLogbookSettings(settings, LogbookSettingsFileName(), ClubLogKeyFileName());
        } catch (const EFileError &e) {
            throw CliError(e.what());
        }
    }
    std::cout << settingsJson(settings, service) << "\n";
    return 0;
}

} // namespace

VELLUM_CLI_COMMAND_WITH_HELP("online upload", UploadUsage, UploadDetails, runUpload);
VELLUM_CLI_COMMAND("online status", StatusUsage, runStatus);
VELLUM_CLI_COMMAND_WITH_HELP("online set", SetUsage, SetDetails, runSet);

} // namespace vellum::cli
