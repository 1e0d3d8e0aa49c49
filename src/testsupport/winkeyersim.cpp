#include "testsupport/winkeyersim.h"

#include "testsupport/radiopeers.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace vellum::test {

namespace {

using Clock = std::chrono::steady_clock;

/// The Morse of the characters the tests key; others count as six elements.
std::string_view morseOf(char c)
{
    static constexpr std::string_view Letters[] = {".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
                                                   ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
                                                   "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
    static constexpr std::string_view Digits[] = {"-----", ".----", "..---", "...--", "....-",
                                                  ".....", "-....", "--...", "---..", "----."};
    if (c >= 'A' && c <= 'Z')
        return Letters[c - 'A'];
    if (c >= '0' && c <= '9')
        return Digits[c - '0'];
    return "......";
}

std::string hex(const std::vector<std::uint8_t> &bytes)
{
    std::string text;
    for (std::uint8_t byte : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", byte);
        text += (text.empty() ? "" : " ") + std::string(two);
    }
    return text;
}

/// The length of the command that starts bytes (0 while its length is not known yet).
std::size_t commandLength(const std::vector<std::uint8_t> &bytes)
{
    switch (bytes.front()) {
    case 0x00: return bytes.size() < 2 ? 0 : (bytes[1] == 0x04 ? 3 : 2);
    case 0x04: return 3;
    case 0x05: return 4;
    case 0x0F: return 16;
    case 0x1B: return 3;
    case 0x07:
    case 0x08:
    case 0x0A:
    case 0x13:
    case 0x15:
    case 0x1E:
    case 0x1F: return 1;
    default: return 2;
    }
}

} // namespace

WinKeyerSim::WinKeyerSim(std::string device) : m_device(std::move(device)) {}

WinKeyerSim::~WinKeyerSim() { Stop(); }

bool WinKeyerSim::Start()
{
    m_fd = OpenRawDevice(m_device);
    if (m_fd >= 0)
        m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
    return m_fd >= 0;
}

void WinKeyerSim::Stop()
{
    m_thread = {}; // asks the thread to stop and joins it
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

std::vector<std::string> WinKeyerSim::Commands()
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::string WinKeyerSim::Keyed()
{
    std::lock_guard lock(m_mutex);
    return m_keyed;
}

bool WinKeyerSim::HostOpen()
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

int WinKeyerSim::Speed()
{
    std::lock_guard lock(m_mutex);
    return m_speed;
}

int WinKeyerSim::ClearCount()
{
    std::lock_guard lock(m_mutex);
    return m_clears;
}

void WinKeyerSim::TurnPot(int value)
{
    std::lock_guard lock(m_mutex);
    m_potValue = value & 0x3F;
    send(std::string(1, static_cast<char>(0x80 | m_potValue)));
}

void WinKeyerSim::PaddleSend(const std::string &text)
{
    std::lock_guard lock(m_mutex);
    m_buffer.clear(); // the paddle takes over: the host's text is given up
    m_buffered = 0;
    if (!m_keyingPaddle)
        m_keying.clear();
    m_xoff = false;
    m_breakIn = m_busy = true;
    m_paddle += text;
    sendStatus();
}

void WinKeyerSim::run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 2) > 0) {
            std::uint8_t bytes[256];
            ssize_t n = ::read(m_fd, bytes, sizeof bytes);
            std::lock_guard lock(m_mutex);
            for (ssize_t i = 0; i < n && !silent; ++i)
                take(bytes[i]);
        }
        std::lock_guard lock(m_mutex);
        if (!silent)
            keyNext(Clock::now());
    }
}

void WinKeyerSim::take(std::uint8_t byte)
{
    if (m_command.empty() && byte >= 0x20) {
        m_commands.push_back(hex({byte}));
        bufferText({std::string(1, static_cast<char>(byte)), 1});
        return;
    }
    m_command.push_back(byte);
    std::size_t length = commandLength(m_command);
    if (length == 0 || m_command.size() < length)
        return;
    std::vector<std::uint8_t> bytes = std::move(m_command);
    m_command.clear();
    m_commands.push_back(hex(bytes));
    command(bytes);
}

void WinKeyerSim::command(const std::vector<std::uint8_t> &bytes)
{
    switch (bytes[0]) {
    case 0x00:
        if (bytes[1] == 0x02) {
            m_open = true;
            send(std::string(1, static_cast<char>(version.load())));
        } else if (bytes[1] == 0x03) {
            m_open = false;
        } else if (bytes[1] == 0x04) {
            send(std::string(1, static_cast<char>(bytes[2])));
        }
        break;
    case 0x02: m_speed = bytes[1]; break;
    case 0x05: m_potMin = bytes[1]; break;
    case 0x07: send(std::string(1, static_cast<char>(0x80 | m_potValue))); break;
    case 0x0A:
        ++m_clears;
        m_buffer.clear();
        m_buffered = 0;
        if (!m_keyingPaddle)
            m_keying.clear();
        if (m_xoff)
            m_xoff = false, sendStatus();
        break;
    case 0x0E:
        m_serialEcho = (bytes[1] & 0x04) != 0;
        m_paddleEcho = (bytes[1] & 0x40) != 0;
        break;
    case 0x15: sendStatus(); break;
    case 0x1B: bufferText({std::string{static_cast<char>(bytes[1]), static_cast<char>(bytes[2])}, 3}); break;
    default: break;
    }
}

void WinKeyerSim::bufferText(Entry entry)
{
    if (!m_open)
        return;
    // A host sends more when an echo tells it a character left the buffer; one that had
    // XOFF before that echo (the status goes out ahead of it) must not.
    if (m_xoff && m_echoSinceXoff)
        ++ignoredXoff;
    if (m_buffered + entry.bytes > capacity) {
        ++overflows;
        return;
    }
    m_buffered += entry.bytes;
    m_buffer.push_back(std::move(entry));
    if (!m_xoff && m_buffered > xoffAbove) {
        m_xoff = true;
        m_echoSinceXoff = false;
        ++xoffCount;
        sendStatus();
    }
}

void WinKeyerSim::keyNext(Clock::time_point now)
{
    if (!m_keying.empty()) {
        if (now < m_nextDone)
            return;
        if (m_keyingPaddle) {
            if (m_paddleEcho)
                send(m_keying);
        } else {
            m_keyed += m_keying;
            if (m_serialEcho)
                send(m_keying);
            if (m_xoff)
                m_echoSinceXoff = true;
        }
        m_keying.clear();
    }
    if (!m_paddle.empty()) {
        m_keying = m_paddle.substr(0, 1);
        m_paddle.erase(0, 1);
        m_keyingPaddle = true;
        m_nextDone = now + keyingTime(m_keying);
        return;
    }
    m_keyingPaddle = false;
    if (m_breakIn) {
        m_breakIn = m_busy = false;
        sendStatus();
        return;
    }
    if (m_buffer.empty()) {
        if (m_busy)
            m_busy = false, sendStatus();
        return;
    }
    Entry entry = std::move(m_buffer.front());
    m_buffer.pop_front();
    m_buffered -= entry.bytes;
    bool changed = !m_busy;
    m_busy = true;
    if (m_xoff && m_buffered <= xoffAbove / 2)
        m_xoff = false, changed = true;
    if (changed)
        sendStatus();
    m_keying = entry.letters;
    m_nextDone = now + keyingTime(m_keying);
}

std::chrono::milliseconds WinKeyerSim::keyingTime(const std::string &letters) const
{
    int speed = m_speed > 0 ? m_speed : m_potMin + m_potValue;
    double dot = 1200.0 / std::max(speed, 5);
    int units = 0;
    for (char c : letters) {
        if (c == ' ') {
            units += 4; // the word gap beyond the character gap already made
            continue;
        }
        std::string_view code = morseOf(c);
        for (char element : code)
            units += element == '-' ? 4 : 2; // the element and the gap after it
        units += 2;                          // the rest of the character gap
    }
    return std::chrono::milliseconds(static_cast<long>(units * dot * timeScale));
}

void WinKeyerSim::sendStatus()
{
    auto status = static_cast<char>(0xC0 | (m_xoff ? 0x01 : 0) | (m_breakIn ? 0x02 : 0) | (m_busy ? 0x04 : 0));
    send(std::string(1, status));
}

void WinKeyerSim::send(const std::string &bytes)
{
    if (silent || m_fd < 0)
        return;
    if (::write(m_fd, bytes.data(), bytes.size()) < 0)
        std::perror("simulated WinKeyer");
}

} // namespace vellum::test
