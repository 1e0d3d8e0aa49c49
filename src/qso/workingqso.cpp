#include "workingqso.h"

namespace vellum {

void WorkingQso::Typed(QsoField field)
{
    m_edited[at(field)] = true;
    m_failed[at(field)] = false; // the user mends the field
}

bool WorkingQso::TakeEdited(QsoField field) { return std::exchange(m_edited[at(field)], false); }

void WorkingQso::MarkShown(ShownAward award)
{
    m_shown = m_values;
    m_shownAward = std::move(award);
    m_edited.fill(false);
    m_failed.fill(false);
}

bool WorkingQso::Changed(const ShownAward &award) const
{
    if (m_values.texts != m_shown.texts || award != m_shownAward || m_values.extra != m_shown.extra)
        return true;
    for (int i = 0; i < QsoListCount; ++i) {
        auto which = static_cast<QsoList>(i);
        if (which != QsoList::AwardType && which != QsoList::AwardValueList &&
            m_values.choices[at(which)] != m_shown.choices[at(which)])
            return true;
    }
    return false;
}

} // namespace vellum
