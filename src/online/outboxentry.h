#pragma once
// One queued upload of an online logbook's outbox: which QSO, what to do with
// it at the service, the ADIF record to send and how far the sending got.

#include <cstdint>
#include <string>
#include <string_view>

namespace vellum {

/// Seconds since 1970 (UTC): the outbox's clock, given by the caller.
using OutboxTime = std::int64_t;

/// A QSO as the online logbooks tell QSOs apart (the log has no stable QSO
/// number): the call, the date (YYYYMMDD), the time on (HHMM or HHMMSS), the
/// band and the mode as ADIF writes them.
struct QsoKey {
    std::string call;
    std::string date;
    std::string time;
    std::string band;
    std::string mode;
    bool operator==(const QsoKey &) const = default;
    auto operator<=>(const QsoKey &) const = default;
    bool empty() const { return call.empty() && date.empty() && time.empty() && band.empty() && mode.empty(); }
    /// "DL1ABC 20260314 1203 20M CW", for messages.
    std::string Text() const;
};

enum class OutboxAction {
    Add,    ///< a new QSO
    Change, ///< an edited QSO: the service replaces the QSO of previousKey
    Delete, ///< a deleted QSO
};
std::string_view OutboxActionName(OutboxAction action); ///< "add", "change", "delete"

enum class OutboxState {
    Queued,  ///< waiting for its first or next attempt
    Sending, ///< handed to the service's client; queued again when the program ends before an answer
    Sent,    ///< the service took it (or answered that it had it already)
    Failed,  ///< the service refused it for good; waits for the user's Retry
};
std::string_view OutboxStateName(OutboxState state); ///< "queued", "sending", "sent", "failed"

struct OutboxEntry {
    std::uint64_t id = 0; ///< 1, 2, 3, ... in the order of queueing; never reused in a file
    OutboxAction action = OutboxAction::Add;
    QsoKey key;         ///< the QSO as it is now (as it was, for a delete)
    QsoKey previousKey; ///< a change: the QSO as the service has it; empty otherwise
    std::string record; ///< the ADIF record to send ("<CALL:6>DL1ABC ... <EOR>"), as it was at queueing
    OutboxTime queuedAt = 0;
    OutboxState state = OutboxState::Queued;
    bool handedOver = false;    ///< given to the service at least once: the service may have it
    int attempts = 0;           ///< failed attempts so far
    OutboxTime nextAttempt = 0; ///< queued: not before this time
    OutboxTime sentAt = 0;      ///< sent: when
    std::string lastError;      ///< the last failure's message
};

/// What the caller asks to queue.
struct OutboxRequest {
    OutboxAction action = OutboxAction::Add;
    QsoKey key;
    QsoKey previousKey; ///< Change only
    std::string record;
};

} // namespace vellum
