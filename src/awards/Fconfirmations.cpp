#include "Fconfirmations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace vellum {

namespace {
/// The entries of a choice, in the order of ConfirmationBasis.
const QStringList BasisEntries = {QStringLiteral("Paper QSL"), QStringLiteral("LoTW"),
                                  QStringLiteral("Paper QSL or LoTW")};
} // namespace

TAwardConfirmationsForm::TAwardConfirmationsForm(const ConfirmationPolicy &policy, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Award Confirmations"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Award"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Confirmed by"), this), 0, 1);
    for (int kind = 0; kind < AwardKindCount; ++kind) {
        auto index = static_cast<std::size_t>(kind);
        const AwardConfirmation &current = policy.Of(static_cast<AwardKind>(kind));
        QString name = QStringLiteral("AwardConfirmations_") + QString::fromLatin1(AwardKindKeys[index]);
        auto *basis = new QComboBox(this);
        basis->setObjectName(name);
        basis->addItems(BasisEntries);
        basis->setCurrentIndex(static_cast<int>(current.basis));
        auto *eqsl = new QCheckBox(QStringLiteral("or eQSL"), this);
        eqsl->setObjectName(name + QStringLiteral("_Eqsl"));
        eqsl->setChecked(current.eqsl);
        auto *label = new QLabel(QString::fromLatin1(AwardKindTitles[index]), this);
        label->setBuddy(basis);
        layout->addWidget(label, kind + 1, 0);
        layout->addWidget(basis, kind + 1, 1);
        layout->addWidget(eqsl, kind + 1, 2);
        m_bases[index] = basis;
        m_eqsl[index] = eqsl;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("AwardConfirmations_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("AwardConfirmations_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, AwardKindCount + 1, 0, 1, 3);
}

ConfirmationPolicy TAwardConfirmationsForm::Policy() const
{
    ConfirmationPolicy policy;
    for (std::size_t kind = 0; kind < m_bases.size(); ++kind)
        policy.Set(static_cast<AwardKind>(kind),
                   {static_cast<ConfirmationBasis>(std::max(0, m_bases[kind]->currentIndex())), m_eqsl[kind]->isChecked()});
    return policy;
}

} // namespace vellum
