#include "cwdaemonprotocol.h"

#include <algorithm>
#include <charconv>

namespace vellum {

namespace {

constexpr char Escape = '\x1b';

std::string request(char command, int value) { return std::string{Escape, command} + std::to_string(value); }

/// The units (dot lengths) of the longest character with its gap: "0" is five dashes,
/// four element gaps and the character gap (22), a weight of 50 lengthens the elements by half.
constexpr long long UnitsPerCharacter = 33;

} // namespace

std::string CwDaemonSpeedRequest(int wpm) { return request('2', std::clamp(wpm, 4, 60)); }
std::string CwDaemonToneRequest(int hz) { return request('3', std::clamp(hz, 0, 4000)); }
std::string CwDaemonWeightRequest(int weight) { return request('7', std::clamp(weight, -50, 50)); }
std::string CwDaemonAbortRequest() { return {Escape, '4'}; }
std::string CwDaemonResetRequest() { return {Escape, '0'}; }
std::string CwDaemonEchoRequest(std::uint32_t sequence) { return std::string{Escape, 'h'} + std::to_string(sequence); }

std::string CwDaemonText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '!')
            out += '<'; // SK
        else if (c == '+')
            out += '*'; // AR
        else if (byte >= 0x20 && byte != 0x7f && c != '-' && c != '~' && c != '<' && c != '>')
            out += c;
    }
    return out.empty() ? std::string(" ") : out;
}

CwDaemonReply ReadCwDaemonReply(std::string_view datagram)
{
    while (!datagram.empty() && (datagram.back() == '\n' || datagram.back() == '\r'))
        datagram.remove_suffix(1);
    if (datagram == "break")
        return {CwDaemonReply::Kind::Break, 0};
    if (datagram.size() < 2 || datagram.front() != 'h')
        return {};
    std::uint32_t sequence = 0;
    const char *end = datagram.data() + datagram.size();
    auto [stop, error] = std::from_chars(datagram.data() + 1, end, sequence);
    if (error != std::errc() || stop != end)
        return {};
    return {CwDaemonReply::Kind::Echo, sequence};
}

std::chrono::milliseconds CwDaemonKeyingLimit(std::size_t characters, int wpm)
{
    const long long unitMs = 1200 / std::clamp(wpm, 4, 60); // PARIS: 50 units a word
    return std::chrono::milliseconds(1000 + static_cast<long long>(characters) * UnitsPerCharacter * unitMs);
}

std::vector<std::string> CwDaemonArguments(const std::string &device, int port, int wpm)
{
    std::string_view name = device;
    if (name.starts_with("/dev/"))
        name.remove_prefix(5);
    std::vector<std::string> arguments{"-n", "-x", "n", "-d", std::string(name), "-p", std::to_string(port)};
    if (wpm > 0) {
        arguments.push_back("-s");
        arguments.push_back(std::to_string(std::clamp(wpm, 4, 60)));
    }
    return arguments;
}

} // namespace vellum
