#pragma once
// The notes below a DXCC report: which QSOs of the log count for no DXCC because
// Club Log's data has their call's operation on their date as invalid, and why.

#include <string>
#include <vector>

namespace vellum {

class ClubLogResolution;
class TQsoData;

/// "2 QSOs count for no DXCC:" followed by a line per QSO of the log's selection
/// without a country whose call has an invalid operation on its date:
/// "TX5XX 2016-03-01: Not valid for DXCC (Club Log: invalid operation 2016-01-01..2016-06-30)".
/// Empty when there is none, or without Club Log's data (dated null).
std::vector<std::string> NoDxccNotes(const TQsoData &log, const ClubLogResolution *dated);

} // namespace vellum
