#pragma once
// The checks a QSO passes before it is added or updated.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellum {

/// At least 3 characters of A-Z, 0-9, "?" and "/", at least one letter or "?",
/// no "/" first, last or directly after another "/".
bool ValidCallsign(std::string_view call);
/// A station at sea or in the air ("/MM", "/AM"): no country counts for DXCC.
bool MaritimeOrAirborne(std::string_view call);

enum class ReportProblem { None, BadValue, BadCombination };

inline constexpr const char *BadCallsignText = "Bad Callsign";
inline constexpr const char *BadRstText = "Bad RST field value";
inline constexpr const char *BadCombinationText = "Invalid Combination of Mode and RST";

struct CheckedReports {
    ReportProblem problem = ReportProblem::None;
    bool receivedAtFault = false; ///< the problem is the received report's, not the sent one's
    std::uint16_t sent = 0;
    std::uint16_t received = 0;
};

/// Parses both reports and checks them against the mode: a non-zero sent report
/// must pass the range check, and then a non-zero received report too.
CheckedReports CheckReports(std::string_view sent, std::string_view received, int mode);

/// The message of a report problem (empty for none).
const char *ReportProblemText(ReportProblem problem);

/// A whole number as typed (blanks around it allowed); nothing for any other text.
std::optional<int> ParseWholeNumber(std::string_view text);
/// The frequency typed into the kHz field, in Hz: kHz, but a number with a decimal
/// point that lies in no band as kHz and in a band as MHz ("14.025") is MHz.
/// Nothing for a text that is no number.
std::optional<std::uint64_t> TypedFrequencyHz(std::string_view typed);
/// The refusal of a typed frequency that lies in no band.
std::string NoBandText(std::string_view typed);

/// "hh:mm", "hh:mm:ss", "hhmm" or "hhmmss" as typed; nothing for other texts or times out of range.
std::optional<std::int32_t> ParseTimeText(std::string_view text);
/// The IOTA text searched for: a reference typed in any form as stored ("eu-5" and
/// "EU-005" give "EU005"); a pattern with blanks around it and dashes left out ("EU-*" gives "EU*").
std::string IotaKey(std::string_view typed);
/// An IOTA reference as the QSO window shows it, with its dash ("eu5", "EU-05" and
/// "EU005" give "EU-005"); a text that makes no reference is given back trimmed.
std::string ShownTypedIota(std::string_view typed);

} // namespace vellum
