/*
 * Finds a master-order duplicate by binary search over the records sorted at construction, then in
 * a set of records added since, ordered by the same comparison.
 */
#include "duplicatefinder.h"

#include "logstore/qsodata.h"
#include "logstore/qsoorders.h"

#include <algorithm>

namespace vellum {

bool DuplicateFinder::Less::operator()(const TQsoRec *a, const TQsoRec *b) const { return CompareDateOrder(a, b) < 0; }

// Only the records present now are searched by position; later appends must go through Add.
DuplicateFinder::DuplicateFinder(const TQsoData &log) : m_log(log), m_sortedCount(log.Count()) {}

const TQsoRec *DuplicateFinder::Find(const TQsoRec &qso) const
{
    const TQsoRec *const *begin = m_log.begin();
    const TQsoRec *const *end = begin + m_sortedCount;
    const TQsoRec *const *at = std::lower_bound(begin, end, &qso, Less());
    if (at != end && CompareDateOrder(*at, &qso) == 0)
        return *at;
    auto added = m_added.find(&qso);
    return added == m_added.end() ? nullptr : *added;
}

void DuplicateFinder::Add(const TQsoRec *qso) { m_added.insert(qso); }

} // namespace vellum
