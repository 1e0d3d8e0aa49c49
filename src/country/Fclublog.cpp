#include "Fclublog.h"

#include "resolver.h"

#include "host/Fwindowhost.h"
#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/qsodata.h"
#include "program/programcontext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellum {

namespace {

QString countryText(const TCountryData &data, std::int16_t country)
{
    if (country == 0)
        return QStringLiteral("(no DXCC)");
    return QString::fromLatin1(data.CountryPrefix(country)) + QStringLiteral(" ") +
           QString::fromLatin1(data.CountryName(country));
}

/// One line per QSO that moved: date, call, from, to.
QString movesText(const TCountryData &data, const ReResolution &moved)
{
    QString text;
    for (const ResolutionMove &move : moved.moves) {
        CalendarDate date = SplitDayNumber(move.date);
        text += QString::asprintf("%04d-%02d-%02d  ", date.year, date.month, date.day) +
                QString::fromLatin1(move.call).leftJustified(12) + QStringLiteral("  ") + countryText(data, move.from) +
                QStringLiteral("  ->  ") + countryText(data, move.to) + QStringLiteral("\n");
    }
    return text;
}

} // namespace

TClubLogDialog::TClubLogDialog(ClubLogTargets targets, ReferenceServices services, QWidget *parent)
    : QDialog(parent), m_targets(std::move(targets)), m_services(services), m_status(new QLabel(this)),
      m_list(new QPlainTextEdit(this)), m_apiKey(new QLineEdit(this)),
      m_open(new QPushButton(tr("&Open File..."), this)), m_download(new QPushButton(tr("&Download"), this)),
      m_save(new QPushButton(tr("&Save List..."), this))
{
    setWindowTitle(tr("Club Log Country Data"));
    setObjectName(QStringLiteral("ClubLogDialog"));
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("moves"));
    m_list->setReadOnly(true);
    m_open->setObjectName(QStringLiteral("openFile"));
    m_download->setObjectName(QStringLiteral("download"));
    m_apiKey->setObjectName(QStringLiteral("apiKey"));
    m_apiKey->setEchoMode(QLineEdit::Password);
    m_apiKey->setPlaceholderText(LoadClubLogSettings(ClubLogSettingsFileName()).apiKey.empty()
                                     ? tr("none stored")
                                     : tr("stored; type another to replace it"));
    auto *keyRow = new QFormLayout;
    keyRow->addRow(tr("Club Log &API key:"), m_apiKey);
    m_save->setObjectName(QStringLiteral("saveList"));
    m_save->setEnabled(false);
    auto *close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("close"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_download);
    buttons->addWidget(m_save);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(keyRow);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    m_status->setText(m_targets.resolver.DatedRecords()
                          ? tr("Calls are resolved on the QSO's date with Club Log's country data.")
                          : tr("No Club Log country data: calls are resolved by the country file alone."));
    connect(m_open, &QPushButton::clicked, this, &TClubLogDialog::chooseFile);
    connect(m_download, &QPushButton::clicked, this, &TClubLogDialog::Download);
    connect(m_save, &QPushButton::clicked, this, &TClubLogDialog::saveList);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &TClubLogDialog::fileRead, this, &TClubLogDialog::takeReadFile, Qt::QueuedConnection);
    resize(640, 420);
}

TClubLogDialog::~TClubLogDialog()
{
    if (m_reader.joinable())
        m_reader.join();
}

void TClubLogDialog::chooseFile()
{
    TextFileChooser &chooser = m_services.chooser ? *m_services.chooser : StandardFileChooser();
    QString file = chooser.OpenFile(this, tr("Club Log Country Data"), QString(),
                                    tr("Club Log country data (*.xml *.gz);;All files (*)"));
    if (!file.isEmpty())
        TakeIn(file);
}

void TClubLogDialog::setRunning(const QString &what)
{
    m_open->setEnabled(false);
    m_download->setEnabled(false);
    m_status->setText(what);
    m_failure.clear();
    m_read.reset();
}

void TClubLogDialog::TakeIn(const QString &fileName)
{
    if (Busy())
        return;
    setRunning(tr("Reading %1 ...").arg(fileName));
    std::string file = fileName.toStdString();
    readOnWorker([file] { return ReadWholeFile(file); }, file);
}

void TClubLogDialog::Download()
{
    if (Busy())
        return;
    ClubLogSettings settings = LoadClubLogSettings(ClubLogSettingsFileName());
    if (!m_apiKey->text().isEmpty()) {
        settings.apiKey = m_apiKey->text().trimmed().toStdString();
        m_apiKey->clear();
        m_apiKey->setPlaceholderText(tr("stored; type another to replace it"));
        try {
            SaveClubLogSettings(settings, ClubLogSettingsFileName());
        } catch (const std::exception &e) {
            m_services.notifier.error(e.what());
        }
    }
    setRunning(tr("Fetching Club Log's country data ..."));
    m_downloading = true;
    m_downloader.Download(settings, [this](std::vector<std::uint8_t> bytes, std::string failure) {
        m_downloading = false;
        if (!failure.empty()) {
            m_failure = std::move(failure);
            emit fileRead();
            return;
        }
        auto fetched = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
        readOnWorker([fetched] { return std::move(*fetched); }, "Club Log");
    });
}

void TClubLogDialog::readOnWorker(std::function<std::vector<std::uint8_t>()> fetch, std::string name)
{
    const TCountryData &countries = m_targets.resolver.Data();
    m_reader = std::thread([this, fetch = std::move(fetch), name = std::move(name), &countries] {
        try {
            m_bytes = fetch();
            m_read = std::make_unique<ClubLogResolution>(ReadClubLog(m_bytes), countries);
        } catch (const std::exception &e) {
            m_failure = name + ": " + e.what();
        }
        emit fileRead();
    });
}

/// Back on this thread: store the file, put it in force, resolve the log again.
void TClubLogDialog::takeReadFile()
{
    if (m_reader.joinable())
        m_reader.join();
    m_open->setEnabled(true);
    m_download->setEnabled(true);
    if (m_read) {
        try {
            StoreClubLogFile(m_bytes);
        } catch (const std::exception &e) {
            m_failure = ClubLogFileName() + ": " + e.what();
        }
    }
    m_bytes.clear();
    if (!m_failure.empty()) {
        m_status->setText(tr("Nothing was changed."));
        m_services.notifier.error(m_failure);
        return;
    }
    const ClubLogResolution &dated = *m_read;
    m_targets.useFile(std::move(m_read));
    if (m_targets.log) {
        ReResolution moved = ReResolveLog(*m_targets.log, m_targets.resolver);
        showResult(dated, &moved);
    } else {
        showResult(dated, nullptr);
    }
}

void TClubLogDialog::showResult(const ClubLogResolution &dated, const ReResolution *moved)
{
    const ClubLogData &data = dated.Data();
    QString status = tr("Taken in: %1 entities, %2 exceptions, %3 prefixes, %4 invalid operations.")
                         .arg(data.entities.size())
                         .arg(data.exceptions.size())
                         .arg(data.prefixes.size())
                         .arg(data.invalidOperations.size());
    QString unmapped;
    for (const ClubLogEntity &entity : dated.UnmappedEntities())
        unmapped += (unmapped.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(entity.adif) +
                    QStringLiteral(" ") + QString::fromStdString(entity.name);
    if (!unmapped.isEmpty())
        status += QStringLiteral("\n") + tr("Entities the country file does not have (not used): %1").arg(unmapped);
    if (moved)
        status += QStringLiteral("\n") +
                  tr("%n QSO(s) of the log moved to another entity.", nullptr, static_cast<int>(moved->moves.size()));
    m_status->setText(status);
    m_list->setPlainText(moved ? movesText(m_targets.resolver.Data(), *moved) : QString());
    m_save->setEnabled(moved && !moved->moves.empty());
}

void TClubLogDialog::saveList()
{
    TextFileChooser &chooser = m_services.chooser ? *m_services.chooser : StandardFileChooser();
    QString file = chooser.SaveFile(this, tr("Save the List"), QString(), tr("Text files (*.txt);;All files (*)"));
    if (file.isEmpty())
        return;
    QByteArray text = m_list->toPlainText().toUtf8();
    try {
        WriteWholeFile(
            file.toStdString(),
            std::span(reinterpret_cast<const std::uint8_t *>(text.constData()), static_cast<std::size_t>(text.size())),
            false);
    } catch (const std::exception &e) {
        m_services.notifier.error(e.what());
    }
}

void RegisterClubLogItem(WindowHost &host)
{
    host.AddMenuItem({QStringLiteral("&Databases"),
                      QStringLiteral("ClubLog1"),
                      QStringLiteral("&Club Log Country Data..."),
                      {},
                      [&host] {
                          ProgramContext &context = host.Context();
                          ClubLogTargets targets{context.Resolver(),
                                                 [&context](std::unique_ptr<ClubLogResolution> dated) {
                                                     context.UseClubLog(std::move(dated));
                                                 },
                                                 context.Log()};
                          ReferenceServices services{host.Notifier(), context.Settings(), nullptr, nullptr};
                          TClubLogDialog(std::move(targets), services, host.MainWindow()).exec();
                      }});
}

} // namespace vellum
