#pragma once
// Which QSO each confirmation of a report confirms, one to one. A report may hold
// the same QSO more than once (it was uploaded twice) and the log may too (it was
// logged twice): a record confirms at most one QSO and a QSO takes at most one
// record of the report, so N records of a QSO logged M times confirm min(N, M) QSOs.
// The nearest pairs (qslmatch.h) are taken first; at the same distance a QSO that
// already holds exactly this record's confirmation comes first (so merging the same
// report again finds the same pairs and changes nothing), then one the service has
// not confirmed, then one confirmed by another record; then the report's order and
// the log's order.

#include "qslreport.h"

#include "logstore/qsodata.h"

#include <cstdint>
#include <vector>

namespace vellum {

/// What became of one record of the report.
struct RecordMatch {
    const TQsoRec *qso = nullptr; ///< the QSO it confirms; nullptr when none
    /// With no QSO: the QSOs it fits are all taken by other records of the same
    /// report (the QSO was uploaded more often than it is logged).
    bool repeat = false;
};

/// One entry per record of the report, in its order; records whose QSO is not
/// sought (SeeksItsQso: LoTW's and eQSL's that confirm nothing) get an empty entry.
std::vector<RecordMatch> AssignConfirmations(const TQsoData &log, const std::vector<QslReportRecord> &records,
                                             QslService service, std::uint16_t today);

} // namespace vellum
