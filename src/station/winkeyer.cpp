#include "winkeyer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vellum::winkeyer {

namespace {

constexpr std::uint8_t AdminCommand = 0x00;
constexpr std::uint8_t MergeLetters = 0x1B;
/// The punctuation of the Morse alphabet the keyer keys as it is.
constexpr std::string_view KeyablePunctuation = ".,?/=-()':;\"@+";

std::uint8_t byteWithin(int value, int low, int high)
{
    return static_cast<std::uint8_t>(std::clamp(value, low, high));
}

std::uint8_t tenMsSteps(int ms) { return byteWithin((std::max(ms, 0) + 5) / 10, 0, 250); }

bool keyableAsItIs(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           KeyablePunctuation.find(c) != std::string_view::npos;
}

/// The two letters a character is merged from ("" when it is not one of them).
std::string_view mergedLetters(char c)
{
    switch (static_cast<unsigned char>(c)) {
    case '*': return "AR";
    case '!': return "SK";
    case 0xC4: // Ä
    case 0xE4: return "AA";
    case 0xD6: // Ö
    case 0xF6: return "OE";
    default: return {};
    }
}

/// The unit of one character; a unit without bytes when the keyer cannot key it.
KeyedUnit unitOf(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c == '\t' || c == '\n')
        c = ' ';
    if (keyableAsItIs(c))
        return {{static_cast<std::uint8_t>(c)}, std::string(1, c), 1};
    if (std::string_view pair = mergedLetters(c); !pair.empty())
        return {{MergeLetters, static_cast<std::uint8_t>(pair[0]), static_cast<std::uint8_t>(pair[1])},
                std::string(pair),
                1};
    return {{}, {}, 1};
}

bool onlyBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

} // namespace

Bytes HostOpen() { return {AdminCommand, 0x02}; }
Bytes HostClose() { return {AdminCommand, 0x03}; }
Bytes SetSpeed(int wpm) { return {0x02, byteWithin(wpm, MinWpm, MaxWpm)}; }
Bytes SetWeight(int weight) { return {0x03, byteWithin(weight, MinWeight, MaxWeight)}; }
Bytes SetPttTiming(int leadInMs, int tailMs) { return {0x04, tenMsSteps(leadInMs), tenMsSteps(tailMs)}; }
Bytes ClearBuffer() { return {0x0A}; }
Bytes RequestStatus() { return {0x15}; }

Bytes SetSidetone(int hz, bool paddleOnly)
{
    int n = static_cast<int>(std::lround(4000.0 / std::max(hz, 1)));
    auto value = byteWithin(n, 1, 10);
    return {0x01, static_cast<std::uint8_t>(value | (paddleOnly ? 0x80 : 0x00))};
}

Bytes SetSpeedPot(int minWpm, int rangeWpm)
{
    return {0x05, byteWithin(minWpm, MinWpm, MaxWpm), byteWithin(rangeWpm, 0, 63), 0x00};
}

std::uint8_t ModeRegister(const Settings &settings)
{
    unsigned value = 0x04; // serial echo
    if (settings.paddleEcho)
        value |= 0x40;
    value |= (static_cast<unsigned>(settings.keyMode) & 0x03u) << 4;
    if (settings.swapPaddles)
        value |= 0x08;
    return static_cast<std::uint8_t>(value);
}

Bytes SetMode(const Settings &settings) { return {0x0E, ModeRegister(settings)}; }

Bytes SetupCommands(const Settings &settings)
{
    Bytes all;
    for (const Bytes &command : {SetMode(settings), SetSpeed(settings.speed), SetWeight(settings.weight),
                                 SetPttTiming(settings.leadInMs, settings.tailMs),
                                 SetSidetone(settings.sidetoneHz, settings.paddleOnlySidetone),
                                 SetSpeedPot(settings.potMinWpm, settings.potRangeWpm), RequestStatus()})
        all.insert(all.end(), command.begin(), command.end());
    return all;
}

std::vector<KeyedUnit> EncodeText(std::string_view text)
{
    std::vector<KeyedUnit> units;
    std::size_t carried = 0; // characters keying nothing before the first unit that keys
    for (char c : text) {
        KeyedUnit unit = unitOf(c);
        if (!unit.bytes.empty()) {
            unit.characters += carried;
            carried = 0;
            units.push_back(std::move(unit));
        } else if (!units.empty()) {
            ++units.back().characters;
        } else {
            ++carried;
        }
    }
    if (carried > 0)
        units.push_back({{}, {}, carried});
    return units;
}

bool IsVersion(std::uint8_t byte) { return byte >= 10 && byte <= 99; }

KeyerByte ReadKeyerByte(std::uint8_t byte, bool wk2Mode)
{
    KeyerByte read;
    if ((byte & 0xE0) == 0xE0)
        return read;
    if ((byte & 0xE0) == 0xC0) {
        if (wk2Mode && (byte & 0x08)) {
            read.kind = ByteKind::Pushbuttons;
            read.buttons = static_cast<std::uint8_t>((byte & 0x07) | ((byte & 0x10) >> 1));
            return read;
        }
        read.kind = ByteKind::Status;
        read.status = {(byte & 0x01) != 0, (byte & 0x02) != 0, (byte & 0x04) != 0, (byte & 0x08) != 0,
                       (byte & 0x10) != 0};
        return read;
    }
    if ((byte & 0xC0) == 0x80) {
        read.kind = ByteKind::SpeedPot;
        read.potValue = byte & 0x3F;
        return read;
    }
    read.kind = ByteKind::Echo;
    read.echo = static_cast<char>(byte);
    return read;
}

KeyerSession::KeyerSession(std::size_t window, bool wk2Mode)
    : m_window(std::max<std::size_t>(window, 3)), m_wk2Mode(wk2Mode)
{
}

void KeyerSession::Queue(std::string_view text)
{
    for (KeyedUnit &unit : EncodeText(text))
        m_queued.push_back(std::move(unit));
}

Bytes KeyerSession::TakeBytesToSend()
{
    Bytes bytes;
    while (!m_status.xoff && !m_queued.empty()) {
        KeyedUnit &unit = m_queued.front();
        if (!unit.bytes.empty() && m_bytesInKeyer + unit.bytes.size() > m_window)
            break;
        bytes.insert(bytes.end(), unit.bytes.begin(), unit.bytes.end());
        m_bytesInKeyer += unit.bytes.size();
        m_handed.push_back(std::move(unit));
        m_queued.pop_front();
    }
    completeSilentFront();
    return bytes;
}

std::size_t KeyerSession::TakeSent() { return std::exchange(m_sentOutside, 0); }

void KeyerSession::completeSilentFront()
{
    while (!m_handed.empty() && m_handed.front().echo.empty()) {
        m_sentOutside += m_handed.front().characters;
        m_handed.pop_front();
    }
}

void KeyerSession::completeFront(Effects &effects)
{
    const KeyedUnit &front = m_handed.front();
    effects.sent += front.characters;
    m_bytesInKeyer -= std::min(m_bytesInKeyer, front.bytes.size());
    m_handed.pop_front();
    m_echoedOfFront = 0;
    completeSilentFront();
    effects.sent += std::exchange(m_sentOutside, 0);
}

KeyerSession::Effects KeyerSession::Receive(std::uint8_t byte)
{
    Effects effects;
    KeyerByte read = ReadKeyerByte(byte, m_wk2Mode);
    switch (read.kind) {
    case ByteKind::Status: receiveStatus(read.status, effects); break;
    case ByteKind::SpeedPot:
        effects.potMoved = true;
        effects.potValue = read.potValue;
        break;
    case ByteKind::Echo: receiveEcho(read.echo, effects); break;
    case ByteKind::Pushbuttons:
    case ByteKind::Unknown: break;
    }
    return effects;
}

void KeyerSession::receiveStatus(const Status &status, Effects &effects)
{
    Status before = std::exchange(m_status, status);
    if (status.busy != before.busy) {
        effects.busyChanged = true;
        effects.busy = status.busy;
    }
    if (status.breakIn && !before.breakIn) {
        // The keyer empties its buffer when the operator takes the paddle.
        effects.breakIn = true;
        Clear();
        return;
    }
    if (before.busy && !status.busy && !status.breakIn) {
        // Idle again: a front unit whose echo came only in part (or, for blanks, not at
        // all) has been keyed.
        while (!m_handed.empty() &&
               (m_echoedOfFront > 0 || onlyBlanks(std::string_view(m_handed.front().echo).substr(m_echoedOfFront))))
            completeFront(effects);
    }
}

void KeyerSession::receiveEcho(char echo, Effects &effects)
{
    if (m_status.breakIn) {
        // Echoed while the paddle has the keyer: the operator's own sending.
        effects.paddleEcho += echo;
        return;
    }
    if (m_handed.empty())
        return; // an echo of text already given up (a clear, a break-in)
    const KeyedUnit &front = m_handed.front();
    if (m_echoedOfFront < front.echo.size() && front.echo[m_echoedOfFront] == echo) {
        if (++m_echoedOfFront == front.echo.size())
            completeFront(effects);
        return;
    }
    // The keyer echoed the next unit already: the front one was keyed with another echo.
    if (m_handed.size() > 1 && !m_handed[1].echo.empty() && m_handed[1].echo[0] == echo) {
        completeFront(effects);
        receiveEcho(echo, effects);
    }
}

void KeyerSession::Clear()
{
    m_queued.clear();
    m_handed.clear();
    m_echoedOfFront = 0;
    m_bytesInKeyer = 0;
    m_sentOutside = 0;
}

void KeyerSession::Requeue()
{
    while (!m_handed.empty()) {
        m_queued.push_front(std::move(m_handed.back()));
        m_handed.pop_back();
    }
    m_echoedOfFront = 0;
    m_bytesInKeyer = 0;
    m_status = {};
}

std::size_t KeyerSession::QueuedCharacters() const
{
    std::size_t characters = 0;
    for (const auto *units : {&m_queued, &m_handed})
        for (const KeyedUnit &unit : *units)
            characters += unit.characters;
    return characters;
}

} // namespace vellum::winkeyer
