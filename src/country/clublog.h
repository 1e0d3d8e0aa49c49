#pragma once
// Club Log's country data (cty.xml, plain or gzip): the DXCC entities by their ADIF
// numbers and the dated records that resolve calls on a QSO's date: exceptions by
// exact call, prefixes, invalid operations and zone exceptions. Read into plain
// structures with day numbers; a damaged file is an error naming the line.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// A period of days, both ends included: firstDay 0 = since always, lastDay 0xFFFF = still.
struct DayPeriod {
    std::uint16_t firstDay = 0;
    std::uint16_t lastDay = 0xFFFF;

    bool Contains(std::uint16_t day) const { return firstDay <= day && day <= lastDay; }
    /// Whether either end is set: a record for a period, not for all time.
    bool Dated() const { return firstDay != 0 || lastDay != 0xFFFF; }
};

struct ClubLogEntity {
    int adif = 0;
    std::string name;
    std::string prefix;
    bool deleted = false;
    std::uint8_t cqZone = 0;
    std::string continent;
    DayPeriod period;
};

/// An exception (call is an exact call) or a prefix record (call is a prefix).
struct ClubLogCallRecord {
    std::string call;
    int adif = 0;
    std::uint8_t cqZone = 0;
    std::string continent;
    DayPeriod period;
};

/// A call whose operation counts for no DXCC in a period.
struct ClubLogInvalidOperation {
    std::string call;
    DayPeriod period;
};

/// A call whose CQ zone in a period is not its entity's.
struct ClubLogZoneException {
    std::string call;
    std::uint8_t zone = 0;
    DayPeriod period;
};

struct ClubLogData {
    std::string fileDate; ///< the date attribute of the file, as written
    std::vector<ClubLogEntity> entities;
    std::vector<ClubLogCallRecord> exceptions;
    std::vector<ClubLogCallRecord> prefixes;
    std::vector<ClubLogInvalidOperation> invalidOperations;
    std::vector<ClubLogZoneException> zoneExceptions;
};

/// A file that is not Club Log's country data, or damaged: the message says where.
class ClubLogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The most bytes the XML may have (after gzip); larger input is refused.
inline constexpr std::size_t ClubLogMaxBytes = 64u << 20;

/// Reads cty.xml from its bytes (gzip when they start with gzip's mark). Throws ClubLogError.
ClubLogData ReadClubLog(std::span<const std::uint8_t> bytes);
/// ReadClubLog of a whole file; a file that cannot be read is a ClubLogError naming it.
ClubLogData ReadClubLogFile(const std::string &fileName);

/// The file's XML bytes: bytes themselves, or their gzip contents (at most ClubLogMaxBytes).
std::string ClubLogXmlBytes(std::span<const std::uint8_t> bytes);

/// The day of an ISO 8601 date ("2015-02-01T00:00:00+00:00"; the time is not used);
/// days before the program's first day give 0, after its last 0xFFFF. Empty: fallback.
std::uint16_t ClubLogDay(std::string_view text, std::uint16_t fallback);

} // namespace vellum
