#pragma once
// "Award Confirmations": which confirmations count for each award - paper
// QSLs, LoTW, either of the two - and whether eQSL and the QRZ.com logbook count too. The choice of
// one award is also a control of its own, which the setup dialog shows on the
// award's page.

#include "confirmationpolicy.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;

namespace vellum {

/// The choice of one award: "Confirmed by" (named AwardConfirmations_<KEY>, KEY
/// as in AwardKindKeys), "or eQSL" (AwardConfirmations_<KEY>_Eqsl) and "or
/// QRZ.com" (AwardConfirmations_<KEY>_Qrz).
class TAwardConfirmationChoice : public QWidget {
    Q_OBJECT
public:
    TAwardConfirmationChoice(AwardKind kind, QWidget *parent = nullptr);
    AwardKind Kind() const { return m_kind; }
    void Show(const AwardConfirmation &choice);
    /// The choice the controls show.
    AwardConfirmation Choice() const;

private:
    AwardKind m_kind;
    QComboBox *m_basis = nullptr;
    QCheckBox *m_eqsl = nullptr;
    QCheckBox *m_qrz = nullptr;
};

/// Named controls: those of TAwardConfirmationChoice for every award (DXCC, ...,
/// CUSTOM), AwardConfirmations_OK, AwardConfirmations_Cancel.
class TAwardConfirmationsForm : public QDialog {
    Q_OBJECT
public:
    explicit TAwardConfirmationsForm(const ConfirmationPolicy &policy, QWidget *parent = nullptr);
    /// The choice the controls show.
    ConfirmationPolicy Policy() const;

private:
    std::array<TAwardConfirmationChoice *, AwardKindCount> m_choices{};
};

} // namespace vellum
