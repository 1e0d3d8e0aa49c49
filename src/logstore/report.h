#pragma once
// Signal reports as 16-bit values: 0 empty, 1..999 the RS/RST digits, +1000 for aurora
// "A"; reports in dB (the weak-signal modes) as DbReportZero + dB, a range (0x8000 to
// 0x80FF) that no RST value reaches. DbReportGiven, at the bottom of that range, is a
// report of a dB mode that was exchanged without a figure the log knows (a QSO read
// from another program's file without one): it shows as an empty text, yet unlike 0
// it counts the QSO as a complete contact.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellum {

inline constexpr std::uint16_t DbReportZero = 0x8080; ///< the value of "+00"
inline constexpr int DbReportLimit = 50;            ///< dB reports lie in -50..+50
inline constexpr std::uint16_t DbReportGiven = 0x8000; ///< a dB report without a figure; never typed

inline bool IsDbReport(std::uint16_t value) { return (value & 0xFF00) == 0x8000; }
/// The dB of a dB report value.
inline int DbOfReport(std::uint16_t value) { return static_cast<int>(value) - DbReportZero; }

/// Parses a report text: digits with an optional trailing "A", or a signed dB report
/// ("-12", "+05", at most two digits); nothing when the text is not a valid report.
std::optional<std::uint16_t> EncodeRst(std::string_view text);
/// The report the record keeps of a report as other programs write it: "5NN" is
/// 599, then EncodeRst; a report with another letter after its digits than the
/// aurora "A" ("579K", "579X", "59S") keeps its digits (the letter stays with the
/// text the file gave). Nothing for other text.
std::optional<std::uint16_t> RecordedReport(std::string_view text);
/// The text of a report value (1059 gives "59A", a dB report "-12" or "+05"; 0 and
/// DbReportGiven give an empty text).
std::string DecodeRst(std::uint16_t value);
/// The range check of the QSO window: 11..59 for RS modes, 111..599 for RST
/// modes, aurora reports checked as their digits with a 9 appended; dB reports
/// -50..+50 and DbReportGiven, and only in dB modes, which take no other report.
bool ReportInRange(std::uint16_t value, int mode);
/// The report a QSO keeps when the QSO window stores what it shows: the typed value,
/// except that an empty field of a dB-mode QSO whose report had no figure keeps it.
std::uint16_t KeptReport(std::uint16_t before, std::uint16_t typed, int mode);

} // namespace vellum
