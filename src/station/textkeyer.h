#pragma once
// A keyer that takes text rather than a key line: a K1EL WinKeyer, cwdaemon, or
// the radio's own keyer through the rig daemon. The program's macros, CW
// keyboard and function keys give it the same text they give the key-line
// sender; it keys the text itself and tells what happened through Events.
//
// Implementations live on the thread of their owner (the user-interface thread)
// and never block it: opening, sending and closing are asynchronous, and every
// outcome comes back through Events on that thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vellum {

/// What a text keyer tells its owner.
struct TextKeyerEvents {
    /// The keyer's state for the user: "" when it works, else what is wrong
    /// ("WinKeyer on /dev/ttyUSB0 does not answer", "cwdaemon at localhost:6789 does not answer").
    std::function<void(const std::string &problem)> status;
    /// Characters of the queued text that the keyer has keyed (or, where it cannot
    /// tell them one by one, the whole text once it has been keyed).
    std::function<void(std::size_t characters)> sent;
    /// The keyer's own speed control moved (WinKeyer's speed pot): the speed now, in WPM.
    std::function<void(int wpm)> speedControl;
    /// Characters the operator sent with the paddle (WinKeyer's paddle echo).
    std::function<void(const std::string &text)> paddleEcho;
    /// The keyer is busy keying (true) or has nothing left (false).
    std::function<void(bool busy)> busy;
};

class TextKeyer {
public:
    virtual ~TextKeyer() = default;

    /// Opens the keyer (asynchronously: the result comes through Events::status).
    virtual void Open() = 0;
    /// Ends keying and lets the keyer go (WinKeyer's host close).
    virtual void Close() = 0;
    /// Queues text (cp1252, upper case as the macros give it) to be keyed.
    virtual void Send(std::string_view text) = 0;
    /// Stops at once: the keyer's buffer emptied, the key up.
    virtual void Abort() = 0;
    /// Speed in WPM and weight (percent, 50 = normal for WinKeyer, as the keyer takes it).
    virtual void SetSpeed(int wpm) = 0;
    virtual void SetWeight(int weight) = 0;
    /// Nothing queued and nothing being keyed.
    virtual bool Idle() const = 0;
    /// The latest problem ("" when it works).
    virtual std::string Problem() const = 0;

    void SetEvents(TextKeyerEvents events) { m_events = std::move(events); }

protected:
    const TextKeyerEvents &events() const { return m_events; }

private:
    TextKeyerEvents m_events;
};

} // namespace vellum
