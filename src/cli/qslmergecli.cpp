#include "qslmergecli.h"

#include "exchangejob.h"

#include "country/countryfile.h"
#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/qsotables.h"

#include <filesystem>
#include <iostream>
#include <sstream>

namespace vellum::cli {

namespace {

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

} // namespace

std::string QslMergeSummaryJson(const QslMergeSummary &summary, const TCountryData &countries)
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
        << ",\"entitiesTaken\":" << summary.entitiesTaken;
    if (summary.service == QslService::Qrz)
        out << ",\"logIdsKept\":" << summary.idsKept;
    out << "}";
    return out.str();
}

void WriteLogFile(TQsoData &log)
{
    try {
        log.WriteLog(true);
    } catch (const EFileError &e) {
        throw CliError(e.what());
    }
}

namespace {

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

} // namespace

void MergeReportIntoLogFile(CliContext &context, const std::string &logFile, const QslReport &report,
                            QslService service, bool addUnmatched, bool takeLotwEntity)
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
        WriteLogFile(*job.log);
    saveLearnedCalls(context, job);
    std::cout << QslMergeSummaryJson(summary, *job.countries) << "\n";
}

} // namespace vellum::cli
