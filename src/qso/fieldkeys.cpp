#include "fieldkeys.h"

#include "qsoentry.h"

namespace vellum {

namespace {

bool isNote(QsoField field) { return field == QsoField::CallNotes || field == QsoField::QsoNote; }

KeyOutcome step(QsoEntry &entry, QsoField field, int direction)
{
    if (field == QsoField::Date || field == QsoField::QslDate)
        entry.StepDate(field, direction);
    else if (field == QsoField::Time)
        entry.StepTime(direction);
    else
        return KeyOutcome::NotTaken;
    return KeyOutcome::Taken;
}

} // namespace

KeyOutcome PressFieldKey(QsoEntry &entry, QsoField field, FieldKey key)
{
    switch (key) {
    case FieldKey::Editor:
        return isNote(field) || field == QsoField::Manager ? KeyOutcome::OpenEditor : KeyOutcome::NotTaken;
    case FieldKey::RadioFrequency:
        if (!isNote(field))
            return KeyOutcome::NotTaken;
        entry.AppendRadioFrequency(field);
        return KeyOutcome::Taken;
    case FieldKey::QsoDate:
    case FieldKey::Today:
        if (!isNote(field))
            return KeyOutcome::NotTaken;
        entry.AppendDate(field, key == FieldKey::Today);
        return KeyOutcome::Taken;
    case FieldKey::Space: return isNote(field) || field == QsoField::County ? KeyOutcome::NotTaken : KeyOutcome::MoveOn;
    case FieldKey::Up: return step(entry, field, 1);
    case FieldKey::Down: return step(entry, field, -1);
    }
    return KeyOutcome::NotTaken;
}

bool MovesOnWhenFull(QsoField field) { return field != QsoField::RstSent && field != QsoField::RstRcvd; }

} // namespace vellum
