#pragma once
// cwdaemon's UDP protocol (its manual page and README, cwdaemon 0.10): a datagram of
// plain text is keyed; a datagram starting with ESC (27) is a request - "2" speed,
// "3" tone (0 silences), "7" weight, "4" abort of the message being keyed, "0" reset
// of the parameters, "h" echo request. An echo request "ESC h TAG" makes the daemon
// answer "hTAG\r\n" once the text datagram that follows has been keyed together with
// everything before it; it keeps only the latest request, so a later one replaces an
// earlier one still waiting, and an abort answers a waiting request with "break\r\n".
// The daemon keys at most 256 bytes of one datagram; in its text "+" and "-" change
// the speed and "~" adds a half space.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

inline constexpr int CwDaemonPort = 6789;
/// The text one datagram carries at most (well below the daemon's 256 bytes).
inline constexpr std::size_t CwDaemonMaxText = 200;

/// The requests; values out of the daemon's ranges are brought into them (speed 4..60 WPM,
/// tone 0..4000 Hz, weight -50..50), as the daemon ignores a request it cannot take.
std::string CwDaemonSpeedRequest(int wpm);
std::string CwDaemonToneRequest(int hz);
std::string CwDaemonWeightRequest(int weight);
/// ESC 4: ends the message being keyed and drops the rest (ESC 0 only resets the
/// parameters, and a waiting echo request is then never answered).
std::string CwDaemonAbortRequest();
std::string CwDaemonResetRequest();
/// ESC h with the tag of a message's sequence number.
std::string CwDaemonEchoRequest(std::uint32_t sequence);

/// The program's text (cp1252, upper case, "*" AR, "!" SK, "<" and ">" the transmitter
/// off and on, carriage returns) as cwdaemon's: SK is its "<", "+" (AR) its "*"; what it
/// would read as a speed change or a pause ("-", "~"), the transmitter switches, control
/// characters and ESC are left out. Text that keys nothing becomes a blank, so that its
/// echo still comes.
std::string CwDaemonText(std::string_view text);

/// What a datagram of the daemon says.
struct CwDaemonReply {
    enum class Kind { Echo, Break, Other };
    Kind kind = Kind::Other;
    /// Echo: the sequence number of the echo request answered.
    std::uint32_t sequence = 0;
    bool operator==(const CwDaemonReply &) const = default;
};
CwDaemonReply ReadCwDaemonReply(std::string_view datagram);

/// The longest cwdaemon may take to key text at a speed: every character counted as the
/// longest one with the heaviest weight, and a second to spare.
std::chrono::milliseconds CwDaemonKeyingLimit(std::size_t characters, int wpm);

/// How the program starts cwdaemon for a device ("null" keys nothing, else a serial or
/// parallel port): in the foreground, without sound, on port. The daemon takes a port by
/// its name under /dev ("ttyUSB0"; a path it does not know makes it key the null device),
/// so a path under /dev is given as that name.
std::vector<std::string> CwDaemonArguments(const std::string &device, int port, int wpm);

} // namespace vellum
