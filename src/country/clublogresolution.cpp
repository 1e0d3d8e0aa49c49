#include "clublogresolution.h"

#include "resolver.h"

#include "logstore/compare.h"
#include "logstore/daytime.h"
#include "logstore/shortstring.h"

#include <algorithm>

namespace vellum {

namespace {

/// Of the records valid on day, the one whose period starts last (the most particular).
template <typename Record>
const Record *latestValid(const std::vector<const Record *> &records, std::uint16_t day)
{
    const Record *best = nullptr;
    for (const Record *record : records)
        if (record->period.Contains(day) && (!best || record->period.firstDay > best->period.firstDay))
            best = record;
    return best;
}

template <typename Map>
const auto *recordsOf(const Map &map, std::string_view call)
{
    auto found = map.find(call);
    return found == map.end() ? nullptr : &found->second;
}

} // namespace

std::string_view DatedSourceName(DatedSource source)
{
    switch (source) {
    case DatedSource::Exception: return "exception";
    case DatedSource::Prefix: return "prefix";
    case DatedSource::InvalidOperation: return "invalid_operation";
    case DatedSource::None: break;
    }
    return "";
}

ClubLogResolution::ClubLogResolution(ClubLogData data, const TCountryData &countries)
    : m_countries(countries), m_data(std::move(data))
{
    mapEntities(countries);
    m_exceptions = byCall(m_data.exceptions);
    m_prefixes = byCall(m_data.prefixes);
    m_invalid = byCall(m_data.invalidOperations);
    m_zones = byCall(m_data.zoneExceptions);
    for (const ClubLogCallRecord &prefix : m_data.prefixes)
        m_longestPrefix = std::max(m_longestPrefix, prefix.call.size());
}

template <typename Record>
ClubLogResolution::ByCall<Record> ClubLogResolution::byCall(const std::vector<Record> &records)
{
    ByCall<Record> map;
    for (const Record &record : records)
        map[record.call].push_back(&record);
    return map;
}

/// By the entity's prefix, else by its name (ignoring case); deleted entities too,
/// when the country file still keeps them. Last, for an entity still current, the
/// country its prefix resolves to as a call today (Club Log writes some prefixes
/// otherwise than the country file: the one in force there is the same entity).
void ClubLogResolution::mapEntities(const TCountryData &countries)
{
    CountryResolver countryFile(countries);
    for (const ClubLogEntity &entity : m_data.entities) {
        std::int32_t country = entity.prefix.empty() ? -1 : countries.CountryIndexOfPrefix(entity.prefix);
        for (std::int32_t i = 1; country < 0 && i < countries.CountryCount(); ++i)
            if (!entity.name.empty() && CompareNoCase(countries.CountryName(i), entity.name) == 0)
                country = i;
        if (country < 0 && !entity.deleted && !entity.prefix.empty() && entity.prefix.find('/') == std::string::npos)
            country = countryFile.CountryOfCall(entity.prefix, TodayDayNumber());
        if (country > 0 && entity.adif > 0)
            m_countryOfAdif[entity.adif] = static_cast<std::int16_t>(country);
        else if (entity.adif > 0)
            m_unmapped.push_back(entity);
    }
}

std::int16_t ClubLogResolution::CountryOfAdif(int adif) const
{
    if (adif == 0)
        return 0;
    auto found = m_countryOfAdif.find(adif);
    return found == m_countryOfAdif.end() ? std::int16_t{-1} : found->second;
}

const ClubLogCallRecord *ClubLogResolution::exceptionOn(std::string_view call, std::uint16_t day) const
{
    const auto *records = recordsOf(m_exceptions, call);
    const ClubLogCallRecord *record = records ? latestValid(*records, day) : nullptr;
    return record && CountryOfAdif(record->adif) >= 0 ? record : nullptr;
}

/// The longest prefix of base with a record valid on day, when that record is dated.
const ClubLogCallRecord *ClubLogResolution::datedPrefixOn(std::string_view base, std::uint16_t day) const
{
    for (std::size_t length = std::min(base.size(), m_longestPrefix); length > 0; --length) {
        const auto *records = recordsOf(m_prefixes, base.substr(0, length));
        if (const ClubLogCallRecord *record = records ? latestValid(*records, day) : nullptr)
            return record->period.Dated() && CountryOfAdif(record->adif) >= 0 ? record : nullptr;
    }
    return nullptr;
}

bool ClubLogResolution::IsInvalidOperation(std::string_view call, std::uint16_t day) const
{
    return InvalidOperationOn(call, day).has_value();
}

std::optional<DayPeriod> ClubLogResolution::InvalidOperationOn(std::string_view call, std::uint16_t day) const
{
    const auto *records = recordsOf(m_invalid, call);
    const ClubLogInvalidOperation *record = records ? latestValid(*records, day) : nullptr;
    return record ? std::optional<DayPeriod>(record->period) : std::nullopt;
}

std::string NoDxccReason(const ClubLogResolution *dated, std::string_view call, std::uint16_t day)
{
    std::optional<DayPeriod> period = dated ? dated->InvalidOperationOn(UpperAscii(call), day) : std::nullopt;
    if (!period)
        return {};
    // An open end (since always, still) is left blank: "..2016-06-30", "2016-01-01..".
    std::string from = FormatDate(period->firstDay, DateFormat::YearMonthDay, false);
    std::string to =
        period->lastDay == 0xFFFF ? std::string() : FormatDate(period->lastDay, DateFormat::YearMonthDay, false);
    return "Not valid for DXCC (Club Log: invalid operation " + from + ".." + to + ")";
}

DatedSource ClubLogResolution::Apply(TQsoRec &rec, std::string_view base) const
{
    std::string call = UpperAscii(rec.Call.view());
    DatedSource source = DatedSource::None;
    const ClubLogCallRecord *record = exceptionOn(call, rec.Date);
    if (record)
        source = DatedSource::Exception;
    else if ((record = datedPrefixOn(UpperAscii(base), rec.Date)))
        source = DatedSource::Prefix;
    if (record) {
        std::int16_t country = CountryOfAdif(record->adif);
        if (country != rec.Country && m_countries.CountryByte(country, CountryField::HasStates) != HasStatesValue::Yes)
            rec.State = 0; // the state belonged to the country file's answer
        rec.Country = country;
        if (record->cqZone != 0)
            rec.Zone = record->cqZone;
    }
    const auto *zones = recordsOf(m_zones, call);
    if (const ClubLogZoneException *zone = zones ? latestValid(*zones, rec.Date) : nullptr)
        rec.Zone = zone->zone;
    if (IsInvalidOperation(call, rec.Date)) {
        rec.Country = 0;
        source = DatedSource::InvalidOperation;
    }
    return source;
}

} // namespace vellum
