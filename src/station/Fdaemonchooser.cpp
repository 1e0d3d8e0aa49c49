#include "Fdaemonchooser.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

namespace vellum {

namespace {

constexpr int NoDaemon = 0;

QListWidgetItem *modelItem(const QString &caption, int number, QListWidget *list)
{
    auto *item = new QListWidgetItem(caption, list);
    item->setData(Qt::UserRole, number);
    return item;
}

} // namespace

TDaemonChooser::TDaemonChooser(DaemonKind kind, const QString &prefix, QWidget *parent)
    : QWidget(parent), m_lister(new QProcess(this)), m_filter(new QLineEdit(this)), m_list(new QListWidget(this)),
      m_speed(new QComboBox(this))
{
    m_filter->setObjectName(prefix + QStringLiteral("ModelFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Type part of the maker or model"));
    m_filter->setClearButtonEnabled(true);
    m_list->setObjectName(prefix + QStringLiteral("Model"));
    m_list->setMinimumHeight(90);
    m_speed->setObjectName(prefix + QStringLiteral("Speed"));
    m_speed->setEditable(true);
    m_speed->addItem(QStringLiteral("Default"), 0);
    for (int speed : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        m_speed->addItem(QString::number(speed), speed);
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Find model"), m_filter);
    form->addRow(QStringLiteral("Model"), m_list);
    form->addRow(QStringLiteral("Speed (baud)"), m_speed);
    connect(m_filter, &QLineEdit::textChanged, this, &TDaemonChooser::showModels);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            m_settings.model = item->data(Qt::UserRole).toInt();
    });
    // The list comes from the daemon's own listing program, read without waiting for it.
    connect(m_lister, &QProcess::finished, this, &TDaemonChooser::listRead);
    connect(m_lister, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            listRead();
    });
    m_lister->start(QString::fromLatin1(DaemonListProgram(kind)), {QStringLiteral("-l")});
    showModels();
}

TDaemonChooser::~TDaemonChooser()
{
    m_lister->disconnect(this); // a listing still running ends with it, unheard
}

void TDaemonChooser::Show(const DaemonSettings &settings)
{
    m_settings = settings;
    const int speedItem = m_speed->findData(settings.speed);
    if (speedItem >= 0)
        m_speed->setCurrentIndex(speedItem);
    else
        m_speed->setEditText(QString::number(settings.speed));
    showModels();
}

DaemonSettings TDaemonChooser::Settings() const
{
    DaemonSettings settings = m_settings;
    bool number = false;
    const int typed = m_speed->currentText().trimmed().toInt(&number);
    settings.speed = number && typed > 0 ? typed : 0;
    return settings;
}

void TDaemonChooser::listRead()
{
    if (m_read)
        return;
    m_read = true;
    m_models = ParseDaemonModels(m_lister->readAllStandardOutput().toStdString());
    showModels();
    emit modelsRead();
}

void TDaemonChooser::showModels()
{
    const int chosen = m_settings.model;
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    modelItem(QStringLiteral("0  Start no daemon: use one already running"), NoDaemon, m_list);
    bool listed = chosen == NoDaemon;
    for (const DaemonModel &model : FilterDaemonModels(m_models, m_filter->text().toStdString())) {
        modelItem(QString::fromStdString(model.Caption()), model.number, m_list);
        listed = listed || model.number == chosen;
    }
    if (!listed) // a model filtered out (or not read yet) stays chosen and in sight
        modelItem(QStringLiteral("%1  (model chosen)").arg(chosen), chosen, m_list);
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toInt() == chosen)
            m_list->setCurrentRow(row);
}

} // namespace vellum
