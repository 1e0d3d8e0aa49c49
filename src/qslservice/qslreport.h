#pragma once
// The confirmation reports of the QSL services read from their ADIF bytes: the
// LoTW report (lotwreport.adi: an APP_LoTW_* header, one record per QSL with the
// worked call, band, mode, mode group, date, time, QSL_RCVD, QSLRDATE and, when
// detail was asked, the partner's credit fields), the eQSL inbox download
// (records with EQSL_QSL_RCVD and QSLRDATE or EQSL_QSLRDATE) and the QRZ.com
// logbook's records (the user's own QSOs as uploaded, with APP_QRZLOG_LOGID,
// APP_QRZLOG_STATUS C when confirmed and APP_QRZLOG_QSLDATE).

#include "modegroup.h"

#include "logstore/qsoextra.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

/// One confirmation of a report.
struct QslReportRecord {
    std::string call;          ///< the worked call, upper case
    int band = 0;              ///< the program's band; 0 when BAND names none
    std::string bandText;      ///< BAND as written
    int mode = 0;              ///< the program's mode of MODE/SUBMODE; 0 when unknown
    std::string modeText;      ///< MODE as written (SUBMODE after a "/" when given)
    ModeGroup group = ModeGroup::None; ///< APP_LoTW_MODEGROUP, else the group of MODE
    std::uint16_t date = 0;    ///< QSO_DATE as a day number; 0 when absent or invalid
    std::int32_t time = -1;    ///< TIME_ON in seconds; -1 when absent or invalid
    /// QSL_RCVD (LoTW) or EQSL_QSL_RCVD / QSL_RCVD (eQSL) is Y (or V); APP_QRZLOG_STATUS is C (QRZ.com)
    bool confirmed = false;
    std::uint16_t qslDate = 0; ///< QSLRDATE / EQSL_QSLRDATE / APP_QRZLOG_QSLDATE as a day number; 0 when absent
    // The partner's credit fields (LoTW with detail).
    std::string dxcc, cqZone, ituZone, grid, state, county, iota;
    /// Every field of the record as read (upper-case names).
    std::map<std::string, std::string> fields;
};

struct QslReport {
    /// The header's fields (APP_LOTW_LASTQSL, APP_LOTW_NUMREC, ...; upper-case names).
    std::map<std::string, std::string> header;
    std::vector<QslReportRecord> records;
    /// Records that could not be read (no call, date or band): skipped and counted.
    std::int64_t unreadable = 0;
    /// Whether the bytes were ADIF at all (an <EOH> or an <EOR> was found).
    bool isAdif = false;
    /// Whether LoTW's end mark <APP_LoTW_EOF> was read (what follows it is not read).
    bool endMarked = false;
    /// Whether the bytes end inside a record: fields after the last <eor>, or a value
    /// shorter than its length count.
    bool endsInRecord = false;
    /// APP_LoTW_LASTQSL of the header (the newest QSL's time), empty when absent.
    std::string LastQsl() const;
};

/// Whether a merge looks for the record's QSO: every confirmation, and every record
/// of the QRZ.com logbook, confirmed or not (the QSO keeps QRZ's id of it).
bool SeeksItsQso(const QslReportRecord &record, QslService service);

/// Reads the records of a report; survives any bytes (cut tags, binary rubbish, an
/// HTML page instead of ADIF: then isAdif is false and nothing is read).
QslReport ReadQslReport(std::string_view bytes, QslService service);

/// Where the report comes from: the service's answer or a file the user chose.
enum class ReportSource { Service, File };

/// Why the report is not whole, as a sentence for the user; empty when it is.
/// A report that ends inside a record was cut off. LoTW ends every report with
/// <APP_LoTW_EOF> and announces its records in APP_LoTW_NUMREC: a report with that
/// header holds as many records (readable or not) and ends with the mark, and a
/// report fresh from LoTW ends with the mark in any case.
std::string ReportCutOff(const QslReport &report, QslService service, ReportSource source);

} // namespace vellum
