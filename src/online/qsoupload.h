#pragma once
// The log's QSOs as the online logbooks' outboxes take them: a QSO's key and
// ADIF record, the requests one change of the log queues at a service, the QSOs
// an upload of what is not uploaded sends, and the upload states written back
// into the log once the services took them.

#include "exchange/adifwriter.h"
#include "logstore/qsodata.h"
#include "online/outboxentry.h"
#include "online/uploadstate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellum {

/// The QSO's key: the call, QSO_DATE, TIME_ON (HHMMSS), BAND and MODE as the ADIF export writes them.
QsoKey UploadKeyOf(const TQsoRec &qso);
/// The QSO as one ADIF record (UTF-8), as the export writes it.
std::string UploadRecordOf(const TQsoRec &qso, const AdifSources &sources);

/// What one change of the log (as LogObserver::oneQsoChanged tells it: leaving
/// and added, either may be null) queues at the service: an add, a change (the
/// previous key the service replaces), or a delete. At Club Log, whose real-time
/// upload answers a QSO it has already as a duplicate and keeps its own copy, every
/// change is a delete of the old QSO and an add of the new one; so at QRZ.com when
/// the QSO keeps QRZ.com's id (QrzLogIdField) and a change of call, date, time,
/// band or mode moves it.
/// A QSO whose status at the service is N ("not to be uploaded") queues nothing.
std::vector<OutboxRequest> RequestsForChange(OnlineService service, const TQsoRec *leaving, const TQsoRec *added,
                                             const AdifSources &sources);

/// The QSOs an upload of what is not uploaded sends (WantsUpload), in the log's date order.
std::vector<const TQsoRec *> QsosToUpload(const TQsoData &log, OnlineService service);

/// The adds that upload the QSOs the service still wants (WantsUpload; with
/// everyQso every QSO not marked N) whose keys the outbox's entries do not hold
/// unsent already.
std::vector<OutboxRequest> UploadAdds(const std::vector<const TQsoRec *> &qsos, OnlineService service,
                                      const std::vector<OutboxEntry> &outboxEntries, const AdifSources &sources,
                                      bool everyQso = false);

/// A QSO's new upload state at a service.
struct UploadStateChange {
    OnlineService service = OnlineService::ClubLog;
    QsoKey key;
    bool uploaded = true;       ///< true: Y with date; false: M (changed since its upload; only a Y becomes M)
    std::string date;           ///< YYYYMMDD of the upload
    std::string serviceId = {}; ///< the service's id of the QSO, kept where the service deletes by it (QRZ.com)
};

/// Writes the states into the QSOs of their keys in one journaled ChangeQsos
/// (the last change of a key and service counts); returns how many QSOs changed.
/// A key no QSO has any more changes nothing.
std::int64_t ApplyUploadStates(TQsoData &log, const std::vector<UploadStateChange> &changes);

/// Today's date (UTC) as YYYYMMDD, for UploadStateChange::date.
std::string UploadDateOf(std::int64_t secondsSince1970);

} // namespace vellum
