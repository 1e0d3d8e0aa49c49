#include "qslcredits.h"

#include "country/countrydata.h"
#include "logstore/trim.h"

#include <algorithm>
#include <iterator>

namespace vellum {

namespace {

template <class T>
std::set<T> minus(const std::set<T> &after, const std::set<T> &before)
{
    std::set<T> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(out, out.end()));
    return out;
}

bool isUsEntity(std::string_view dxcc)
{
    dxcc = Trim(dxcc);
    return dxcc == "291" || dxcc == "6" || dxcc == "110";
}

} // namespace

void QslCredits::Add(const QslCredits &other)
{
    entities.insert(other.entities.begin(), other.entities.end());
    zones.insert(other.zones.begin(), other.zones.end());
    states.insert(other.states.begin(), other.states.end());
    entityBands.insert(other.entityBands.begin(), other.entityBands.end());
    entityModes.insert(other.entityModes.begin(), other.entityModes.end());
}

QslCredits QslCredits::Minus(const QslCredits &before) const
{
    QslCredits out;
    out.entities = minus(entities, before.entities);
    out.zones = minus(zones, before.zones);
    out.states = minus(states, before.states);
    out.entityBands = minus(entityBands, before.entityBands);
    out.entityModes = minus(entityModes, before.entityModes);
    return out;
}

std::string UsStateOf(const TQsoRec &qso, const TCountryData *countries)
{
    std::string_view confirmed = Trim(qso.Extra.Value(ExtraField::LotwState));
    if (!confirmed.empty() && isUsEntity(qso.Extra.Value(ExtraField::LotwDxcc)))
        return std::string(confirmed);
    if (!countries || qso.State == 0)
        return {};
    std::string_view abbreviation = countries->StateAbbreviation(qso.State);
    if (abbreviation.empty() || countries->AllowedState(qso.Country, abbreviation).empty())
        return {};
    return std::string(abbreviation);
}

QslCredits ConfirmedCredits(const TQsoData &log, QslService service, const TCountryData *countries)
{
    QslCredits credits;
    for (const TQsoRec *qso : log) {
        if (!ConfirmedBy(qso->Extra, service))
            continue;
        if (qso->Zone != 0)
            credits.zones.insert(qso->Zone);
        std::string state = UsStateOf(*qso, countries);
        if (!state.empty())
            credits.states.insert(state);
        if (qso->Country <= 0)
            continue;
        credits.entities.insert(qso->Country);
        credits.entityBands.insert({qso->Country, qso->Band});
        ModeGroup group = ModeGroupOfMode(qso->Mode);
        if (group != ModeGroup::None)
            credits.entityModes.insert({qso->Country, group});
    }
    return credits;
}

} // namespace vellum
