#pragma once
// The online logbooks for programs without an event loop of their own
// (vellum-cli): each call waits until its work has ended. No Qt in this header;
// the network side is Foutboxsender.h.

#include "online/outbox.h"
#include "online/outboxcall.h"
#include "online/serviceprotocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellum {

/// What one run of an outbox did.
struct OutboxRun {
    std::vector<std::uint64_t> sent;     ///< the entries the service took (or had already)
    std::vector<std::string> serviceIds; ///< the service's id of each of them (empty where it gives none)
    std::size_t failed = 0;              ///< attempts that failed in this run
    std::string stopped;                 ///< the service refused the account: why (nothing more was sent)
    std::string lastError;               ///< the latest failure's words (no secrets)
};

/// Sends the outbox's due entries with the account until none is due, the
/// service fails for now (it is tried again later) or refuses the account; waits
/// for it. Makes the Qt application object when there is none.
OutboxRun WaitForOutbox(Outbox &outbox, const OnlineAccount &account, int timeoutSeconds);

/// Sends one request and reads its answer with read; waits for it (the time
/// limit counts as RetryLater, "no answer within N s").
UploadOutcome WaitForServiceRequest(const ServiceRequest &request, AnswerReader read, int timeoutSeconds);

/// Sends one request and gives its HTTP status (0: no answer, with why in
/// failure) and body; waits for it.
struct ServiceAnswer {
    int httpStatus = 0;
    std::string body;
    std::string failure; ///< no answer: the network's words or the time limit
};
ServiceAnswer WaitForServiceAnswer(const ServiceRequest &request, int timeoutSeconds);

} // namespace vellum
