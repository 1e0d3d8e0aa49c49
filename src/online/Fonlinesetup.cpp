#include "online/Fonlinesetup.h"

#include "online/Faccounttest.h"

#include "logstore/fileio.h"
#include "logstore/services.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vellum {

namespace {

/// The object names of a page's controls begin with this ("ClubLogTest", "QrzKey").
QString Prefix(OnlineService service)
{
    switch (service) {
    case OnlineService::ClubLog: return QStringLiteral("ClubLog");
    case OnlineService::Qrz: return QStringLiteral("Qrz");
    case OnlineService::Wavelog: return QStringLiteral("Wavelog");
    }
    return {};
}

QString PageTitle(OnlineService service)
{
    return service == OnlineService::Wavelog ? QStringLiteral("Wavelog/Cloudlog")
                                             : QString::fromLatin1(OnlineServiceTitle(service));
}

} // namespace

TOnlineSetupDialog::TOnlineSetupDialog(std::string fileName, std::string clubLogKeyFile, UserNotifier &notifier,
                                       Applied applied, QWidget *parent)
    : QDialog(parent), m_fileName(std::move(fileName)), m_clubLogKeyFile(std::move(clubLogKeyFile)),
      m_notifier(notifier), m_applied(std::move(applied)), m_loaded(LoadLogbookSettings(m_fileName, m_clubLogKeyFile)),
      m_tabs(new QTabWidget(this)), m_timeout(new QSpinBox(this))
{
    setObjectName(QStringLiteral("OnlineSetup"));
    setWindowTitle(QStringLiteral("Online logbooks setup"));
    m_tabs->setObjectName(QStringLiteral("OnlineTabs"));
    for (OnlineService service : AllOnlineServices)
        addPage(service);

    m_timeout->setObjectName(QStringLiteral("Timeout"));
    m_timeout->setRange(5, 600);
    m_timeout->setSuffix(QStringLiteral(" s"));
    m_timeout->setValue(m_loaded.timeoutSeconds);
    auto *common = new QFormLayout;
    common->addRow(QStringLiteral("&Time limit of a request"), m_timeout);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TOnlineSetupDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(common);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());
}

void TOnlineSetupDialog::addPage(OnlineService service)
{
    Page &p = page(service);
    p.service = service;
    auto *widget = new QWidget(m_tabs);
    widget->setObjectName(Prefix(service) + QStringLiteral("Page"));
    auto *layout = new QVBoxLayout(widget);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    p.enabled = new QCheckBox(QStringLiteral("&Upload every QSO to ") + PageTitle(service), widget);
    p.enabled->setObjectName(Prefix(service) + QStringLiteral("Enabled"));
    p.enabled->setChecked(m_loaded.Enabled(service));
    form->addRow(p.enabled);
    using S = LogbookSettings;
    switch (service) {
    case OnlineService::ClubLog:
        addField(p, form, "Email", QStringLiteral("E-&mail"), [](S &s) -> std::string & { return s.clubLog.email; });
        addField(
            p, form, "Password", QStringLiteral("Application &password"),
            [](S &s) -> std::string & { return s.clubLog.password; }, FieldKind::Password);
        addField(p, form, "Callsign", QStringLiteral("&Callsign"),
                 [](S &s) -> std::string & { return s.clubLog.callsign; });
        addField(
            p, form, "ApiKey", QStringLiteral("API &key"), [](S &s) -> std::string & { return s.clubLog.apiKey; },
            FieldKind::Key);
        addField(
            p, form, "Url", QStringLiteral("&Address"), [](S &s) -> std::string & { return s.clubLogUrl; },
            FieldKind::Plain, QString::fromLatin1(ClubLogDefaultAddress));
        break;
    case OnlineService::Qrz:
        addField(
            p, form, "Key", QStringLiteral("Logbook API &key"), [](S &s) -> std::string & { return s.qrz.apiKey; },
            FieldKind::Key);
        addField(
            p, form, "Url", QStringLiteral("&Address"), [](S &s) -> std::string & { return s.qrzUrl; },
            FieldKind::Plain, QString::fromLatin1(QrzLogbookDefaultAddress));
        break;
    case OnlineService::Wavelog:
        addField(
            p, form, "Url", QStringLiteral("Instance &address"),
            [](S &s) -> std::string & { return s.wavelog.baseUrl; }, FieldKind::Plain,
            QStringLiteral("https://log.example.org/index.php"));
        addField(
            p, form, "Key", QStringLiteral("API &key"), [](S &s) -> std::string & { return s.wavelog.apiKey; },
            FieldKind::Key);
        addField(p, form, "StationId", QStringLiteral("&Station profile id"),
                 [](S &s) -> std::string & { return s.wavelog.stationProfileId; });
        break;
    }
    auto *about = new QLabel(AccountTestDescription(service), widget);
    about->setObjectName(Prefix(service) + QStringLiteral("TestAbout"));
    about->setWordWrap(true);
    p.test = new QPushButton(QStringLiteral("T&est"), widget);
    p.test->setObjectName(Prefix(service) + QStringLiteral("Test"));
    p.result = new QLabel(widget);
    p.result->setObjectName(Prefix(service) + QStringLiteral("TestResult"));
    p.result->setWordWrap(true);
    p.result->setTextFormat(Qt::PlainText);
    p.result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    p.tester = new AccountTester(this);
    connect(p.test, &QPushButton::clicked, this, [this, service] { test(service); });
    layout->addWidget(about);
    layout->addWidget(p.test, 0, Qt::AlignLeft);
    layout->addWidget(p.result);
    layout->addStretch();
    m_tabs->addTab(widget, PageTitle(service));
}

void TOnlineSetupDialog::addField(Page &page, QFormLayout *form, const char *name, const QString &label, Value value,
                                  FieldKind kind, const QString &placeholder)
{
    auto *edit = new QLineEdit(QString::fromStdString(value(m_loaded)));
    edit->setObjectName(Prefix(page.service) + QString::fromLatin1(name));
    edit->setPlaceholderText(placeholder);
    if (kind != FieldKind::Plain) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setContextMenuPolicy(Qt::NoContextMenu); // no "Copy" of what is hidden
    }
    form->addRow(label, edit);
    connect(edit, &QLineEdit::textEdited, this, [this, service = page.service] {
        Page &edited = this->page(service);
        if (!edited.tester->Busy())
            edited.test->setEnabled(true);
    });
    page.fields.push_back({edit, std::move(value), kind});
}

LogbookSettings TOnlineSetupDialog::Settings() const
{
    LogbookSettings s = m_loaded;
    for (const Page &p : m_pages) {
        s.SetEnabled(p.service, p.enabled->isChecked());
        for (const Field &field : p.fields) {
            const QString text = field.edit->text();
            field.value(s) = (field.kind == FieldKind::Password ? text : text.trimmed()).toStdString();
        }
    }
    s.timeoutSeconds = m_timeout->value();
    return s;
}

void TOnlineSetupDialog::test(OnlineService service)
{
    Page &p = page(service);
    const LogbookSettings settings = Settings();
    p.test->setEnabled(false);
    p.result->setStyleSheet(QString());
    p.result->setText(QStringLiteral("Testing..."));
    p.tester->Test(settings.AccountFor(service), settings.Missing(service),
                   std::chrono::seconds(settings.timeoutSeconds),
                   [this, service](const AccountTestResult &result) { showResult(service, result); });
}

void TOnlineSetupDialog::showResult(OnlineService service, const AccountTestResult &result)
{
    Page &p = page(service);
    // Club Log blocks logins that keep failing: a refused login is not tried again
    // before something of it changed.
    const bool refused = result.verdict == AccountVerdict::BadKey || result.verdict == AccountVerdict::WrongPassword ||
                         result.verdict == AccountVerdict::Blocked;
    p.test->setEnabled(!(service == OnlineService::ClubLog && refused));
    p.result->setStyleSheet(result.Ok() ? QStringLiteral("color: #006400;") : QStringLiteral("color: #b00000;"));
    p.result->setText(result.text);
}

void TOnlineSetupDialog::save()
{
    const LogbookSettings settings = Settings();
    try {
        SaveLogbookSettings(settings, m_fileName, m_clubLogKeyFile);
    } catch (const EFileError &e) {
        m_notifier.error(std::string("The online logbooks' settings could not be saved:\r") + e.what());
        return;
    }
    if (m_applied)
        m_applied(settings);
    accept();
}

} // namespace vellum
