#include "Fconfirmations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace vellum {

namespace {
/// The entries of a choice, in the order of ConfirmationBasis.
const QStringList BasisEntries = {QStringLiteral("Paper QSL"), QStringLiteral("LoTW"),
                                  QStringLiteral("Paper QSL or LoTW")};
} // namespace

TAwardConfirmationChoice::TAwardConfirmationChoice(AwardKind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    const QString name =
        QStringLiteral("AwardConfirmations_") + QString::fromLatin1(AwardKindKeys[static_cast<std::size_t>(kind)]);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_basis = new QComboBox(this);
    m_basis->setObjectName(name);
    m_basis->addItems(BasisEntries);
    m_eqsl = new QCheckBox(QStringLiteral("or eQSL"), this);
    m_eqsl->setObjectName(name + QStringLiteral("_Eqsl"));
    m_qrz = new QCheckBox(QStringLiteral("or QRZ.com"), this);
    m_qrz->setObjectName(name + QStringLiteral("_Qrz"));
    layout->addWidget(m_basis);
    layout->addWidget(m_eqsl);
    layout->addWidget(m_qrz);
    layout->addStretch();
    setFocusProxy(m_basis); // a label's buddy
}

void TAwardConfirmationChoice::Show(const AwardConfirmation &choice)
{
    m_basis->setCurrentIndex(static_cast<int>(choice.basis));
    m_eqsl->setChecked(choice.eqsl);
    m_qrz->setChecked(choice.qrz);
}

AwardConfirmation TAwardConfirmationChoice::Choice() const
{
    return {static_cast<ConfirmationBasis>(std::max(0, m_basis->currentIndex())), m_eqsl->isChecked(),
            m_qrz->isChecked()};
}

TAwardConfirmationsForm::TAwardConfirmationsForm(const ConfirmationPolicy &policy, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Award Confirmations"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Award"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Confirmed by"), this), 0, 1);
    for (int kind = 0; kind < AwardKindCount; ++kind) {
        auto index = static_cast<std::size_t>(kind);
        auto *choice = new TAwardConfirmationChoice(static_cast<AwardKind>(kind), this);
        choice->Show(policy.Of(static_cast<AwardKind>(kind)));
        auto *label = new QLabel(QString::fromLatin1(AwardKindTitles[index]), this);
        label->setBuddy(choice);
        layout->addWidget(label, kind + 1, 0);
        layout->addWidget(choice, kind + 1, 1);
        m_choices[index] = choice;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("AwardConfirmations_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("AwardConfirmations_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, AwardKindCount + 1, 0, 1, 2);
}

ConfirmationPolicy TAwardConfirmationsForm::Policy() const
{
    ConfirmationPolicy policy;
    for (const TAwardConfirmationChoice *choice : m_choices)
        policy.Set(choice->Kind(), choice->Choice());
    return policy;
}

} // namespace vellum
