#include "Fqslrunning.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellum {

TQslRunningDialog::TQslRunningDialog(const QString &text, std::function<void()> cancel, QWidget *parent)
    : QDialog(parent), m_cancel(std::move(cancel)), m_cancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("QslRunning"));
    setWindowTitle(QStringLiteral("QSL services"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("Task"));
    auto *busy = new QProgressBar(this);
    busy->setRange(0, 0); // runs without a known end
    m_cancelButton->setObjectName(QStringLiteral("Cancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, &TQslRunningDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(busy);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
}

void TQslRunningDialog::Done()
{
    m_done = true;
    close();
}

void TQslRunningDialog::reject()
{
    // Until the work has ended the window stays and says it is ending it.
    if (m_done) {
        QDialog::reject();
        return;
    }
    if (m_cancelling)
        return;
    m_cancelling = true;
    m_cancelButton->setEnabled(false);
    m_cancelButton->setText(QStringLiteral("Cancelling..."));
    if (m_cancel)
        m_cancel();
}

} // namespace vellum
