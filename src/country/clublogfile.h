#pragma once
// Club Log's country data in the program directory (SAVE/CLUBLOG.XML, beside the
// country file): taken in whole or not at all, loaded at start when present, and
// the log re-resolved after a newer file as one journaled change.

#include "clublogresolution.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vellum {

class CountryResolver;
class TQsoData;
class UserNotifier;

/// SAVE/CLUBLOG.XML of the program directory (found without regard to case).
std::string ClubLogFileName();

/// Loads ClubLogFileName() for countries: nothing when there is no such file;
/// throws ClubLogError naming the file when it is damaged.
std::unique_ptr<ClubLogResolution> LoadClubLogFile(const TCountryData &countries);

/// LoadClubLogFile for the resolver's country data, put in force on resolver. A
/// damaged file is shown as a warning and calls resolve by the country file alone.
/// Returns what is in force (nothing: none), which must live as long as resolver uses it.
std::unique_ptr<ClubLogResolution> UseStoredClubLog(CountryResolver &resolver, UserNotifier &notifier);

/// Stores the XML of a Club Log file (plain or gzip bytes, already read without
/// error) as ClubLogFileName(), whole or not at all; throws EFileError.
void StoreClubLogFile(std::span<const std::uint8_t> bytes);

/// A QSO whose country another resolution changed.
struct ResolutionMove {
    std::string call;
    std::uint16_t date = 0;
    std::int16_t from = 0;
    std::int16_t to = 0;
};

/// What re-resolving a log changed: QSOs with another country, zone or state, and
/// the QSOs whose country moved, in the log's master order.
struct ReResolution {
    std::int64_t changed = 0;
    std::vector<ResolutionMove> moves;
};

/// Resolves every QSO of log again by resolver and takes the answers that differ,
/// as one journaled change of the log (ChangeQsos).
ReResolution ReResolveLog(TQsoData &log, const CountryResolver &resolver);

} // namespace vellum
