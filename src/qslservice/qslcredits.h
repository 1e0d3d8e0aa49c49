#pragma once
// What the confirmations of a service give the awards: the entities, CQ zones,
// US states and band and mode-group slots of each entity that have at least one
// QSO confirmed by the service. Comparing them before and after a merge says what
// the new confirmations bring.

#include "modegroup.h"

#include "logstore/qsodata.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace vellum {

class TCountryData;

struct QslCredits {
    std::set<std::int16_t> entities;                  ///< the log's country indexes
    std::set<int> zones;                              ///< CQ zones
    std::set<std::string> states;                     ///< US state abbreviations
    std::set<std::pair<std::int16_t, int>> entityBands;     ///< (country, band)
    std::set<std::pair<std::int16_t, ModeGroup>> entityModes; ///< (country, mode group)

    /// Takes in what other holds.
    void Add(const QslCredits &other);
    /// What this holds and before does not.
    QslCredits Minus(const QslCredits &before) const;
    bool empty() const { return entities.empty() && zones.empty() && states.empty() && entityBands.empty() && entityModes.empty(); }
};

/// The US state a QSO counts for: the state LoTW confirmed (for the DXCC entities
/// 291, 6 and 110), else the log's own state where the country data says the QSO's
/// country has US states; empty otherwise.
std::string UsStateOf(const TQsoRec &qso, const TCountryData *countries);

/// The credits of every QSO of the log the service confirmed.
QslCredits ConfirmedCredits(const TQsoData &log, QslService service, const TCountryData *countries);

} // namespace vellum
