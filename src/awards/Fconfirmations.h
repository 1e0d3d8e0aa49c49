#pragma once
// "Award Confirmations": which confirmations count for each award - paper
// QSLs, LoTW, either of the two - and whether eQSL counts too.

#include "confirmationpolicy.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;

namespace vellum {

/// Named controls: AwardConfirmations_<KEY> (the choice of an award, KEY as in
/// AwardKindKeys: DXCC, ..., CUSTOM), AwardConfirmations_<KEY>_Eqsl,
/// AwardConfirmations_OK, AwardConfirmations_Cancel.
class TAwardConfirmationsForm : public QDialog {
    Q_OBJECT
public:
    explicit TAwardConfirmationsForm(const ConfirmationPolicy &policy, QWidget *parent = nullptr);
    /// The choice the controls show.
    ConfirmationPolicy Policy() const;

private:
    std::array<QComboBox *, AwardKindCount> m_bases{};
    std::array<QCheckBox *, AwardKindCount> m_eqsl{};
};

} // namespace vellum
