#pragma once
// Finding the QSO of the log a confirmation is for.
//
// LoTW matches two uploads when the calls are the same (portable identifiers
// included), the modes fall into the same mode group and the times are within
// 30 minutes; the band must be the same. So a confirmation is matched first
// to a QSO with exactly its call, the same band and mode group, and a time within
// 30 minutes. Only when no QSO with the exact call qualifies, a QSO whose call differs
// from the confirmation's in a suffix that keeps the station's entity (/P, /M,
// /A, /QRP, /PORT, a lone digit: the log holds "DL1ABC/P", the report "DL1ABC",
// or the other way round) is taken, and only when exactly one QSO qualifies so.
// A prefix ("EA8/DL1ABC") is never dropped: it names another entity. Which of
// the qualifying QSOs a record confirms is the merge's choice (qslmerge.h): one
// record confirms one QSO.
//
// eQSL treats calls with other portable identifiers as other stations and
// compares the mode itself: a confirmation matches a QSO with exactly its call,
// the same band, the same mode (SSB for USB and LSB; the mode group only when
// the program does not know one of the two modes) and a time within 30 minutes.

#include "qslreport.h"

#include "logstore/qsodata.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellum {

/// The most seconds a confirmation's time may be from its QSO's.
inline constexpr std::int32_t MatchWindowSeconds = 30 * 60;

/// The call without the suffixes that keep the entity (upper case).
std::string StationBaseCall(std::string_view call);

/// A QSO a record may confirm, and how far apart their times lie.
struct MatchCandidate {
    const TQsoRec *qso = nullptr;
    std::int64_t seconds = 0; ///< between the QSO's time and the record's, either way
};

/// The QSOs of a log by call, made once for a whole report.
class QsoMatcher {
public:
    QsoMatcher(const TQsoData &log, QslService service);
    /// The QSOs the record may confirm, in the log's order: those with exactly its
    /// call; when there are none (LoTW), the one QSO whose call differs only by
    /// suffixes that keep the entity, or none when several do.
    std::vector<MatchCandidate> Candidates(const QslReportRecord &record) const;

private:
    std::vector<MatchCandidate> qualifying(const std::vector<const TQsoRec *> &calls, const QslReportRecord &record,
                                           bool exactCall) const;
    bool fits(const TQsoRec &qso, const QslReportRecord &record) const;

    QslService m_service;
    std::unordered_map<std::string, std::vector<const TQsoRec *>> m_byBaseCall;
};

} // namespace vellum
