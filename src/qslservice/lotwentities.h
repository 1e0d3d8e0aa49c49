#pragma once
// LoTW's DXCC credit as a check of the log: a merged LoTW confirmation carries the
// entity LoTW credits (APP_VELLUM_LOTW_DXCC, an ADIF DXCC number); where it names
// another entity than the QSO's country, the disagreement is listed, and LoTW's
// entity can be taken: the QSO's country and zone change (one ChangeQsos step)
// and the call is learned as an exception call from the QSO's date.

#include "logstore/qsodata.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellum {

class DxccNumbers;
class TCountryData;

struct EntityDisagreement {
    std::string call;
    std::uint16_t date = 0;
    std::int32_t time = 0;
    std::uint8_t band = 0;
    std::int16_t logCountry = 0;  ///< the log's entity; 0: none
    int logNumber = 0;            ///< its ADIF number; 0: none
    std::int16_t lotwCountry = 0; ///< LoTW's entity in the country data; 0: the data has none
    int lotwNumber = 0;           ///< the ADIF number LoTW credits
    bool taken = false;           ///< the QSO now has LoTW's entity
};

/// Whether LoTW's credit of a QSO names another entity than its country. A QSO
/// without a (numeric) LoTW credit, or whose country has no ADIF number, is no
/// disagreement.
std::optional<EntityDisagreement> CompareLotwEntity(const TQsoRec &qso, const TCountryData &countries,
                                                    const DxccNumbers &numbers);

/// Takes LoTW's entity for the disagreements (only those whose QSO has no country
/// when onlyWithoutCountry): country and zone (LoTW's CQ zone, else the country's)
/// of the QSO that still has call, date, time, band and the log's entity, changed
/// in one ChangeQsos step; each call learned as an exception call for its date.
/// Sets `taken` and returns how many QSOs changed.
std::int64_t TakeLotwEntities(TQsoData &log, TCountryData &countries, std::vector<EntityDisagreement> &disagreements,
                              bool onlyWithoutCountry);

} // namespace vellum
