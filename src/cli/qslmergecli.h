#pragma once
// What the confirmation commands share (lotw, eqsl, online fetch): a merge into
// a log file with its summary printed as JSON, and the log written only when the
// merge changed it.

#include "cli.h"

#include "logstore/qsodata.h"
#include "qslservice/qslmerge.h"

#include <string>

namespace vellum::cli {

/// The merge's summary as one JSON object: read, matched, newlyConfirmed,
/// alreadyConfirmed, repeated, notConfirmed, unreadable, added, unmatched, the new
/// credits, LoTW's entity disagreements and entitiesTaken; for QRZ.com also
/// logIdsKept (unconfirmed QSOs that took QRZ's logid).
std::string QslMergeSummaryJson(const QslMergeSummary &summary, const TCountryData &countries);

/// Writes the log; a file error becomes a CliError.
void WriteLogFile(TQsoData &log);

/// Merges the report into the log file, writes the log when something changed
/// (and the country file when LoTW's entities taught it exception calls) and prints
/// the summary.
void MergeReportIntoLogFile(CliContext &context, const std::string &logFile, const QslReport &report,
                            QslService service, bool addUnmatched, bool takeLotwEntity = false);

} // namespace vellum::cli
