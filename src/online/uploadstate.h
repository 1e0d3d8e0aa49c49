#pragma once
// A QSO's upload state at each online logbook, kept as ADIF's own fields in its
// extended data so that exports carry it and imports keep it:
//
//   Club Log  CLUBLOG_QSO_UPLOAD_STATUS, CLUBLOG_QSO_UPLOAD_DATE
//   QRZ.com   QRZCOM_QSO_UPLOAD_STATUS,  QRZCOM_QSO_UPLOAD_DATE
//   Wavelog   APP_VELLUM_WAVELOG_QSO_UPLOAD_STATUS, APP_VELLUM_WAVELOG_QSO_UPLOAD_DATE
//             (ADIF has no field of its own for it)
//
// The status is ADIF's enumeration: Y (uploaded to and accepted by the
// service), N (not to be uploaded), M (changed since it was uploaded; to be
// uploaded again). The date (YYYYMMDD) is that of the last upload.

#include "logstore/qsoextra.h"
#include "online/onlineservice.h"

#include <string>
#include <string_view>

namespace vellum {

enum class UploadStatus {
    NotUploaded,  ///< no status field: never uploaded
    Uploaded,     ///< "Y"
    DoNotUpload,  ///< "N"
    Modified,     ///< "M"
    Unrecognised, ///< another value, kept as it is
};

std::string_view UploadStatusField(OnlineService service); ///< "CLUBLOG_QSO_UPLOAD_STATUS", ...
std::string_view UploadDateField(OnlineService service);   ///< "CLUBLOG_QSO_UPLOAD_DATE", ...

UploadStatus ReadUploadStatus(const ExtraFields &extra, OnlineService service);
/// The date of the last upload (YYYYMMDD); empty when none is given.
std::string_view ReadUploadDate(const ExtraFields &extra, OnlineService service);

/// Whether the QSO is to be sent in an upload of the QSOs not yet uploaded:
/// never uploaded, changed since, or an unrecognised status; not Y, not N.
bool WantsUpload(const ExtraFields &extra, OnlineService service);

/// The service took the QSO on date (YYYYMMDD): status Y and the date.
void SetUploaded(ExtraFields &extra, OnlineService service, std::string_view date);
/// The user does not want the QSO at the service: status N (the date stays).
void SetDoNotUpload(ExtraFields &extra, OnlineService service);
/// The QSO was edited: a QSO uploaded to a service becomes M there (to be sent
/// again); any other status stays.
void MarkChangedAfterUpload(ExtraFields &extra);

} // namespace vellum
