#pragma once
// Uploading QSOs to LoTW through TrustedQSL's tqsl: the QSOs not yet uploaded
// written to an ADIF file, tqsl's batch command line (sign with the station
// location, upload, no dialogs, only the compliant QSOs, exit when done), what
// its exit status means, and the QSOs marked sent once it reports success.

#include "exchange/adifwriter.h"
#include "logstore/qsodata.h"

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vellum {

/// The QSOs whose LOTW_QSL_SENT is not Y (nor I, "ignore"), in master order; with
/// selectedOnly, only those the selection in force admits (its dates, groups, ...).
std::vector<const TQsoRec *> QsosNotUploaded(const TQsoData &log, bool selectedOnly = false);

/// The upload file: the export's header line and one record per QSO.
std::string UploadAdif(const std::vector<const TQsoRec *> &qsos, const AdifSources &sources);

/// tqsl's arguments, as its command-line help gives them for a batch upload: -d (no
/// date-range dialog) -u (upload instead of saving) -a compliant (sign the QSOs not
/// uploaded before and within the location's dates, skip the others) -x (batch mode:
/// status to stderr, exit when done) -l LOCATION (the station location) FILE.
std::vector<std::string> TqslArguments(const std::string &stationLocation, const std::string &adifFile);

/// What tqsl's exit status means.
struct TqslOutcome {
    bool markSent = false;  ///< the QSOs of the file may be marked sent
    bool failed = true;     ///< an error to show (as opposed to information)
    std::string message;    ///< a sentence for the user
};
/// 0 success, 1 cancelled, 2 rejected by LoTW, 3 unexpected answer from LoTW, 4 tqsl
/// error, 5 tqsllib error, 6 input file not opened, 7 output file not opened, 8 all
/// QSOs duplicates or out of the date range, 9 some QSOs duplicates or out of range
/// (the others uploaded: the duplicates were uploaded before, so all are marked),
/// 10 command syntax error, 11 LoTW connection error; any other: unknown.
TqslOutcome TqslResult(int exitCode, std::size_t qsoCount);

/// A QSO by its key (the master order's: date, time, call, band, mode), to find it
/// again after the log changed while tqsl ran.
using QsoKey = std::tuple<std::uint16_t, std::int32_t, std::string, std::uint8_t, std::uint8_t>;
QsoKey KeyOf(const TQsoRec &qso);

/// Sets LOTW_QSL_SENT Y and LOTW_QSLSDATE today on the QSOs with these keys, in one
/// ChangeQsos (one journal entry). Returns the number marked.
std::int64_t MarkUploaded(TQsoData &log, const std::set<QsoKey> &keys, std::uint16_t today);

} // namespace vellum
