#pragma once
// Browsing the log in its sort order: the position of the QSO shown, the QSOs a
// step reaches (only those shown), the sort orders and the caption naming them.

#include "qsologic.h"

#include "logstore/qsoorders.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vellum {

struct TQsoRec;
class TQsoData;

class LogBrowser {
public:
    /// isShown: whether a QSO is shown (the selection, and the search while filtered).
    LogBrowser(TQsoData &log, QsoNavigator::Admits isShown);

    /// The position in the browse order; -1 for none.
    std::int32_t Position() const { return m_position; }
    void SetPosition(std::int32_t position) { m_position = position; }
    /// The QSO at a position of the browse order; null outside it.
    const TQsoRec *At(std::int32_t position) const;
    std::int32_t PositionOf(const TQsoRec *rec) const;
    /// The QSOs in the browse order, shown or not.
    std::int32_t Count() const;
    /// Whether the position lies within the browse order.
    bool Holds(std::int32_t position) const { return position >= 0 && position < Count(); }
    /// The position falls back to the last QSO when the log shrank under it.
    void KeepWithinLog();

    /// The shown QSO a step from a position; nothing past either end.
    std::optional<std::int32_t> Step(std::int32_t from, int step) const;
    std::optional<std::int32_t> First() const;
    std::optional<std::int32_t> Last() const;
    /// The shown QSO nearest to a position of the order, at it or beyond it seen from
    /// the position now (the scroll bar); the position now when there is none.
    std::int32_t Toward(std::int32_t target) const;
    /// The next shown QSO whose sort key differs from this one's; nothing in the Cust
    /// Awd order, which has no primary key to compare.
    std::optional<std::int32_t> StepSorted(int step) const;

    /// Sorts the log by another key; the position follows the QSO it was at.
    void SetSortOrder(SortKey key);
    /// The window caption: the log's name, its order and the selection in force.
    std::string Caption() const;

private:
    QsoNavigator navigator() const;

    TQsoData &m_log;
    QsoNavigator::Admits m_isShown;
    std::int32_t m_position = -1;
};

} // namespace vellum
