#include "Fkeyerchoice.h"

#include "Fcwkeyer.h"
#include "Fportchooser.h"

#include "host/Fwindowhost.h"
#include "logstore/fileio.h"
#include "logstore/services.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vellum {

namespace {

QRadioButton *option(KeyerKind kind, const char *name, QWidget *parent)
{
    auto *button = new QRadioButton(
        QString::fromUtf8(KeyerKindTitle(kind).data(), static_cast<qsizetype>(KeyerKindTitle(kind).size())), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TKeyerChoiceBox::TKeyerChoiceBox(TCwKeyer &keyer, QWidget *parent)
    : QGroupBox(QStringLiteral("Keyer"), parent), m_keyer(keyer)
{
    setObjectName(QStringLiteral("KeyerChoice"));
    m_line = option(KeyerKind::KeyLine, "KeyerLine", this);
    m_winKeyer = option(KeyerKind::WinKeyer, "KeyerWinKeyer", this);
    m_cwDaemon = option(KeyerKind::CwDaemon, "KeyerCwDaemon", this);
    m_radio = option(KeyerKind::Radio, "KeyerRadio", this);
    m_winKeyerDevice = new TPortChooser(this);
    m_winKeyerDevice->setObjectName(QStringLiteral("WinKeyerDevice"));
    m_cwDaemonHost = new QLineEdit(this);
    m_cwDaemonHost->setObjectName(QStringLiteral("CwDaemonHost"));
    m_cwDaemonPort = new QSpinBox(this);
    m_cwDaemonPort->setObjectName(QStringLiteral("CwDaemonPort"));
    m_cwDaemonPort->setRange(1, 65535);
    m_startCwDaemon = new QCheckBox(QStringLiteral("Start cwdaemon on"), this);
    m_startCwDaemon->setObjectName(QStringLiteral("CwDaemonStart"));
    m_cwDaemonDevice = new TPortChooser(this);
    m_cwDaemonDevice->setObjectName(QStringLiteral("CwDaemonDevice"));
    m_use = new QPushButton(QStringLiteral("&Use"), this);
    m_use->setObjectName(QStringLiteral("KeyerUse"));
    m_use->setAutoDefault(false);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("KeyerChoiceStatus"));
    m_status->setWordWrap(true);

    auto *daemonAt = new QHBoxLayout;
    daemonAt->addWidget(m_cwDaemonHost, 1);
    daemonAt->addWidget(new QLabel(QStringLiteral("port"), this));
    daemonAt->addWidget(m_cwDaemonPort);
    auto *daemonStart = new QHBoxLayout;
    daemonStart->addWidget(m_startCwDaemon);
    daemonStart->addWidget(m_cwDaemonDevice, 1);
    auto *form = new QFormLayout;
    form->addRow(m_line);
    form->addRow(m_winKeyer, m_winKeyerDevice);
    form->addRow(m_cwDaemon, daemonAt);
    form->addRow(QString(), daemonStart);
    form->addRow(m_radio);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    auto *useRow = new QHBoxLayout;
    useRow->addWidget(m_status, 1);
    useRow->addWidget(m_use);
    column->addLayout(useRow);

    show(LoadKeyerChoice(KeyerChoiceFileName()));
    for (QRadioButton *button : {m_line, m_winKeyer, m_cwDaemon, m_radio})
        connect(button, &QRadioButton::toggled, this, &TKeyerChoiceBox::follow);
    connect(m_startCwDaemon, &QCheckBox::toggled, this, &TKeyerChoiceBox::follow);
    connect(m_use, &QPushButton::clicked, this, [this] { Use(); });
    connect(&keyer, &TCwKeyer::TextKeyerStatus, m_status, &QLabel::setText);
    m_status->setText(keyer.TextKeyerProblem());
    follow();
}

void TKeyerChoiceBox::show(const KeyerChoice &choice)
{
    m_line->setChecked(choice.kind == KeyerKind::KeyLine);
    m_winKeyer->setChecked(choice.kind == KeyerKind::WinKeyer);
    m_cwDaemon->setChecked(choice.kind == KeyerKind::CwDaemon);
    m_radio->setChecked(choice.kind == KeyerKind::Radio);
    m_winKeyerDevice->ShowDevice(QString::fromStdString(choice.winKeyerDevice));
    m_cwDaemonHost->setText(QString::fromStdString(choice.cwDaemonHost));
    m_cwDaemonPort->setValue(choice.cwDaemonPort);
    m_startCwDaemon->setChecked(choice.startCwDaemon);
    m_cwDaemonDevice->ShowDevice(QString::fromStdString(choice.cwDaemonDevice));
}

void TKeyerChoiceBox::follow()
{
    m_winKeyerDevice->setEnabled(m_winKeyer->isChecked());
    for (QWidget *field : std::initializer_list<QWidget *>{m_cwDaemonHost, m_cwDaemonPort, m_startCwDaemon})
        field->setEnabled(m_cwDaemon->isChecked());
    m_cwDaemonDevice->setEnabled(m_cwDaemon->isChecked() && m_startCwDaemon->isChecked());
}

KeyerChoice TKeyerChoiceBox::Choice() const
{
    KeyerChoice choice;
    choice.kind = m_winKeyer->isChecked()   ? KeyerKind::WinKeyer
                  : m_cwDaemon->isChecked() ? KeyerKind::CwDaemon
                  : m_radio->isChecked()    ? KeyerKind::Radio
                                            : KeyerKind::KeyLine;
    choice.winKeyerDevice = m_winKeyerDevice->Device().toStdString();
    choice.cwDaemonHost = m_cwDaemonHost->text().trimmed().toStdString();
    choice.cwDaemonPort = m_cwDaemonPort->value();
    choice.startCwDaemon = m_startCwDaemon->isChecked();
    choice.cwDaemonDevice = m_cwDaemonDevice->Device().toStdString();
    return choice;
}

bool TKeyerChoiceBox::Use()
{
    const KeyerChoice choice = Choice();
    if (const std::string missing = choice.Missing(); !missing.empty()) {
        m_status->setText(
            QStringLiteral("%1 needs %2")
                .arg(QString::fromUtf8(KeyerKindTitle(choice.kind).data()), QString::fromStdString(missing)));
        return false;
    }
    try {
        SaveKeyerChoice(choice, KeyerChoiceFileName());
    } catch (const EFileError &error) {
        m_keyer.Host().Notifier().warning(error.what());
        return false;
    }
    m_status->clear();
    m_keyer.ReevaluateInterface();
    return true;
}

} // namespace vellum
