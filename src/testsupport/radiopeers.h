#pragma once
// Simulated radios for the CAT tests, each on one end of a pseudo-terminal
// pair in a thread of its own: one speaks the ASCII ";"-terminated command set,
// the other binary addressed frames with the bus echo. Their state changes with
// the set commands; they can be told to stay silent, to send garbage first, to
// cut their replies short or to answer late.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vellum::test {

/// Opens a pseudo-terminal device for a simulated peer: raw, non-blocking; -1 when it cannot.
int OpenRawDevice(const std::string &device);

struct SimulatedState {
    std::int64_t vfoA = 14250000, vfoB = 14255000; ///< Hz
    int mode = 2;                                  ///< the radio's own mode code
    bool rxOnB = false, txOnB = false;
    bool rit = false, xit = false;
    int clarifier = 0; ///< Hz
    int sMeter = 15;   ///< the radio's raw reading
};

/// Every concrete radio stops the thread in its own destructor: the thread calls
/// the radio's overrides, which are gone once the base destructor runs.
class SimulatedRadio {
public:
    explicit SimulatedRadio(std::string device) : m_device(std::move(device)) {}
    virtual ~SimulatedRadio() { Stop(); }
    bool Start();
    void Stop();
    SimulatedState State();
    void SetState(const SimulatedState &state);
    /// Every command frame received, as text (ASCII) or hex.
    std::vector<std::string> Commands();
    std::atomic<bool> silent{false};
    std::atomic<int> shortBy{0}; ///< bytes left off each reply
    std::atomic<int> lateOnceMs{0}; ///< the next reply is sent this many ms late (then 0 again)
    std::string garbage;         ///< sent once, after the next frame's answer (set before use)
    std::string patch;           ///< written over every reply from patchAt on (set before use)
    std::size_t patchAt = 0;

protected:
    /// The reply to one frame (empty: none).
    virtual std::string handle(const std::string &frame, SimulatedState &state) = 0;
    virtual bool frameEnds(char byte) const = 0;
    virtual std::string echo(const std::string &) const { return {}; }
    virtual std::string show(const std::string &frame) const { return frame; }

private:
    void run();
    void answer(const std::string &frame);

    std::string m_device;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    SimulatedState m_state;
    std::vector<std::string> m_commands;
};

/// The ASCII command set: "FA;", "FA00014250000;", "IF;", "MD2;", "FR0;", "FT1;", "SM0;", "RC;".
class AsciiRadio : public SimulatedRadio {
public:
    using SimulatedRadio::SimulatedRadio;
    ~AsciiRadio() override { Stop(); }

protected:
    bool frameEnds(char byte) const override { return byte == ';'; }
    std::string handle(const std::string &frame, SimulatedState &s) override;
};

/// Binary addressed frames: FE FE <to> <from> <command> [<sub>] <data> FD; every
/// frame sent comes back first (the bus echo); frames to another address get no reply.
class FrameRadio : public SimulatedRadio {
public:
    FrameRadio(std::string device, std::uint8_t address) : SimulatedRadio(std::move(device)), m_address(address) {}
    ~FrameRadio() override { Stop(); }

protected:
    bool frameEnds(char byte) const override { return static_cast<std::uint8_t>(byte) == 0xFD; }
    std::string echo(const std::string &frame) const override { return frame; }
    std::string show(const std::string &frame) const override;
    std::string handle(const std::string &frame, SimulatedState &s) override;

private:
    static std::string bcd(std::int64_t hz);
    static std::int64_t unbcd(const std::string &bytes);
    std::uint8_t m_address;
};

} // namespace vellum::test
