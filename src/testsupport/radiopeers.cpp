#include "testsupport/radiopeers.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace vellum::test {

int OpenRawDevice(const std::string &device)
{
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    if (fd >= 0 && ::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

bool SimulatedRadio::Start()
{
    m_fd = OpenRawDevice(m_device);
    if (m_fd < 0)
        return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void SimulatedRadio::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

SimulatedState SimulatedRadio::State()
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void SimulatedRadio::SetState(const SimulatedState &state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
}

std::vector<std::string> SimulatedRadio::Commands()
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

void SimulatedRadio::run()
{
    std::string frame;
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[256];
        ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        for (ssize_t i = 0; i < n; ++i) {
            frame += buffer[i];
            if (frameEnds(buffer[i])) {
                answer(frame);
                frame.clear();
            }
        }
    }
}

void SimulatedRadio::answer(const std::string &frame)
{
    std::string reply;
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(show(frame));
        reply = handle(frame, m_state);
    }
    std::string out = echo(frame);
    if (silent)
        reply.clear();
    if (shortBy > 0 && !reply.empty())
        reply.resize(reply.size() > static_cast<std::size_t>(shortBy.load())
                         ? reply.size() - static_cast<std::size_t>(shortBy.load())
                         : 0);
    if (!patch.empty() && reply.size() >= patchAt + patch.size())
        reply.replace(patchAt, patch.size(), patch);
    out += reply + garbage;
    garbage.clear();
    if (!reply.empty())
        if (int late = lateOnceMs.exchange(0); late > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(late));
    if (!out.empty() && ::write(m_fd, out.data(), out.size()) < 0)
        std::perror("simulated radio");
}

std::string AsciiRadio::handle(const std::string &frame, SimulatedState &s)
{
    std::string cmd = frame.substr(0, 2), arg = frame.substr(2, frame.size() - 3);
    char text[64];
    auto freq = [&](std::int64_t hz) {
        std::snprintf(text, sizeof text, "%s%011lld;", cmd.c_str(), static_cast<long long>(hz));
        return std::string(text);
    };
    if (cmd == "FA" || cmd == "FB") {
        std::int64_t &vfo = cmd == "FA" ? s.vfoA : s.vfoB;
        if (arg.empty())
            return freq(vfo);
        vfo = std::stoll(arg);
    } else if (cmd == "MD") {
        if (arg.empty())
            return "MD" + std::to_string(s.mode) + ";";
        s.mode = std::stoi(arg);
    } else if (cmd == "FR") {
        s.rxOnB = s.txOnB = arg == "1";
    } else if (cmd == "FT") {
        s.txOnB = arg == "1";
    } else if (cmd == "RC") {
        s.clarifier = 0;
    } else if (cmd == "SM") {
        std::snprintf(text, sizeof text, "SM0%04d;", s.sMeter);
        return text;
    } else if (cmd == "ID") {
        return "ID019;";
    } else if (cmd == "IF") {
        std::snprintf(text, sizeof text, "IF%011lld     %+05d%d%d000%d%d%d0%d0000;",
                      static_cast<long long>(s.rxOnB ? s.vfoB : s.vfoA), s.clarifier, s.rit, s.xit, 0, s.mode, s.rxOnB,
                      s.rxOnB != s.txOnB);
        return text;
    }
    return {};
}

std::string FrameRadio::handle(const std::string &frame, SimulatedState &s)
{
    auto b = [&](std::size_t i) { return i < frame.size() ? static_cast<std::uint8_t>(frame[i]) : 0; };
    if (frame.size() < 6 || b(0) != 0xFE || b(1) != 0xFE || b(2) != m_address)
        return {};
    std::string head = {'\xFE', '\xFE', static_cast<char>(b(3)), static_cast<char>(m_address)};
    const std::string ok = head + "\xFB\xFD";
    std::uint8_t cmd = b(4);
    std::int64_t &current = s.rxOnB ? s.vfoB : s.vfoA;
    std::int64_t &other = s.rxOnB ? s.vfoA : s.vfoB;
    switch (cmd) {
    case 0x03: return head + "\x03" + bcd(current) + "\xFD";
    case 0x04: return head + "\x04" + std::string(1, static_cast<char>(s.mode)) + "\x01\xFD";
    case 0x05: current = unbcd(frame.substr(5, 5)); return ok;
    case 0x06: s.mode = b(5); return ok;
    case 0x07:
        if (b(5) == 0xA0)
            s.vfoB = s.vfoA;
        else
            s.rxOnB = s.txOnB = b(5) == 1;
        return ok;
    case 0x0F:
        if (b(5) == 0xFD)
            return head + "\x0F" + std::string(1, static_cast<char>(s.rxOnB != s.txOnB)) + "\xFD";
        s.txOnB = b(5) == 1 ? !s.rxOnB : s.rxOnB;
        return ok;
    case 0x15: {
        std::string level = {static_cast<char>((s.sMeter / 100) % 10),
                             static_cast<char>(((s.sMeter / 10) % 10) * 16 + s.sMeter % 10)};
        return head + "\x15\x02" + level + "\xFD";
    }
    case 0x25:
        if (frame.size() > 7) {
            other = unbcd(frame.substr(6, 5));
            return ok;
        }
        return head + "\x25\x01" + bcd(other) + "\xFD";
    default: return head + "\xFA\xFD";
    }
}

std::string FrameRadio::show(const std::string &frame) const
{
    std::string hex;
    for (char c : frame) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", static_cast<std::uint8_t>(c));
        hex += two;
    }
    return hex;
}

std::string FrameRadio::bcd(std::int64_t hz)
{
    std::string bytes;
    for (int i = 0; i < 5; ++i, hz /= 100)
        bytes += static_cast<char>((hz / 10 % 10) * 16 + hz % 10);
    return bytes;
}

std::int64_t FrameRadio::unbcd(const std::string &bytes)
{
    std::int64_t hz = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        auto byte = static_cast<std::uint8_t>(bytes[i]);
        hz = hz * 100 + (byte >> 4) * 10 + (byte & 0x0F);
    }
    return hz;
}

} // namespace vellum::test
