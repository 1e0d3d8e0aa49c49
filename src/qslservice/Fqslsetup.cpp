#include "Fqslsetup.h"

#include "logstore/fileio.h"
#include "logstore/services.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vellum {

TQslSetupDialog::TQslSetupDialog(const std::string &fileName, UserNotifier &notifier, QWidget *parent)
    : QDialog(parent), m_fileName(fileName), m_notifier(notifier), m_loaded(LoadQslSettings(fileName)),
      m_form(new QFormLayout)
{
    setObjectName(QStringLiteral("QslSetup"));
    setWindowTitle(QStringLiteral("QSL services setup"));
    const QslServiceSettings &s = m_loaded;
    m_lotwUser = addLine("LotwUser", QStringLiteral("LoTW &login"), s.lotwUser);
    m_lotwPassword = addLine("LotwPassword", QStringLiteral("LoTW &password"), s.lotwPassword, true);
    m_location = addLine("StationLocation", QStringLiteral("tqsl &station location"), s.stationLocation);
    m_tqsl = addLine("TqslProgram", QStringLiteral("tqsl &program"), s.tqslProgram);
    m_eqslUser = addLine("EqslUser", QStringLiteral("eQSL &user"), s.eqslUser);
    m_eqslPassword = addLine("EqslPassword", QStringLiteral("eQSL pass&word"), s.eqslPassword, true);
    m_eqslNickname = addLine("EqslNickname", QStringLiteral("eQSL QTH &nickname"), s.eqslNickname);
    m_lotwUrl = addLine("LotwUrl", QStringLiteral("LoTW report address"), s.lotwUrl);
    m_lotwUrl->setPlaceholderText(QString::fromLatin1(DefaultLotwReportUrl));
    m_eqslUrl = addLine("EqslUrl", QStringLiteral("eQSL inbox address"), s.eqslUrl);
    m_eqslUrl->setPlaceholderText(QString::fromLatin1(DefaultEqslInboxUrl));
    m_lotwSince = addLine("LotwSince", QStringLiteral("LoTW: confirmations since"), s.lotwSince);
    m_lotwSince->setPlaceholderText(QStringLiteral("all (YYYY-MM-DD)"));
    m_eqslSince = addLine("EqslSince", QStringLiteral("eQSL: received since"), s.eqslSince);
    m_eqslSince->setPlaceholderText(QStringLiteral("all (YYYYMMDDHHMM)"));
    m_timeout = new QSpinBox(this);
    m_timeout->setObjectName(QStringLiteral("Timeout"));
    m_timeout->setRange(5, 3600);
    m_timeout->setSuffix(QStringLiteral(" s"));
    m_timeout->setValue(s.timeoutSeconds);
    m_form->addRow(QStringLiteral("&Time limit"), m_timeout);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TQslSetupDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
}

QLineEdit *TQslSetupDialog::addLine(const char *name, const QString &label, const std::string &value, bool secret)
{
    auto *edit = new QLineEdit(QString::fromStdString(value), this);
    edit->setObjectName(QString::fromLatin1(name));
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    m_form->addRow(label, edit);
    return edit;
}

QslServiceSettings TQslSetupDialog::Settings() const
{
    auto text = [](const QLineEdit *edit) { return edit->text().trimmed().toStdString(); };
    QslServiceSettings s = m_loaded;
    s.lotwUser = text(m_lotwUser);
    s.lotwPassword = m_lotwPassword->text().toStdString();
    s.eqslUser = text(m_eqslUser);
    s.eqslPassword = m_eqslPassword->text().toStdString();
    s.eqslNickname = text(m_eqslNickname);
    s.stationLocation = text(m_location);
    s.tqslProgram = text(m_tqsl).empty() ? std::string("tqsl") : text(m_tqsl);
    s.lotwUrl = text(m_lotwUrl);
    s.eqslUrl = text(m_eqslUrl);
    s.lotwSince = text(m_lotwSince);
    s.eqslSince = text(m_eqslSince);
    s.timeoutSeconds = m_timeout->value();
    return s;
}

void TQslSetupDialog::save()
{
    try {
        SaveQslSettings(Settings(), m_fileName);
        accept();
    } catch (const EFileError &e) {
        m_notifier.show(MessageKind::Error, e.what(), Buttons::Ok);
    }
}

} // namespace vellum
