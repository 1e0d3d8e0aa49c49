#pragma once
// What the rest of the program asks of the running radio, without knowing how
// it runs: the last values the radio reported, its state ("not answering,
// retrying"), tuning and reading requests that come back later on the caller's
// thread, and the receivers that follow the radio's values. The station
// provides it in the program's service registry while its radio runs.

#include <functional>
#include <optional>
#include <string>

namespace vellum {

/// The radio's last known state.
struct RadioState {
    double rxKHz = 14175.0;
    double secondKHz = 0;
    int mode = 14; ///< SSB
    bool split = false;
};

enum class RadioStatus {
    Stopped,      ///< no radio runs
    Starting,     ///< the port or daemon is being opened
    Answering,    ///< the last transaction was answered
    NotAnswering, ///< the last transaction timed out (or the first, at the start): it is tried again
    Failing,      ///< the last read failed with an error code: polls are retried
    Reconnecting, ///< the port or daemon connection broke: it is opened again
};

class RadioService {
public:
    using Done = std::function<void(bool ok)>;

    virtual ~RadioService() = default;

    virtual bool Running() const = 0;
    virtual RadioStatus Status() const = 0;
    /// What the user is shown about the radio's state; empty while it answers.
    virtual std::string StatusText() const = 0;
    /// The values of the last good read or set (the defaults before the first).
    virtual const RadioState &Last() const = 0;
    /// "14,250KHz" of the last values; empty without a radio or before the first good read.
    virtual std::string FrequencyText() const = 0;

    virtual bool CanSetMode(int mode) const = 0;
    virtual bool CanReadSMeter() const = 0;
    virtual bool OutOfRange(double kHz) const = 0;

    /// Tunes the radio: mode, split, transmit and receive frequency (kHz). done comes
    /// later, on the caller's thread, with Last() renewed.
    virtual void Tune(int mode, bool split, double txKHz, double rxKHz, Done done = {}) = 0;
    virtual void SetVfoA(double kHz, Done done = {}) = 0;
    /// A fresh read of the radio's values; done with Last() renewed.
    virtual void Read(Done done = {}) = 0;
    /// Tunes VFO A and reads the S meter there (0 to 11; nothing when it failed).
    virtual void ReadSMeterAt(double kHz, std::function<void(std::optional<int>)> done) = 0;
    /// Asks for a poll at the next idle moment: the receivers get the values.
    virtual void RequestPoll() = 0;

    /// Who takes the radio's values at every poll: wants() asks whether the receiver
    /// follows the radio now. The number removes it again.
    virtual int AddReceiver(std::function<bool()> wants, std::function<void(int mode, double kHz)> take) = 0;
    virtual void RemoveReceiver(int id) = 0;

    /// "Ignore Mode in real-time".
    virtual bool IgnoreMode() const = 0;
    virtual void SetIgnoreMode(bool ignore) = 0;
};

} // namespace vellum
