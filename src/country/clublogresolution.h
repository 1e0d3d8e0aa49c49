#pragma once
// Resolution on a QSO's own date by Club Log's country data, over what the country
// file resolved: an exception for the exact call valid on the date wins, then the
// longest prefix record valid on the date when it is a dated one (undated prefix
// records say what the country file says and leave it alone); a zone exception
// sets the zone; an invalid operation leaves the QSO without a country, so that it
// counts for no DXCC. Club Log's entities (ADIF numbers) are mapped once to the
// country file's countries by prefix, else by name.

#include "clublog.h"
#include "countrydata.h"

#include "logstore/qsorec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellum {

/// Which of Club Log's records decided a call's country on a date.
enum class DatedSource : std::uint8_t { None, Exception, Prefix, InvalidOperation };

/// The JSON word of a source: "", "exception", "prefix", "invalid_operation".
std::string_view DatedSourceName(DatedSource source);

class ClubLogResolution;

/// Why a QSO of call on day counts for no DXCC by dated's records, as the user reads
/// it: "Not valid for DXCC (Club Log: invalid operation 2016-01-01..2016-06-30)".
/// Empty when the QSO counts, or without Club Log's data (dated null).
std::string NoDxccReason(const ClubLogResolution *dated, std::string_view call, std::uint16_t day);

class ClubLogResolution {
    /// Records by their call, found by a string_view.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <typename Record>
    using ByCall = std::unordered_map<std::string, std::vector<const Record *>, TextHash, std::equal_to<>>;

public:
    /// Maps data's entities to countries' countries; countries must outlive this.
    ClubLogResolution(ClubLogData data, const TCountryData &countries);
    ClubLogResolution(const ClubLogResolution &) = delete; // the indexes point into m_data
    ClubLogResolution &operator=(const ClubLogResolution &) = delete;

    /// Overrides Country and Zone of rec (resolved by the country file; base is the
    /// call as the resolver derives it for its prefixes) where a record valid on
    /// rec.Date says otherwise. Returns what decided the country (None: the country file).
    DatedSource Apply(TQsoRec &rec, std::string_view base) const;
    /// Whether the call's operation on that day counts for no DXCC.
    bool IsInvalidOperation(std::string_view call, std::uint16_t day) const;
    /// The period of the call's invalid operation that holds day; nothing when none does.
    std::optional<DayPeriod> InvalidOperationOn(std::string_view call, std::uint16_t day) const;

    /// The country of an ADIF entity number; -1 when the country file has none
    /// (ADIF 0, "no entity", is country 0).
    std::int16_t CountryOfAdif(int adif) const;
    /// The entities that match no country of the country file, in the file's order.
    const std::vector<ClubLogEntity> &UnmappedEntities() const { return m_unmapped; }
    const ClubLogData &Data() const { return m_data; }

private:
    void mapEntities(const TCountryData &countries);
    template <typename Record>
    static ByCall<Record> byCall(const std::vector<Record> &records);
    const ClubLogCallRecord *exceptionOn(std::string_view call, std::uint16_t day) const;
    const ClubLogCallRecord *datedPrefixOn(std::string_view base, std::uint16_t day) const;

    const TCountryData &m_countries;
    ClubLogData m_data;
    std::unordered_map<int, std::int16_t> m_countryOfAdif;
    std::vector<ClubLogEntity> m_unmapped;
    ByCall<ClubLogCallRecord> m_exceptions;
    ByCall<ClubLogCallRecord> m_prefixes;
    ByCall<ClubLogInvalidOperation> m_invalid;
    ByCall<ClubLogZoneException> m_zones;
    std::size_t m_longestPrefix = 0;
};

} // namespace vellum
