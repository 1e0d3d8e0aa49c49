#include "clublogfile.h"

#include "resolver.h"

#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "logstore/services.h"

#include <filesystem>

namespace vellum {

std::string ClubLogFileName() { return FindFileNoCase(SaveDir(), "CLUBLOG.XML"); }

std::unique_ptr<ClubLogResolution> LoadClubLogFile(const TCountryData &countries)
{
    std::string fileName = ClubLogFileName();
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec))
        return nullptr;
    return std::make_unique<ClubLogResolution>(ReadClubLogFile(fileName), countries);
}

std::unique_ptr<ClubLogResolution> UseStoredClubLog(CountryResolver &resolver, UserNotifier &notifier)
{
    std::unique_ptr<ClubLogResolution> dated;
    try {
        dated = LoadClubLogFile(resolver.Data());
    } catch (const ClubLogError &e) {
        notifier.warning(std::string(e.what()) + "; calls are resolved by the country file alone");
    }
    resolver.UseDatedRecords(dated.get());
    return dated;
}

void StoreClubLogFile(std::span<const std::uint8_t> bytes)
{
    std::string xml = ClubLogXmlBytes(bytes);
    WriteWholeFile(ClubLogFileName(), std::span(reinterpret_cast<const std::uint8_t *>(xml.data()), xml.size()), false);
}

ReResolution ReResolveLog(TQsoData &log, const CountryResolver &resolver)
{
    ReResolution result;
    result.changed = log.ChangeQsos([&](TQsoRec &qso) {
        TQsoRec again = qso;
        resolver.ResolveCountry(again);
        if (again.Country == qso.Country && again.Zone == qso.Zone && again.State == qso.State)
            return false;
        if (again.Country != qso.Country)
            result.moves.push_back({std::string(qso.Call.view()), qso.Date, qso.Country, again.Country});
        qso.Country = again.Country;
        qso.Zone = again.Zone;
        qso.State = again.State;
        return true;
    });
    return result;
}

} // namespace vellum
