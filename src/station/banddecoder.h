#pragma once
// The band decoder output: one byte per band written to a printer port's data
// register, for antenna switches and amplifiers that follow the band.

#include "qso/bandlistener.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vellum {

struct TConfigRecord;
class UserNotifier;

/// The byte for a band, when the band lies in the range chosen by the wheel
/// index of F_Band_sel (1 "160m-10m", 2 "160m-6m", 3 "6m-23cm"); nothing otherwise.
std::optional<std::uint8_t> BandDecoderByte(int band, int rangeSelection);

/// A parallel port's data register (Linux ppdev). Opened on first use.
class ParallelPortOutput {
public:
    explicit ParallelPortOutput(std::string device) : m_device(std::move(device)) {}
    ~ParallelPortOutput();
    ParallelPortOutput(const ParallelPortOutput &) = delete;
    ParallelPortOutput &operator=(const ParallelPortOutput &) = delete;
    /// Writes the byte; false when the port cannot be opened or written.
    bool Write(std::uint8_t byte);

private:
    std::string m_device;
    int m_fd = -1;
    bool m_failed = false;
};

/// The band decoder of "Top Ten" (F_Band_type 2): the station's band goes out on the
/// configured printer port. One lives with each QSO window; a port that cannot be
/// opened is reported once in its life, not at every band change.
class BandDecoderOutput : public BandListener {
public:
    BandDecoderOutput(const TConfigRecord &config, UserNotifier &notifier);
    ~BandDecoderOutput() override;
    void OperatingBandChanged(int band) override;

private:
    const TConfigRecord &m_config;
    UserNotifier &m_notifier;
    std::unique_ptr<ParallelPortOutput> m_port;
    bool m_warned = false;
};

} // namespace vellum
