#include "qslassign.h"

#include "qslmatch.h"
#include "qslmerge.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace vellum {

namespace {

/// How welcome a QSO is for a record at the same distance (lower first).
enum class Preference { HoldsThisRecord, NotConfirmed, ConfirmedOtherwise };

/// One record that fits one QSO.
struct Pair {
    std::int64_t seconds;
    Preference preference;
    std::size_t record;
    std::int32_t position;
    const TQsoRec *qso;
    auto key() const { return std::tie(seconds, preference, record, position); }
};

Preference preferenceOf(const TQsoRec &qso, const QslReportRecord &record, QslService service, std::uint16_t today)
{
    TQsoRec copy = qso;
    if (!ApplyConfirmation(copy, record, service, today))
        return Preference::HoldsThisRecord;
    return ConfirmedBy(qso.Extra, service) ? Preference::ConfirmedOtherwise : Preference::NotConfirmed;
}

} // namespace

std::vector<RecordMatch> AssignConfirmations(const TQsoData &log, const std::vector<QslReportRecord> &records,
                                             QslService service, std::uint16_t today)
{
    std::unordered_map<const TQsoRec *, std::int32_t> positions;
    for (const TQsoRec *qso : log)
        positions.emplace(qso, static_cast<std::int32_t>(positions.size()));

    QsoMatcher matcher(log, service);
    std::vector<Pair> pairs;
    std::vector<RecordMatch> matches(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        const QslReportRecord &record = records[index];
        if (!SeeksItsQso(record, service))
            continue;
        for (const MatchCandidate &candidate : matcher.Candidates(record))
            pairs.push_back({candidate.seconds, preferenceOf(*candidate.qso, record, service, today), index,
                             positions.at(candidate.qso), candidate.qso});
        // Until it gets a QSO of its own, a record with candidates repeats another's.
        matches[index].repeat = !pairs.empty() && pairs.back().record == index;
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.key() < b.key(); });

    std::unordered_set<const TQsoRec *> taken;
    for (const Pair &pair : pairs) {
        RecordMatch &match = matches[pair.record];
        if (match.qso || taken.count(pair.qso))
            continue;
        match.qso = pair.qso;
        match.repeat = false;
        taken.insert(pair.qso);
    }
    return matches;
}

} // namespace vellum
