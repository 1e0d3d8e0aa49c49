#pragma once
// The QSO of the QSO form as the entry holds it: the texts of the fields, the
// choices of the lists and the further fields, with what the user edited, what
// failed its check, and the values as last shown to tell an edit from them.

#include "qsoextraentry.h"
#include "qsofields.h"

#include <array>
#include <string>
#include <utility>

namespace vellum {

/// The values of the QSO form: the fields' texts, the lists' choices (-1: none) and the further fields.
struct QsoFormValues {
    std::array<std::string, QsoFieldCount> texts;
    std::array<int, QsoListCount> choices = blankChoices();
    QsoExtraEntry extra;

private:
    static std::array<int, QsoListCount> blankChoices()
    {
        std::array<int, QsoListCount> none;
        none.fill(-1);
        return none;
    }
};

/// The custom award and its value key as a QSO shows them (the award lists follow
/// the QSO and are rebuilt, so a change is told by these, not by the list positions).
using ShownAward = std::pair<std::string, std::string>;

class WorkingQso {
public:
    const std::string &Text(QsoField field) const { return m_values.texts[at(field)]; }
    std::string &Text(QsoField field) { return m_values.texts[at(field)]; }
    int Index(QsoList list) const { return m_values.choices[at(list)]; }
    int &Index(QsoList list) { return m_values.choices[at(list)]; }
    const QsoExtraEntry &Extra() const { return m_values.extra; }
    QsoExtraEntry &Extra() { return m_values.extra; }
    const QsoFormValues &Values() const { return m_values; }

    /// Blank fields, lists and further fields, or the values given.
    void Reset(const QsoFormValues &values = {}) { m_values = values; }
    /// The user typed in the field: it counts as edited and no longer as failed.
    void Typed(QsoField field);
    /// Whether the field was typed in since it was last left; it counts as left now.
    bool TakeEdited(QsoField field);
    bool Failed(QsoField field) const { return m_failed[at(field)]; }
    void SetFailed(QsoField field, bool failed) { m_failed[at(field)] = failed; }

    /// The values as they stand are those shown: nothing is edited or failed.
    void MarkShown(ShownAward award);
    /// Whether the values differ from those shown.
    bool Changed(const ShownAward &award) const;

private:
    static std::size_t at(QsoField field) { return static_cast<std::size_t>(field); }
    static std::size_t at(QsoList list) { return static_cast<std::size_t>(list); }

    QsoFormValues m_values;
    QsoFormValues m_shown;
    ShownAward m_shownAward;
    std::array<bool, QsoFieldCount> m_edited{};
    std::array<bool, QsoFieldCount> m_failed{};
};

} // namespace vellum
