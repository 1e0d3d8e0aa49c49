#pragma once
// The radio's own keyer through the rig-control daemon (rigctld's line protocol):
// "\send_morse TEXT" queues text in the radio's keyer, "\stop_morse" ends it,
// "\wait_morse" is answered once the keyer has sent everything, "L KEYSPD n" sets
// the keyer's speed and "l KEYSPD" reads it. Set commands are answered "RPRT 0" or
// "RPRT -n" (-11: not available, -4: not implemented for the radio); "l KEYSPD"
// with the value or an "RPRT -n" line.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// The text one send command carries at most (the daemon reads lines of some hundreds of bytes).
inline constexpr std::size_t RigMorseMaxText = 100;

/// The program's text (cp1252, upper case, "<"/">" the transmitter off and on, carriage
/// returns) as the radio's keyer takes it: control characters and the transmitter
/// switches left out; empty when nothing is left to key.
std::string RigMorseText(std::string_view text);

/// The command lines, each ending in "\n".
std::string RigSendMorseCommand(std::string_view keyedText);
std::string RigStopMorseCommand();
std::string RigWaitMorseCommand();
/// The keyer's speed, brought into 5..60 WPM.
std::string RigKeyerSpeedCommand(int wpm);
std::string RigKeyerSpeedQuery();

/// The number of an "RPRT n" line; nothing for any other line.
std::optional<int> RigReportCode(std::string_view line);
/// Whether a report says the radio does not have the function (-11, -4).
bool RigFunctionMissing(int code);
/// The problem of the radio's keyer for a refused command: what failed ("sending Morse")
/// and why ("is not available on this radio (RPRT -11)").
std::string RigKeyerProblem(std::string_view what, int code);

/// How long the radio's keyer takes for text at a speed (PARIS: 50 units a word,
/// 10 units a character): what the program waits for a radio without "\wait_morse".
std::chrono::milliseconds RigMorseDuration(std::size_t characters, int wpm);

/// The lines of a daemon's answers out of bytes as they come.
class RigAnswerLines {
public:
    /// Adds bytes; the complete lines among them (without "\r\n"), in order.
    std::vector<std::string> Add(std::string_view bytes);

private:
    std::string m_pending;
};

} // namespace vellum
