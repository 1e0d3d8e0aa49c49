// vellum-cli cty build | info, vellum-cli resolve, and the set-up step that
// loads the country data for every command that resolves calls.

#include "cli.h"
#include "clublogcli.h"
#include "outputcheck.h"

#include "country/clublogfile.h"
#include "country/countryfile.h"
#include "country/ctyconvert.h"
#include "country/ctydat.h"
#include "country/resolver.h"

#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/qsodata.h"
#include "logstore/paths.h"
#include "logstore/qsorec.h"
#include "logstore/shortstring.h"

#include <charconv>
#include <map>
#include <tuple>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace vellum::cli {

namespace {

/// The country data loaded for this run, or why none could be loaded.
struct LoadedCountryData {
    std::shared_ptr<TCountryData> data;
    std::shared_ptr<CountryResolver> resolver;
    std::shared_ptr<ClubLogResolution> dated; ///< Club Log's dated records, when the program directory has them
    std::string failure;
};

LoadedCountryData &loaded()
{
    static LoadedCountryData state;
    return state;
}

std::string oneLine(std::string text)
{
    for (char &c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

/// Loads SAVE/VELLUM.CTY of the program directory, else the default country file
/// built with the program. Commands that do not need country data run without
/// it; a country file that exists but cannot be read is reported on stderr.
void loadCountryData(CliContext &context)
{
    std::error_code ec;
    std::string own = CountryFileName();
    bool haveOwn = std::filesystem::exists(own, ec);
    std::string file = haveOwn ? own : DefaultCountryFileName();
    if (!haveOwn && !std::filesystem::exists(file, ec)) {
        loaded().failure = std::string(CountryText::FailedReading) + ": there is neither " + own +
                           " nor the default country file " + file;
        return;
    }
    auto data = std::make_shared<TCountryData>();
    RecordingNotifier notes;
    if (!LoadCountryFile(*data, file, notes)) {
        loaded().failure = oneLine(notes.shown.empty() ? file : notes.shown.back().text);
        if (haveOwn)
            std::cerr << "warning: " << loaded().failure << "; calls are not resolved\n";
        return;
    }
    try {
        LoadDeletedWpx(*data);
    } catch (const std::exception &e) {
        std::cerr << "warning: " << oneLine(e.what()) << "\n";
    }
    auto resolver = std::make_shared<CountryResolver>(*data);
    loaded().dated = UseStoredClubLog(*resolver, context.notifier);
    context.services.resolver = resolver.get();
    context.countryResolver = resolver.get();
    context.countries = data.get();
    context.owned.push_back(data);
    context.owned.push_back(resolver);
    loaded().data = std::move(data);
    loaded().resolver = std::move(resolver);
}
VELLUM_CLI_SETUP(20, loadCountryData);

} // namespace

ClubLogFetcher &ClubLogDownloadFetcher()
{
    static ClubLogFetcher fetcher;
    return fetcher;
}

namespace {

const CountryResolver &requireResolver()
{
    if (!loaded().resolver)
        throw CliError(loaded().failure);
    return *loaded().resolver;
}

// --- cty build / info -------------------------------------------------------------

std::string countsJson(const TCountryData &data)
{
    std::ostringstream out;
    out << "\"countries\":" << data.Countries.Count() << ",\"mappings\":" << data.Mappings.Count()
        << ",\"exceptions\":" << data.Exceptions.Count() << ",\"states\":" << data.States.Count()
        << ",\"sections\":" << data.Sections.Count() << ",\"iota\":" << data.Iota.Count()
        << ",\"managers\":" << data.Managers.Count() << ",\"counties\":" << data.Counties.Count()
        << ",\"addresses\":" << data.Addresses.Count();
    return out.str();
}

/// Reads a country file for the cty commands; a failure names the file.
bool readCountryFileOrThrow(const std::string &fileName, TCountryData &data)
{
    try {
        TBufferedFileStream stream(fileName, FileMode::Read);
        return ReadCountryData(stream, data);
    } catch (const std::exception &e) {
        throw CliError(std::string(CountryText::FailedReading) + " " + fileName + ": " + oneLine(e.what()));
    }
}

void printList(const char *title, const std::vector<std::string> &items)
{
    if (items.empty())
        return;
    std::cerr << title << " (" << items.size() << "):";
    for (const std::string &item : items)
        std::cerr << " " << item;
    std::cerr << "\n";
}

/// The entities of a cty.dat file; a CliError when it is none or lists no country.
std::vector<CtyEntity> readCtyDat(const std::string &fileName)
{
    std::vector<std::uint8_t> bytes = ReadWholeFile(fileName);
    std::vector<CtyEntity> entities;
    try {
        entities = ParseCtyDat(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    } catch (const CtyFormatError &e) {
        throw CliError(fileName + ": not a cty.dat file (" + oneLine(e.what()) + "); nothing is written");
    }
    if (entities.empty())
        throw CliError(fileName + ": no countries in it (a cty.dat file lists each with a line \"name: CQ zone: ITU "
                                  "zone: continent: latitude: longitude: UTC offset: prefix:\" and its prefixes); "
                                  "nothing is written");
    return entities;
}

int ctyBuild(CliContext &context)
{
    std::string keepFile = context.takeOption("--keep");
    std::string dataDir = context.takeOption("--data", CountrySourceDataDir());
    bool quiet = context.takeFlag("--quiet");
    const std::string &ctyFile = context.arg(1, "cty.dat file");
    const std::string &outFile = context.arg(2, "output country file");
    CommandOutputs("cty build", ProgramInputs::Settings)
        .Reads(ctyFile, "the cty.dat file the country file is built from")
        .Reads(keepFile, "the country file whose tables are kept")
        .Check(outFile);

    std::vector<CtyEntity> entities = readCtyDat(ctyFile);
    DefaultTables defaults = LoadDefaultTables(dataDir);
    TCountryData keep;
    if (!keepFile.empty())
        readCountryFileOrThrow(keepFile, keep);
    TCountryData data;
    ConversionReport report = ConvertCtyDat(entities, defaults, keepFile.empty() ? nullptr : &keep, data);
    WriteCountryFile(data, outFile, false);
    if (!quiet) {
        printList("prefixes longer than 4 characters, not held", report.longPrefixes);
        printList("exact calls longer than 12 characters, not held", report.longCalls);
        printList("listed twice, the first kept", report.duplicates);
        for (const std::string &note : report.notes)
            std::cerr << "note: " << note << "\n";
        std::cout << "{\"file\":" << JsonUtf8String(outFile) << "," << countsJson(data) << "}\n";
    }
    return 0;
}

int ctyInfo(CliContext &context)
{
    const std::string &file = context.arg(1, "country file");
    TCountryData data;
    bool old = readCountryFileOrThrow(file, data);
    std::cout << "{\"file\":" << JsonUtf8String(file) << ",\"format\":\"" << (old ? "old" : "CTYB") << "\","
              << countsJson(data) << "}\n";
    return 0;
}

// --- cty clublog ------------------------------------------------------------------

std::string clubLogCountsJson(const ClubLogResolution &dated)
{
    const ClubLogData &data = dated.Data();
    std::ostringstream out;
    out << "\"date\":" << JsonUtf8String(data.fileDate) << ",\"entities\":" << data.entities.size()
        << ",\"exceptions\":" << data.exceptions.size() << ",\"prefixes\":" << data.prefixes.size()
        << ",\"invalid_operations\":" << data.invalidOperations.size()
        << ",\"zone_exceptions\":" << data.zoneExceptions.size() << ",\"unmapped\":[";
    const char *separator = "";
    for (const ClubLogEntity &entity : dated.UnmappedEntities()) {
        out << separator << "{\"adif\":" << entity.adif << ",\"prefix\":" << JsonUtf8String(entity.prefix)
            << ",\"name\":" << JsonUtf8String(entity.name) << ",\"deleted\":" << (entity.deleted ? "true" : "false")
            << "}";
        separator = ",";
    }
    out << "]";
    return out.str();
}

/// The QSOs that moved, by call and the two countries: how many and from which day.
std::string movesJson(const TCountryData &data, const ReResolution &result)
{
    std::map<std::tuple<std::string, std::int16_t, std::int16_t>, std::pair<int, std::uint16_t>> groups;
    for (const ResolutionMove &move : result.moves) {
        auto [slot, added] = groups.try_emplace({move.call, move.from, move.to}, 0, move.date);
        ++slot->second.first;
        slot->second.second = std::min(slot->second.second, move.date);
    }
    auto entity = [&data](std::int16_t country) {
        return "{\"country\":" + std::to_string(country) + ",\"prefix\":" + JsonString(data.CountryPrefix(country)) +
               ",\"name\":" + JsonString(data.CountryName(country)) + "}";
    };
    std::ostringstream out;
    out << "\"qsos_changed\":" << result.changed << ",\"qsos_moved\":" << result.moves.size() << ",\"moves\":[";
    const char *separator = "";
    for (const auto &[key, counts] : groups) {
        out << separator << "{\"call\":" << JsonString(std::get<0>(key)) << ",\"from\":" << entity(std::get<1>(key))
            << ",\"to\":" << entity(std::get<2>(key)) << ",\"qsos\":" << counts.first
            << ",\"first_date\":" << JsonString(IsoDateText(counts.second)) << "}";
        separator = ",";
    }
    out << "]";
    return out.str();
}

/// A log to re-resolve, read as it resolves before the new file is in force.
std::unique_ptr<TQsoData> readLogToReResolve(CliContext &context, const std::string &logFile)
{
    auto log = std::make_unique<TQsoData>(context.services);
    int errorsBefore = context.notifier.errors;
    if (!log->ReadLog(logFile, LoadMode::Load, DuplicateMode::EmptyLog))
        throw CliError(context.notifier.errors == errorsBefore ? logFile + ": cannot be read as a log" : "");
    return log;
}

/// Resolves the log again by resolver (one journaled change), writes it when
/// anything changed and says what moved.
std::string reResolveLogJson(TQsoData &log, const CountryResolver &resolver)
{
    ReResolution result = ReResolveLog(log, resolver);
    if (result.changed > 0) {
        try {
            log.WriteLog(true);
        } catch (const EFileError &e) {
            throw CliError(std::string("the Club Log file was taken in, but the log could not be saved: ") + e.what());
        }
    }
    return ",\"log\":" + JsonUtf8String(log.LogFileName()) + "," + movesJson(resolver.Data(), result);
}

/// Reads the file, reads the log (when --log names one), stores the file and only
/// then puts it in force and re-resolves the log: a file or log that cannot be
/// read leaves everything as it was.
/// The bytes of FILE, or of the download with --download.
std::vector<std::uint8_t> clubLogBytes(CliContext &context, bool download, std::string &name)
{
    if (download) {
        if (!ClubLogDownloadFetcher())
            throw CliError("this vellum-cli cannot download (built without Qt Network)");
        name = "Club Log";
        return ClubLogDownloadFetcher()();
    }
    name = context.arg(1, "Club Log country data file (cty.xml, plain or gzip), or --download");
    CommandOutputs("cty clublog").Reads(name, "the Club Log file taken in").Check(ClubLogFileName());
    try {
        return ReadWholeFile(name);
    } catch (const std::exception &e) {
        throw CliError(oneLine(e.what()));
    }
}

/// Reads the file (or downloads it), reads the log (when --log names one), stores
/// the file and only then puts it in force and re-resolves the log: a file or log
/// that cannot be read leaves everything as it was.
int ctyClubLog(CliContext &context)
{
    std::string logFile = context.takeOption("--log");
    bool download = context.takeFlag("--download");
    std::string stored = ClubLogFileName();
    requireResolver();
    std::string file;
    std::vector<std::uint8_t> bytes = clubLogBytes(context, download, file);
    std::shared_ptr<ClubLogResolution> dated;
    try {
        dated = std::make_shared<ClubLogResolution>(ReadClubLog(bytes), *loaded().data);
    } catch (const std::exception &e) {
        throw CliError(file + ": " + oneLine(e.what()));
    }
    std::unique_ptr<TQsoData> log = logFile.empty() ? nullptr : readLogToReResolve(context, logFile);
    try {
        StoreClubLogFile(bytes);
    } catch (const std::exception &e) {
        throw CliError(stored + ": " + oneLine(e.what()));
    }
    loaded().resolver->UseDatedRecords(dated.get());
    loaded().dated = dated;
    std::cout << "{\"file\":" << JsonUtf8String(file) << ",\"stored\":" << JsonUtf8String(stored) << ","
              << clubLogCountsJson(*dated) << (log ? reResolveLogJson(*log, *loaded().resolver) : "") << "}\n";
    return 0;
}

int ctyCommand(CliContext &context)
{
    const std::string &sub = context.arg(0, "cty subcommand (build, info, clublog)");
    if (sub == "build")
        return ctyBuild(context);
    if (sub == "info")
        return ctyInfo(context);
    if (sub == "clublog")
        return ctyClubLog(context);
    throw CliError("unknown cty subcommand '" + sub + "' (build, info, clublog)");
}

// --- resolve ---------------------------------------------------------------------

/// A date written YYYY-MM-DD as a day number; nothing when it is not a valid date.
std::optional<std::uint16_t> parseIsoDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    auto field = [text](std::size_t at, std::size_t length) {
        int value = -1;
        auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, value);
        return error == std::errc() && end == text.data() + at + length ? value : -1;
    };
    int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    if (year < 1900 || month < 0 || day < 0)
        return std::nullopt;
    return DayNumber(year, month, day);
}

/// Which of Club Log's records decided the answer (nothing when the country file did).
std::string datedSourceJson(const CountryResolver &resolver, TQsoRec rec)
{
    const ClubLogResolution *dated = resolver.DatedRecords();
    DatedSource source = dated ? dated->Apply(rec, resolver.ResolutionBase(rec.Call.view())) : DatedSource::None;
    if (source == DatedSource::None)
        return {};
    return ",\"clublog\":" + JsonString(DatedSourceName(source)) +
           (source == DatedSource::InvalidOperation ? ",\"dxcc\":false" : "");
}

std::string resolveJson(const CountryResolver &resolver, std::string_view call, std::uint16_t date)
{
    TQsoRec rec = resolver.ResolveCall(UpperAscii(call), date);
    const TCountryData &data = resolver.Data();
    std::string wpx = resolver.WpxPrefix(rec.Call.view());
    std::ostringstream out;
    out << "{\"call\":" << JsonString(rec.Call.view()) << ",\"country\":" << rec.Country
        << ",\"prefix\":" << JsonString(data.CountryPrefix(rec.Country))
        << ",\"name\":" << JsonString(data.CountryName(rec.Country))
        << ",\"continent\":" << JsonString(ContinentCode(data.CountryByte(rec.Country, CountryField::Continent)))
        << ",\"cq_zone\":" << +rec.Zone << ",\"itu_zone\":" << +data.CountryByte(rec.Country, CountryField::ItuZone)
        << ",\"state\":" << JsonString(data.StateAbbreviation(rec.State)) << ",\"wpx\":" << JsonString(wpx)
        << ",\"deleted_wpx\":" << (resolver.IsDeletedWpx(wpx) ? "true" : "false") << datedSourceJson(resolver, rec)
        << "}";
    return out.str();
}

/// One line of `resolve -` (UTF-8, as the command line): a call and an optional date.
bool resolveLine(const CountryResolver &resolver, const std::string &line)
{
    std::istringstream words(line);
    std::string call, dateText;
    words >> call >> dateText;
    if (call.empty())
        return true;
    std::optional<std::uint16_t> date = dateText.empty() ? TodayDayNumber() : parseIsoDate(dateText);
    const std::string text = TextArgument(call, "call");
    const std::string error = !date ? "invalid date " + dateText : CallsignProblem(UpperAscii(text));
    if (!error.empty()) {
        std::cout << "{\"call\":" << JsonUtf8String(call) << ",\"error\":" << JsonUtf8String(error) << "}\n";
        return false;
    }
    std::cout << resolveJson(resolver, text, *date) << "\n";
    return true;
}

int resolveCommand(CliContext &context)
{
    std::string dateOption = context.takeOption("--date");
    const std::string &word = context.arg(0, "call (or - to read calls from standard input)");
    const CountryResolver &resolver = requireResolver();
    if (word == "-") {
        bool allGood = true;
        std::string line;
        while (std::getline(std::cin, line))
            allGood = resolveLine(resolver, line) && allGood;
        return allGood ? 0 : 1;
    }
    std::uint16_t date = TodayDayNumber();
    if (dateOption.empty() && context.args.size() > 1)
        dateOption = context.args[1];
    if (!dateOption.empty()) {
        std::optional<std::uint16_t> parsed = parseIsoDate(dateOption);
        if (!parsed)
            throw CliError("invalid date '" + ShownText(dateOption) + "' (YYYY-MM-DD, 1900-03-02 to 2079-06-05)");
        date = *parsed;
    }
    std::cout << resolveJson(resolver, CallArgument(word), date) << "\n";
    return 0;
}

} // namespace

VELLUM_CLI_COMMAND("cty",
                   "cty build CTY_DAT OUT [--keep EXISTING.CTY] [--data DIR] [--quiet] | cty info FILE | "
                   "cty clublog CTY_XML|--download [--log LOG] (takes in Club Log's country data; re-resolves LOG)",
                   ctyCommand);
VELLUM_CLI_COMMAND("resolve", "resolve CALL [YYYY-MM-DD | --date YYYY-MM-DD] | resolve - (calls and dates from stdin)",
                   resolveCommand);

} // namespace vellum::cli
