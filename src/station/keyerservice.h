#pragma once
// What other windows ask of the CW keyer of the run (the spot list's CW
// announcements, the PSK31 window's manual key, waiting for it to be idle).
// The station provides it in the program's service registry while it runs.

#include <string_view>

namespace vellum {

class KeyerService {
public:
    virtual ~KeyerService() = default;
    /// Nothing waits to be sent (or the sending is held).
    virtual bool Idle() const = 0;
    /// Keys down or up by hand (Tune).
    virtual void ManualKey(bool down) = 0;
    /// Queues a text to send.
    virtual void QueueText(std::string_view text) = 0;
};

} // namespace vellum
