#pragma once
// The keys the fields of the QSO window give a meaning beyond typing, and what
// each does in which field.

#include "qsofields.h"

namespace vellum {

class QsoEntry;

/// A key pressed in a field of the QSO form.
enum class FieldKey {
    Editor,         ///< Ctrl+E
    RadioFrequency, ///< Ctrl+R
    QsoDate,        ///< Ctrl+D
    Today,          ///< Ctrl+T
    Space,
    Up,
    Down,
};

/// What the window does after the entry had the key.
enum class KeyOutcome {
    NotTaken,   ///< the key means nothing here: the field has it as typing
    Taken,      ///< the entry acted on it
    OpenEditor, ///< the note editor (a note) or the manager's address (the manager)
    MoveOn,     ///< the focus goes to the next control
};

/// A key in a field: notes take the date, today or the radio's frequency, dates and
/// the time step with Up and Down, Space moves on but in notes and the county.
KeyOutcome PressFieldKey(QsoEntry &entry, QsoField field, FieldKey key);

/// Whether typing a field full passes the focus on. A report keeps it: hams type
/// "599" on SSB from habit, and the digit too many must not begin the other report.
bool MovesOnWhenFull(QsoField field);

} // namespace vellum
