#include "fieldrules.h"

#include "qsochecks.h"
#include "workingqso.h"

#include "country/countrydata.h"
#include "geo/bearing.h"
#include "logstore/daytime.h"
#include "logstore/qsodata.h"
#include "logstore/trim.h"

#include <algorithm>

namespace vellum {

FieldVerdict FieldVerdict::Failed(MessageKind kind, std::string message, bool openList)
{
    FieldVerdict verdict;
    verdict.failed = true;
    verdict.kind = kind;
    verdict.message = std::move(message);
    verdict.openList = openList;
    return verdict;
}

FieldVerdict FieldVerdict::Followed(bool customAwards)
{
    FieldVerdict verdict;
    verdict.companionsDue = true;
    verdict.customAwardsDue = customAwards;
    return verdict;
}

QsoFieldRules::QsoFieldRules(WorkingQso &form, const QsoLogic &logic, const TCountryData &countries,
                             const QsoLookups &lookups, const TQsoData &log)
    : m_form(form), m_logic(logic), m_countries(countries), m_lookups(lookups), m_log(log)
{
}

const std::string &QsoFieldRules::text(QsoField field) const { return m_form.Text(field); }
std::string &QsoFieldRules::text(QsoField field) { return m_form.Text(field); }

// --- the country and place shown -------------------------------------------------------

void QsoFieldRules::ShowCountry(std::int16_t country, std::string name)
{
    m_country = country;
    m_countryName = std::move(name);
}

void QsoFieldRules::ShowCallInfo(const CallInfo &info)
{
    text(QsoField::CallNotes) = info.callNote;
    m_country = info.country;
    text(QsoField::Prefix) = info.prefix;
    m_countryName = info.countryName;
    text(QsoField::Zone) = info.country || info.zone ? std::to_string(info.zone) : std::string();
    text(QsoField::State) = info.state;
    text(QsoField::Iota) = ShownTypedIota(info.iota);
    text(QsoField::Grid) = info.grid;
    text(QsoField::County) = info.county;
    text(QsoField::Manager) = info.manager;
    m_form.Extra().FillText(ExtraField::Name, info.name); // what the user typed stays
    m_form.Extra().FillText(ExtraField::Qth, info.qth);
    m_form.Index(QsoList::ValidDx) = info.validDx ? 0 : 1;
    if (info.ylOperator)
        m_form.Index(QsoList::Yl) = 0;
}

void QsoFieldRules::ShowSpotCountry(const CallInfo &info)
{
    m_country = info.country;
    text(QsoField::Prefix) = info.prefix;
    m_countryName = info.countryName;
    text(QsoField::Zone) = info.country ? std::to_string(info.zone) : std::string();
}

void QsoFieldRules::ClearCountry()
{
    ClearShownCountry();
    m_country = 0;
}

void QsoFieldRules::ClearShownCountry()
{
    m_countryName.clear();
    m_direction.clear();
}

void QsoFieldRules::ShowLocation()
{
    m_direction = m_logic.DirectionText(Trim(text(QsoField::Grid)), Trim(text(QsoField::Iota)),
                                        Trim(text(QsoField::State)), m_country);
}

std::optional<int> QsoFieldRules::Bearing() const
{
    auto result =
        m_logic.Locate(Trim(text(QsoField::Grid)), Trim(text(QsoField::Iota)), Trim(text(QsoField::State)), m_country);
    return result ? std::optional<int>(result->second.bearing) : std::nullopt;
}

std::optional<std::pair<std::string, GeoPoint>> QsoFieldRules::LocatePoint() const
{
    return m_logic.LocatePoint(Trim(text(QsoField::Grid)), Trim(text(QsoField::Iota)), Trim(text(QsoField::State)),
                               m_country);
}

std::uint16_t QsoFieldRules::FieldDate(QsoField field) const
{
    return ParseDate(Trim(text(field)), m_log.settings().dateFormat()).value_or(0);
}

CallInfo QsoFieldRules::ResolveCall() const
{
    std::string call(Trim(text(QsoField::Call)));
    std::uint16_t date = FieldDate(QsoField::Date);
    return m_logic.ResolveCall(UpperAscii(call), date ? date : TodayDayNumber());
}

// --- checks ----------------------------------------------------------------------------

bool QsoFieldRules::inRange(QsoField field, int last) const
{
    if (Trim(text(field)).empty())
        return true;
    auto value = ParseWholeNumber(text(field));
    return value && *value >= 0 && *value <= last;
}

bool QsoFieldRules::iotaAcceptable() const
{
    std::string_view typed = Trim(text(QsoField::Iota));
    return typed.empty() || m_lookups.IotaExists(typed);
}

std::optional<std::pair<QsoField, FieldVerdict>> QsoFieldRules::FirstFailure() const
{
    auto failed = [](QsoField field, MessageKind kind, std::string message) {
        return std::make_optional(std::make_pair(field, FieldVerdict::Failed(kind, std::move(message))));
    };
    if (!inRange(QsoField::Zone, 40))
        return failed(QsoField::Zone, MessageKind::Warning, "Valid range is 0..40");
    if (!inRange(QsoField::Group, 253))
        return failed(QsoField::Group, MessageKind::Warning, "Valid range is 0..253");
    std::string_view grid = Trim(text(QsoField::Grid));
    if (!grid.empty() && !ValidGrid(grid))
        return failed(QsoField::Grid, MessageKind::Error, "Not a good GRID");
    if (!iotaAcceptable())
        return failed(QsoField::Iota, MessageKind::Error,
                      "Unknown IOTA reference " + std::string(Trim(text(QsoField::Iota))));
    if (!Trim(text(QsoField::Date)).empty() && FieldDate(QsoField::Date) == 0)
        return failed(QsoField::Date, MessageKind::Error, "Not a valid date: " + text(QsoField::Date));
    std::string_view time = Trim(text(QsoField::Time));
    if (!time.empty() && time != "??:??" && !ParseTimeText(time))
        return failed(QsoField::Time, MessageKind::Error, "Not a valid time: " + std::string(time));
    return std::nullopt;
}

// --- leaving a field ------------------------------------------------------------------------

FieldVerdict QsoFieldRules::Left(QsoField field)
{
    switch (field) {
    case QsoField::Prefix: return prefixLeft();
    case QsoField::State: return stateLeft();
    case QsoField::Zone:
        return inRange(QsoField::Zone, 40) ? FieldVerdict::Followed()
                                           : FieldVerdict::Failed(MessageKind::Warning, "Valid range is 0..40");
    case QsoField::County: return countyLeft();
    case QsoField::Grid: return gridLeft();
    case QsoField::Iota: return iotaLeft();
    case QsoField::Date: return dateLeft();
    case QsoField::Group:
        return inRange(QsoField::Group, 253) ? FieldVerdict{}
                                             : FieldVerdict::Failed(MessageKind::Warning, "Valid range is 0..253");
    default: return {};
    }
}

FieldVerdict QsoFieldRules::prefixLeft()
{
    std::string prefix(Trim(text(QsoField::Prefix)));
    std::int32_t country = prefix.empty() ? 0 : m_countries.CountryIndexOfPrefix(prefix);
    CallInfo info;
    info.state = text(QsoField::State);
    m_logic.ShowCountry(static_cast<std::int16_t>(std::max(country, 0)), info);
    m_country = info.country;
    m_countryName = info.countryName;
    text(QsoField::Prefix) = country > 0 ? info.prefix : prefix; // an unknown prefix stays for the user to mend
    text(QsoField::State) = info.state;
    text(QsoField::Iota) = ShownTypedIota(info.iota);
    text(QsoField::Zone) = country > 0 ? std::to_string(m_countries.CountryByte(country, 8)) : std::string();
    ShowLocation();
    FieldVerdict verdict = FieldVerdict::Followed(true);
    if (!prefix.empty() && country <= 0) { // the panels follow the country shown, then the list opens
        verdict.failed = true;
        verdict.openList = true;
    }
    return verdict;
}

FieldVerdict QsoFieldRules::stateLeft()
{
    std::string state(Trim(text(QsoField::State)));
    if (state != m_countries.AllowedState(m_country, state) || (!state.empty() && m_countries.StateIndex(state) == 0))
        return FieldVerdict::Failed(MessageKind::Error, "", true);
    text(QsoField::County).clear();
    std::int32_t index = m_countries.StateIndex(state);
    if (index > 0)
        text(QsoField::Zone) = std::to_string(m_countries.StateCqZone(index));
    else if (!Trim(text(QsoField::Call)).empty())
        text(QsoField::Zone) = std::to_string(ResolveCall().zone); // no state: the zone of the call
    ShowLocation();
    return FieldVerdict::Followed();
}

FieldVerdict QsoFieldRules::countyLeft()
{
    std::string county(Trim(text(QsoField::County)));
    std::string state(Trim(text(QsoField::State)));
    if (!county.empty() && state.empty())
        return FieldVerdict::Failed(MessageKind::Error, "No State information available");
    if (!county.empty() && m_countries.CountyNumber(state, county) == 0)
        return FieldVerdict::Failed(MessageKind::Error, "", true);
    return FieldVerdict::Followed();
}

FieldVerdict QsoFieldRules::iotaLeft()
{
    if (!iotaAcceptable())
        return FieldVerdict::Failed(MessageKind::Error, "", true);
    text(QsoField::Iota) = ShownTypedIota(text(QsoField::Iota));
    ShowLocation();
    return FieldVerdict::Followed();
}

FieldVerdict QsoFieldRules::gridLeft()
{
    std::string_view grid = Trim(text(QsoField::Grid));
    if (!grid.empty() && !ValidGrid(grid))
        return FieldVerdict::Failed(MessageKind::Error, "Not a good GRID");
    text(QsoField::Grid) = FormatGrid(grid);
    ShowLocation();
    return FieldVerdict::Followed();
}

FieldVerdict QsoFieldRules::dateLeft()
{
    // A new date may move the call to another country (or end an exception):
    // country, zone and manager follow; what the user typed elsewhere stays.
    if (Trim(text(QsoField::Call)).empty())
        return {};
    CallInfo info = ResolveCall();
    if (info.country != m_country) {
        info.state = m_countries.AllowedState(info.country, text(QsoField::State));
        text(QsoField::State) = info.country ? info.state : std::string();
        text(QsoField::Iota) = ShownTypedIota(info.iota);
    }
    m_country = info.country;
    m_countryName = info.countryName;
    text(QsoField::Prefix) = info.prefix;
    text(QsoField::Zone) = info.country || info.zone ? std::to_string(info.zone) : std::string();
    text(QsoField::Manager) = info.manager;
    ShowLocation();
    return FieldVerdict::Followed(true);
}

} // namespace vellum
