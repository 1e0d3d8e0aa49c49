#include "lotwentities.h"

#include "country/countrydata.h"
#include "country/dxccnumbers.h"
#include "logstore/qsoextra.h"
#include "logstore/trim.h"

#include <charconv>

namespace vellum {

namespace {

/// A whole positive number of a field's text; 0 when it is none.
int numberOf(std::string_view text)
{
    text = Trim(text);
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number > 0 ? number : 0;
}

bool sameQso(const TQsoRec &qso, const EntityDisagreement &d)
{
    return qso.Call.view() == d.call && qso.Date == d.date && qso.Time == d.time && qso.Band == d.band &&
           qso.Country == d.logCountry;
}

} // namespace

std::optional<EntityDisagreement> CompareLotwEntity(const TQsoRec &qso, const TCountryData &countries,
                                                    const DxccNumbers &numbers)
{
    int lotwNumber = numberOf(qso.Extra.Value(ExtraField::LotwDxcc));
    if (lotwNumber == 0)
        return std::nullopt;
    int logNumber = 0;
    if (qso.Country != 0) {
        std::optional<int> number = numbers.NumberOf(qso.Country, countries);
        if (!number)
            return std::nullopt; // a country of the user's own: nothing to compare with
        logNumber = *number;
    }
    if (logNumber == lotwNumber)
        return std::nullopt;
    EntityDisagreement d;
    d.call = qso.Call.str();
    d.date = qso.Date;
    d.time = qso.Time;
    d.band = qso.Band;
    d.logCountry = qso.Country;
    d.logNumber = logNumber;
    d.lotwCountry = numbers.CountryOf(lotwNumber, countries).value_or(0);
    d.lotwNumber = lotwNumber;
    return d;
}

std::int64_t TakeLotwEntities(TQsoData &log, TCountryData &countries, std::vector<EntityDisagreement> &disagreements,
                              bool onlyWithoutCountry)
{
    auto wanted = [onlyWithoutCountry](const EntityDisagreement &d) {
        return !d.taken && d.lotwCountry != 0 && (!onlyWithoutCountry || d.logCountry == 0);
    };
    std::int64_t changed = log.ChangeQsos([&](TQsoRec &qso) {
        for (EntityDisagreement &d : disagreements) {
            if (!wanted(d) || !sameQso(qso, d))
                continue;
            int zone = numberOf(qso.Extra.Value(ExtraField::LotwCqZone));
            qso.Country = d.lotwCountry;
            qso.Zone = zone > 0 && zone <= 40 ? static_cast<std::uint8_t>(zone)
                                              : countries.CountryByte(d.lotwCountry, CountryField::CqZone);
            countries.AddExceptionCall(qso.Call.view(), qso.Country, qso.Zone, qso.Date);
            d.taken = true;
            return true;
        }
        return false;
    });
    return changed;
}

} // namespace vellum
