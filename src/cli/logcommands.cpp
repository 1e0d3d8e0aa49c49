// vellum-cli log info | dump | convert | generate

#include "cli.h"
#include "outputcheck.h"

#include "logstore/exacttext.h"
#include "logstore/fileio.h"
#include "logstore/loggen.h"
#include "logstore/qsodata.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <iostream>
#include <limits>
#include <sstream>

namespace vellum::cli {

namespace {

/// Reads a log file; a failure (already told on stderr) becomes a CliError.
/// Makes the directory an output file goes into.
void makeParentDir(const std::string &fileName)
{
    std::error_code ec;
    auto parent = std::filesystem::path(fileName).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
}

std::unique_ptr<TQsoData> loadLog(CliContext &context, const std::string &fileName)
{
    auto log = std::make_unique<TQsoData>(context.services);
    int errorsBefore = context.notifier.errors;
    if (!log->ReadLog(fileName, LoadMode::Load, DuplicateMode::EmptyLog)) {
        // The reader has said what is wrong, naming the file.
        throw CliError(context.notifier.errors == errorsBefore ? fileName + ": cannot be read as a log" : "");
    }
    return log;
}

char formatLetter(const std::string &fileName)
{
    TBufferedFileStream stream(fileName, FileMode::Read);
    std::uint8_t header[9];
    return stream.ReadSome(header, sizeof header) == sizeof header ? static_cast<char>(header[8]) : '?';
}

template <typename Names>
std::string jsonArray(const Names &names)
{
    std::string out = "[";
    bool first = true;
    for (const auto &name : names) {
        out += (first ? "" : ",") + JsonString(name);
        first = false;
    }
    return out + "]";
}

/// "qsos", "notes" and "swl": how many records of each kind the log holds.
std::string countsJson(const TQsoData &log)
{
    return "\"qsos\":" + std::to_string(log.Count()) + ",\"notes\":" + std::to_string(log.Notes().Count()) +
           ",\"swl\":" + std::to_string(log.SwlList().Count());
}

int logInfo(CliContext &context)
{
    const std::string &file = context.arg(1, "log file");
    auto log = loadLog(context, file);
    std::vector<std::string> selections;
    for (std::size_t i = 1; i < log->Selections().size(); ++i)
        selections.push_back(log->Selections()[i].Name.str());
    std::cout << "{\"format\":" << JsonString(std::string(1, formatLetter(file)))
              << ",\"header_word\":" << log->LogHeaderWord() << "," << countsJson(*log)
              << ",\"groups\":" << jsonArray(log->GroupNames()) << ",\"selections\":" << jsonArray(selections) << "}\n";
    return 0;
}

/// The extended fields as one JSON object of texts, in the order of their names' numbers:
/// a field's exact text where the QSO keeps one beside it (the kept texts are UTF-8 themselves).
std::string jsonExtra(const ExtraFields &fields)
{
    std::string out = "{";
    fields.ForEach([&](std::string_view name, std::string_view value) {
        std::string utf8 = IsExactTextField(name) ? std::string(value) : ExactText(fields, name, value);
        out += (out.size() > 1 ? "," : "") + JsonString(name) + ":" + JsonUtf8String(utf8);
    });
    return out + "}";
}

void dumpQso(std::ostream &out, const TQsoRec &r)
{
    std::optional<std::uint64_t> hz = r.Extra.FrequencyHz();
    out << "{\"Call\":" << JsonString(r.Call.view()) << ",\"Time\":" << r.Time << ",\"Date\":" << r.Date
        << ",\"Band\":" << +r.Band << ",\"Mode\":" << +r.Mode << ",\"AwdFlags\":" << r.AwdFlags
        << ",\"RstRcvd\":" << r.RstRcvd << ",\"RstSent\":" << r.RstSent << ",\"State\":" << +r.State
        << ",\"Iota\":" << JsonString(r.Iota.view()) << ",\"County\":" << r.County
        << ",\"Grid\":" << JsonString(r.Grid.view()) << ",\"QslDate\":" << r.QslDate
        << ",\"QslMethod\":" << +r.QslMethod << ",\"Satellite\":" << +r.Satellite << ",\"Group\":" << +r.Group
        << ",\"PrtSeqNr\":" << r.PrtSeqNr << ",\"Recvd\":" << JsonString(r.Recvd.view()) << ",\"Country\":" << r.Country
        << ",\"Zone\":" << +r.Zone << ",\"QslFlags\":" << +r.QslFlags << ",\"CustAwd\":" << JsonString(r.CustAwd.view())
        << ",\"CustValue\":" << JsonString(r.CustValue.view()) << ",\"WpxPfx\":" << JsonString(r.WpxPfx.view())
        << ",\"QsoNote\":" << JsonUtf8String(ExactText(r.Extra, ExtraField::Comment, r.QsoNote.text()))
        << ",\"FreqHz\":" << (hz ? std::to_string(*hz) : std::string("null")) << ",\"Extra\":" << jsonExtra(r.Extra)
        << "}\n";
}

int logDump(CliContext &context)
{
    bool notes = context.takeFlag("--notes");
    bool swl = context.takeFlag("--swl");
    auto log = loadLog(context, context.arg(1, "log file"));
    std::ostream &out = std::cout;
    if (notes) {
        for (const TNoteRec *note : log->Notes())
            out << "{\"Call\":" << JsonString(note->Call.view()) << ",\"Text\":" << JsonString(note->Text) << "}\n";
    } else if (swl) {
        for (const TSwlRec *s : log->SwlList())
            out << "{\"Call\":" << JsonString(s->Call.view()) << ",\"Date\":" << s->Date << ",\"Time\":" << s->Time
                << ",\"Band\":" << +s->Band << ",\"Mode\":" << +s->Mode << ",\"Group\":" << +s->Group
                << ",\"Printed\":" << +s->Printed << "}\n";
    } else {
        for (const TQsoRec *rec : *log)
            dumpQso(out, *rec);
    }
    return 0;
}

/// --force: an existing log named as the output is replaced (never a log the command reads).
OutputKind logOutputKind(CliContext &context)
{
    return context.takeFlag("--force") ? OutputKind::ReplacedLog : OutputKind::NewLog;
}

/// Writes the log to the output file, empty or not: the output appears whole, with
/// its extended data, or the old file stays.
void writeLogTo(TQsoData &log, const std::string &output)
{
    log.SetLogFileName(output);
    makeParentDir(output);
    log.SetModified();
    log.WriteLog(true, EmptyLog::Write);
}

int logConvert(CliContext &context)
{
    OutputKind kind = logOutputKind(context);
    const std::string &input = context.arg(1, "input log file");
    const std::string &output = context.arg(2, "output log file");
    CommandOutputs("log convert").ReadsLog(input, "the log converted").Check(output, kind);
    auto log = loadLog(context, input);
    writeLogTo(*log, output);
    std::cout << "{\"input\":" << JsonUtf8String(input) << ",\"output\":" << JsonUtf8String(output) << ","
              << countsJson(*log) << "}\n";
    return 0;
}

int logGenerate(CliContext &context)
{
    OutputKind kind = logOutputKind(context);
    GeneratorOptions options;
    options.qsos = WholeNumber(context.takeOption("--qsos", "1000"), "--qsos", 0, 100000000);
    options.seed = static_cast<std::uint64_t>(
        WholeNumber(context.takeOption("--seed", "1"), "--seed", 0, std::numeric_limits<long long>::max()));
    const std::string &output = context.arg(1, "output log file");
    CommandOutputs("log generate").Check(output, kind);
    TQsoData log(context.services);
    GenerateLog(log, options);
    writeLogTo(log, output);
    std::cout << "{\"output\":" << JsonUtf8String(output) << ",\"seed\":" << options.seed << "," << countsJson(log)
              << "}\n";
    return 0;
}

int logCommand(CliContext &context)
{
    const std::string &verb = context.arg(0, "log command (info, dump, convert, generate)");
    if (verb == "info")
        return logInfo(context);
    if (verb == "dump")
        return logDump(context);
    if (verb == "convert")
        return logConvert(context);
    if (verb == "generate")
        return logGenerate(context);
    throw CliError("unknown log command '" + verb + "'");
}

constexpr const char *LogHelp =
    "log dump prints JSON lines: one object per QSO (per note with --notes, per SWL report with\n"
    "--swl). The other commands print one JSON object.\n"
    "log convert and log generate write a log file OUT with its extended data file beside it; they\n"
    "never write over a log they read, nor over an existing log unless --force asks for that.\n";

} // namespace

VELLUM_CLI_COMMAND_WITH_HELP("log",
                             "log info FILE | log dump FILE [--notes|--swl] | log convert IN OUT [--force] | "
                             "log generate --qsos N [--seed S] [--force] OUT",
                             LogHelp, logCommand);

} // namespace vellum::cli
