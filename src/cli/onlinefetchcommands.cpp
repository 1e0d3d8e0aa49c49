// vellum-cli online fetch: the confirmations of the user's QRZ.com logbook
// fetched with the account of the online logbooks' settings (SAVE/LOGBOOKS.CFG)
// and merged into a log file, with the summary as JSON.

#include "cli.h"
#include "qslmergecli.h"

#include "qslservice/qslwaiting.h"

namespace vellum::cli {

namespace {

constexpr const char *OnlineFetchUsage = "online fetch LOG qrz [--url URL] [--add-unmatched]";
constexpr const char *OnlineFetchHelp =
    "Fetches every QSO of the QRZ.com logbook with the API key of the online logbooks' settings\n"
    "(vellum-cli online set qrz key=...) and merges QRZ's confirmations into the log as the LoTW\n"
    "merge does: each QSO matched once, by call, band, mode group and a time within 30 minutes.\n"
    "A matched QSO keeps QRZ's id of it (APP_QRZLOG_LOGID); a confirmed one is marked\n"
    "APP_VELLUM_QRZCOM_QSL_RCVD. --url asks another address; --add-unmatched adds the confirmed\n"
    "QSOs the log lacks. The log is written only when something changed.\n";

int runFetch(CliContext &context)
{
    bool addUnmatched = context.takeFlag("--add-unmatched");
    std::string url = context.takeOption("--url");
    const std::string &logFile = context.arg(0, "log file");
    const std::string &service = context.arg(1, "service (qrz)");
    if (service != "qrz")
        throw CliError("only the QRZ.com logbook (qrz) can be fetched, not '" + service + "'");
    QrzFetchSettings settings = LoadQrzFetchSettings();
    if (!url.empty())
        settings.address = url;
    QrzFetchResult fetched = WaitForQrzFetch(settings);
    if (!fetched.ok)
        throw CliError(fetched.error);
    MergeReportIntoLogFile(context, logFile, fetched.report, QslService::Qrz, addUnmatched);
    return 0;
}

} // namespace

VELLUM_CLI_COMMAND_WITH_HELP("online fetch", OnlineFetchUsage, OnlineFetchHelp, runFetch);

} // namespace vellum::cli
