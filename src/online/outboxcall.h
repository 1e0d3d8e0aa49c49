#pragma once
// What one outbox entry becomes at one online logbook: the HTTP request to send
// and the reader of its answer, or the reason the service cannot take it. And
// the account's secrets kept out of every message the user reads.
#include "online/onlineservice.h"
#include "online/outboxentry.h"
#include "online/serviceprotocol.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// One user's account at one online logbook.
struct OnlineAccount {
    OnlineService service = OnlineService::ClubLog;
    ClubLogCredentials clubLog;
    std::string clubLogAddress = std::string(ClubLogDefaultAddress);
    QrzCredentials qrz;
    std::string qrzAddress = std::string(QrzLogbookDefaultAddress);
    WavelogCredentials wavelog;

    /// The password and keys of the account's service (the non-empty ones).
    std::vector<std::string> Secrets() const;
};

using AnswerReader = UploadOutcome (*)(int httpStatus, std::string_view body);

struct OutboxCall {
    std::optional<ServiceRequest> request; ///< nothing: the service cannot take this entry
    AnswerReader read = nullptr;
    std::string refusal; ///< why not, when there is no request
};

/// The call of the entry at the account's service: Club Log's real-time upload
/// or delete, QRZ.com's INSERT (REPLACE for a change; the record without its QRZ.com
/// id) or DELETE by the id the record keeps, Wavelog's api/qso. A QSO without its
/// QRZ.com id cannot be deleted there, and Wavelog's API deletes nothing: those are refused.
OutboxCall OutboxCallFor(const OnlineAccount &account, const OutboxEntry &entry);

/// The QRZ.com logbook's id of a QSO, as its answers and downloads give it and the
/// QSO keeps it in its extended data.
inline constexpr std::string_view QrzLogIdField = "APP_QRZLOG_LOGID";

/// The value of the record's field (name in any case); empty when it has none.
std::string AdifRecordValue(std::string_view record, std::string_view name);
/// The record without the field (name in any case).
std::string WithoutAdifField(std::string_view record, std::string_view name);

/// The text with every secret (as it is and form-encoded) replaced by "***".
std::string RedactSecrets(std::string text, const std::vector<std::string> &secrets);

} // namespace vellum
