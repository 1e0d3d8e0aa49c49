#pragma once
// A simulated K1EL WinKeyer on one end of a pseudo-terminal pair, in a thread of
// its own, written from the public description of the host protocol: it answers
// the host open with its version, takes the commands with their parameters, keys
// the text of its buffer at the speed set (each character takes its Morse time,
// scaled for quick tests) and echoes it, sends status bytes when it gets busy or
// idle and when its buffer passes the XOFF level, and on the test's word reports a
// speed-pot change, a paddle break-in with paddle echo, or goes silent.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <stop_token>
#include <thread>
#include <vector>

namespace vellum::test {

class WinKeyerSim {
public:
    explicit WinKeyerSim(std::string device);
    ~WinKeyerSim();
    bool Start();
    void Stop();

    /// Every command received, as hex bytes ("02 14"); text bytes come one by one ("43").
    std::vector<std::string> Commands();
    /// The text keyed from the host's buffer so far (merged letters as their two letters).
    std::string Keyed();
    bool HostOpen();
    int Speed();
    int ClearCount();

    /// The operator turns the pot: the keyer reports 10xxxxxx with value (0..63).
    void TurnPot(int value);
    /// The operator takes the paddle and sends text: break-in (the buffer emptied), the
    /// text keyed and, with paddle echo on, echoed; break-in ends after it.
    void PaddleSend(const std::string &text);

    std::atomic<int> version{31};
    std::atomic<bool> silent{false};        ///< no answer at all; the text waits in the buffer
    std::atomic<double> timeScale{1.0};     ///< keying times multiplied by this
    std::atomic<std::size_t> xoffAbove{85}; ///< XOFF while more bytes than this are buffered
    std::atomic<std::size_t> capacity{128};
    std::atomic<int> overflows{0};   ///< bytes dropped on a full buffer
    std::atomic<int> xoffCount{0};   ///< times XOFF was raised
    std::atomic<int> ignoredXoff{0}; ///< bytes the host sent after it had been told XOFF

private:
    struct Entry {
        std::string letters; ///< one character, or two merged
        std::size_t bytes = 1;
    };
    void run(std::stop_token stop);
    void take(std::uint8_t byte);
    void command(const std::vector<std::uint8_t> &bytes);
    void bufferText(Entry entry);
    void keyNext(std::chrono::steady_clock::time_point now);
    void sendStatus();
    void send(const std::string &bytes);
    std::chrono::milliseconds keyingTime(const std::string &letters) const;

    std::string m_device;
    int m_fd = -1;
    std::jthread m_thread;
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_command;
    std::vector<std::string> m_commands;
    std::deque<Entry> m_buffer;
    std::size_t m_buffered = 0;
    std::string m_keyed;
    std::string m_paddle; ///< paddle text still to key
    bool m_open = false, m_busy = false, m_breakIn = false, m_xoff = false;
    bool m_serialEcho = false, m_paddleEcho = false;
    int m_speed = 0, m_potMin = 10, m_potValue = 10, m_clears = 0;
    bool m_echoSinceXoff = false;
    std::chrono::steady_clock::time_point m_nextDone{};
    std::string m_keying; ///< the letters being keyed now
    bool m_keyingPaddle = false;
};

} // namespace vellum::test
