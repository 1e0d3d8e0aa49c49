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
#include <string_view>
#include <tuple>
#include <vector>

namespace vellum {

/// The QSOs whose LOTW_QSL_SENT is not Y (nor I, "ignore"), in master order; with
/// selectedOnly, only those the selection in force admits (its dates, groups, ...).
std::vector<const TQsoRec *> QsosNotUploaded(const TQsoData &log, bool selectedOnly = false);

/// The upload file: the export's header line and one record per QSO, each followed
/// by a blank line, and the line (from 1) each record begins on, so that tqsl's
/// "on line N" names a QSO.
struct UploadFile {
    std::string adif;
    std::vector<std::int64_t> firstLines;
    /// The QSO (its index in the file) whose record holds the line; -1 for none.
    std::int64_t QsoAtLine(std::int64_t line) const;
};
UploadFile MakeUploadFile(const std::vector<const TQsoRec *> &qsos, const AdifSources &sources);

/// tqsl's arguments, as its command-line help gives them for a batch upload: -d (no
/// date-range dialog) -u (upload instead of saving) -a compliant (sign the QSOs not
/// uploaded before and within the certificate's dates, skip the others) -x (batch
/// mode: its messages to stderr, exit when done) -l LOCATION (the station location) FILE.
std::vector<std::string> TqslArguments(const std::string &stationLocation, const std::string &adifFile);

/// How a run of tqsl ended.
struct TqslRun {
    int exitCode = -1;      ///< its status; -1 when it did not start, crashed or was cancelled
    std::string error;      ///< with -1: why
    std::string output;     ///< what it printed (its messages, stdout and stderr together)
    bool cancelled = false; ///< the user ended it
};

/// What tqsl's messages say about the QSOs of the file. In batch mode it names a QSO
/// it does not sign with "... on line N" (the line of the file): "Already Uploaded
/// QSO suppressed" for a duplicate (when it shows them), another text for a QSO
/// outside the callsign certificate's dates or an invalid one. QSOs outside a date
/// range it was given are only counted ("N QSO records were outside the selected
/// date range"), and so are duplicates it does not show.
struct TqslMessages {
    std::set<std::size_t> duplicates; ///< QSOs named as on LoTW already
    std::set<std::size_t> refused;    ///< QSOs named with another problem
    std::int64_t outsideRange = 0;    ///< QSOs skipped as outside the date range, unnamed
    std::int64_t uploading = -1;      ///< "Attempting to upload N QSOs"; -1 when not said
    bool signing = false;             ///< "Signing using Callsign ..." was said: its messages are understood
};
TqslMessages ReadTqslMessages(std::string_view output, const UploadFile &file);

/// What a run of tqsl means for the QSOs of the file.
struct TqslOutcome {
    std::vector<std::size_t> markSent; ///< the QSOs (indexes in the file) uploaded or on LoTW already
    bool failed = true;                ///< an error to show (as opposed to information)
    std::string message;               ///< for the user, with tqsl's own messages when it failed
};
/// Exit status (tqsl's "Final Status" codes): 0 success, 1 cancelled, 2 rejected by
/// LoTW, 3 unexpected answer from LoTW, 4 tqsl error, 5 tqsllib error, 6 input file
/// not opened, 7 output file not opened, 8 nothing signed (every QSO a duplicate,
/// outside the dates or invalid), 9 some QSOs left out, 10 command syntax (the
/// station location not found), 11 no connection to LoTW, 12 unknown, 13 another
/// tqsl holds its database. Marked are exactly the QSOs tqsl uploaded or reports as
/// on LoTW already: with 0, 8 and 9 every QSO it does not name with another problem
/// (after 8 and 9 only when its messages were understood, and only the named
/// duplicates when it skipped QSOs outside a date range without naming them); with
/// any other status none.
TqslOutcome TqslResult(const TqslRun &run, const UploadFile &file);

/// A QSO by its key (the master order's: date, time, call, band, mode), to find it
/// again after the log changed while tqsl ran.
using QsoKey = std::tuple<std::uint16_t, std::int32_t, std::string, std::uint8_t, std::uint8_t>;
QsoKey KeyOf(const TQsoRec &qso);

/// Sets LOTW_QSL_SENT Y and LOTW_QSLSDATE today on the QSOs with these keys, in one
/// ChangeQsos (one journal entry). Returns the number marked.
std::int64_t MarkUploaded(TQsoData &log, const std::set<QsoKey> &keys, std::uint16_t today);

} // namespace vellum
