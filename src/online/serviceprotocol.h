#pragma once
// The online logbooks' calls and answers: Club Log (real-time upload, delete,
// batch upload), the QRZ.com logbook (INSERT, REPLACE, DELETE, STATUS, FETCH) and
// Wavelog/Cloudlog (api/qso). Each call is built as one HTTP request (method,
// address, content type, body) and each answer (HTTP status, body) is read into
// one UploadOutcome. Pure functions on UTF-8 text: no network, no windows.

#include "online/onlineservice.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

struct ClubLogCredentials {
    std::string apiKey;   ///< the application's key ("api")
    std::string email;    ///< the user's registered e-mail address
    std::string password; ///< the user's application password
    std::string callsign; ///< the log the QSOs go to
    bool operator==(const ClubLogCredentials &) const = default;
};

struct QrzCredentials {
    std::string apiKey; ///< the logbook's API key ("KEY")
    bool operator==(const QrzCredentials &) const = default;
};

struct WavelogCredentials {
    std::string baseUrl; ///< the instance's address, e.g. "https://log.example.org/index.php"
    std::string apiKey;
    std::string stationProfileId;
    bool operator==(const WavelogCredentials &) const = default;
};

/// One HTTP request ready to send.
struct ServiceRequest {
    std::string method; ///< "POST"
    std::string url;
    std::string contentType;
    std::string body;
    std::string accept = {}; ///< the Accept header, where the service asks for one
};

inline constexpr std::string_view ClubLogDefaultAddress = "https://clublog.org";
inline constexpr std::string_view QrzLogbookDefaultAddress = "https://logbook.qrz.com/api";

// --- Encodings --------------------------------------------------------------

/// application/x-www-form-urlencoded: letters, digits and "-._~" stay, a space
/// becomes "+", every other byte (UTF-8 bytes one by one) "%XX".
std::string FormEncode(std::string_view text);
/// The reverse: "+" is a space, "%XX" a byte; a "%" not followed by two hex
/// digits stays as it is.
std::string FormDecode(std::string_view text);
/// name=value pairs joined with "&", both sides form-encoded.
std::string FormBody(const std::vector<std::pair<std::string, std::string>> &fields);
/// A JSON string literal (with its quotes) of UTF-8 text: '"', '\\' and the
/// control characters escaped, everything else as it is.
std::string JsonQuote(std::string_view utf8Text);

// --- What came back ---------------------------------------------------------

enum class OutcomeKind {
    Sent,       ///< the service took it
    Duplicate,  ///< the service had it already: counts as sent
    AuthFailed, ///< key, password or account refused (or blocked): stop, tell the user, never retry alone
    Rejected,   ///< this QSO is refused for good; message says why
    RetryLater, ///< server error, rate limit, unreadable answer: try again later
};
std::string_view OutcomeKindName(OutcomeKind kind); ///< "sent", "duplicate", "auth-failed", "rejected", "retry-later"

struct UploadOutcome {
    OutcomeKind kind = OutcomeKind::RetryLater;
    std::string serviceId; ///< the service's id of the QSO, where it gives one (QRZ's LOGID)
    std::string message;   ///< the service's own words (reason, body text), for the user

    /// Sent or Duplicate: the QSO is on the service.
    bool Delivered() const { return kind == OutcomeKind::Sent || kind == OutcomeKind::Duplicate; }
};

// --- Club Log -----------------------------------------------------------------

/// realtime.php: one QSO (one ADIF record ending in <EOR>) uploaded as it is
/// logged or edited. Form fields email, password, callsign, adif, api.
ServiceRequest ClubLogRealtimeRequest(const ClubLogCredentials &credentials, std::string_view adifRecord,
                                      std::string_view address = ClubLogDefaultAddress);

/// The fields that name a QSO to delete on Club Log.
struct ClubLogQsoKey {
    std::string dxCall;  ///< CALL
    std::string qsoDate; ///< QSO_DATE, YYYYMMDD
    std::string timeOn;  ///< TIME_ON, HHMM or HHMMSS
    std::string band;    ///< BAND, as ADIF writes it ("20m", "70cm")
};
/// Club Log's band number of an ADIF band: the number of its name ("20m" -> "20",
/// "70cm" -> "70"), for the bands its delete call knows (160, 80, 60, 40, 30, 20, 17,
/// 15, 12, 10, 6, 4, 2 m, 70, 23, 13 cm); none for the others.
std::optional<std::string> ClubLogBandId(std::string_view adifBand);
/// delete.php: one QSO removed. Form fields email, password, callsign, dxcall,
/// datetime ("YYYY-MM-DD HH:MM:SS"), bandid, api. Throws std::invalid_argument
/// when the date, time or band cannot be written so.
ServiceRequest ClubLogDeleteRequest(const ClubLogCredentials &credentials, const ClubLogQsoKey &qso,
                                    std::string_view address = ClubLogDefaultAddress);

enum class ClubLogBatchMode { Merge, ReplaceLog };
/// putlogs.php: an ADIF file of many QSOs as multipart/form-data (fields email,
/// password, callsign, api, clear=1 with ReplaceLog, and the file "file").
ServiceRequest ClubLogBatchRequest(const ClubLogCredentials &credentials, std::string_view adifFile,
                                   ClubLogBatchMode mode, std::string_view address = ClubLogDefaultAddress);

/// realtime.php's answer: 200 taken ("QSO Duplicate": Duplicate), 400 rejected,
/// 401/403 refused access (stop at once, or the key is blocked), 500 and the rest later.
UploadOutcome ReadClubLogAnswer(int httpStatus, std::string_view body);
/// delete.php's answer: 200 deleted; 404 "QSO Not Deleted" (no QSO matched: already
/// gone, as after a resend) Duplicate; 403 AuthFailed; 500 and the rest later.
UploadOutcome ReadClubLogDeleteAnswer(int httpStatus, std::string_view body);
/// putlogs.php's answer: 200 queued at Club Log; 403 (credentials, or a log
/// uploaded already) stops; the rest as the real-time answer.
UploadOutcome ReadClubLogBatchAnswer(int httpStatus, std::string_view body);

// --- QRZ.com logbook ------------------------------------------------------------

enum class QrzInsertMode { NewQso, ReplaceEdited };
/// ACTION=INSERT with ADIF=<record>; OPTION=REPLACE for an edited QSO, so that
/// QRZ overwrites its copy instead of answering "duplicate".
ServiceRequest QrzInsertRequest(const QrzCredentials &credentials, std::string_view adifRecord, QrzInsertMode mode,
                                std::string_view address = QrzLogbookDefaultAddress);
/// ACTION=DELETE with LOGIDS=<id>,<id>...
ServiceRequest QrzDeleteRequest(const QrzCredentials &credentials, const std::vector<std::string> &logIds,
                                std::string_view address = QrzLogbookDefaultAddress);
/// ACTION=STATUS: the logbook's owner, size and confirmations.
ServiceRequest QrzStatusRequest(const QrzCredentials &credentials, std::string_view address = QrzLogbookDefaultAddress);
/// ACTION=FETCH with OPTION=<options> (comma-separated, e.g. "ALL", "AFTERLOGID:123",
/// "MAX:250", "STATUS:CONFIRMED").
ServiceRequest QrzFetchRequest(const QrzCredentials &credentials, std::string_view options,
                               std::string_view address = QrzLogbookDefaultAddress);

/// QRZ's answer body (NAME=value&NAME=value...) as its fields, values decoded. A
/// pair begins at an "&" followed by an upper-case NAME and "=", so an ADIF value
/// written with HTML entities (&lt;call:4&gt;) stays whole.
std::map<std::string, std::string> ParseQrzAnswer(std::string_view body);

/// INSERT's answer: RESULT=OK or REPLACE (with LOGID) sent; FAIL for a duplicate
/// Duplicate, FAIL for anything else Rejected with REASON; AUTH (or a refused
/// key) AuthFailed; no RESULT, an HTML page, 5xx or 429 RetryLater.
UploadOutcome ReadQrzInsertAnswer(int httpStatus, std::string_view body);
/// DELETE's answer: OK sent; FAIL because the QSO is not there any more Duplicate
/// (what a resend after a crash finds); other FAILs Rejected.
UploadOutcome ReadQrzDeleteAnswer(int httpStatus, std::string_view body);

struct QrzStatusAnswer {
    UploadOutcome outcome;
    std::map<std::string, std::string> data; ///< DATA's own fields (CALLSIGN, COUNT, CONFIRMED, ...)
};
QrzStatusAnswer ReadQrzStatusAnswer(int httpStatus, std::string_view body);

struct QrzFetchAnswer {
    UploadOutcome outcome;
    std::int64_t count = 0; ///< COUNT
    std::string adif;       ///< the QSOs' ADIF records, decoded
};
/// FETCH's answer: RESULT=OK with COUNT and ADIF; FAIL with nothing found is
/// Sent with count 0 and no ADIF.
QrzFetchAnswer ReadQrzFetchAnswer(int httpStatus, std::string_view body);

// --- Wavelog / Cloudlog -----------------------------------------------------------

/// POST <base>/api/qso with JSON {"key", "station_profile_id", "type":"adif", "string"},
/// Content-Type and Accept application/json as the API asks. The string may hold
/// more than one record: the instance imports each and checks it for duplicates.
ServiceRequest WavelogQsoRequest(const WavelogCredentials &credentials, std::string_view adifRecord);
/// api/qso's answer: {"status":"created"} sent; a message "Duplicate for ..." Duplicate;
/// status "failed" naming the key or the station profile (or 401/403) AuthFailed;
/// other failures Rejected with their reason and messages; 5xx, 429 and bodies that
/// are no JSON object RetryLater.
UploadOutcome ReadWavelogAnswer(int httpStatus, std::string_view body);

} // namespace vellum
