#include "Fqslwindows.h"

#include "Fqrzfetch.h"
#include "Fqslnetwork.h"
#include "Fqslrunning.h"
#include "Fqslsetup.h"
#include "Fqslsummary.h"
#include "lotwupload.h"
#include "qslmerge.h"
#include "qslquery.h"

#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/selection.h"
#include "qso/qsoentry.h"

#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace vellum {

namespace {

QslFileAsker &fileAsker()
{
    static QslFileAsker asker;
    return asker;
}

QString askFile(QWidget *parent, const QString &title)
{
    if (fileAsker())
        return fileAsker()(parent, title);
    return QFileDialog::getOpenFileName(parent, title, QString::fromStdString(ImportDir()),
                                        QStringLiteral("ADIF files (*.adi *.ADI);;All files (*)"));
}

/// What the menu items run, for the whole run of the program.
class QslServiceActions : public QObject {
public:
    explicit QslServiceActions(WindowHost &host)
        : QObject(&host), m_host(host), m_downloader(new QslDownloader(this)), m_qrzFetcher(new QrzFetcher(this)),
          m_runner(new TqslRunner(this))
    {
    }

    void MergeFile(QslService service)
    {
        QString title = service == QslService::Lotw ? QStringLiteral("Merge LoTW report")
                                                    : QStringLiteral("Merge eQSL inbox");
        QString file = askFile(m_host.MainWindow(), title);
        if (file.isEmpty())
            return;
        std::ifstream in(file.toStdString(), std::ios::binary);
        if (!in) {
            error(file.toStdString() + " cannot be read");
            return;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        QslReport report = ReadQslReport(bytes, service);
        if (!report.isAdif) {
            error(file.toStdString() + " is not an ADIF file");
            return;
        }
        if (std::string cut = ReportCutOff(report, service, ReportSource::File); !cut.empty()) {
            error(file.toStdString() + ": " + cut + "; nothing was merged");
            return;
        }
        merge(service, report);
    }

    void Download(QslService service)
    {
        if (m_downloader->Busy()) {
            error("A download is running already");
            return;
        }
        QslServiceSettings settings = LoadQslSettings(QslSettingsFileName());
        std::string started = EqslSinceText(TodayDayNumber(), NowUtcSeconds());
        m_downloadRunning =
            showRunning(service == QslService::Lotw ? QStringLiteral("Downloading the LoTW confirmations...")
                                                    : QStringLiteral("Downloading the eQSL inbox..."),
                        [this] { m_downloader->Cancel(); });
        m_downloader->Download(service, settings, [this, service, started](const QslDownload &result) {
            endRunning(m_downloadRunning);
            downloaded(service, started, result);
        });
    }

    /// Fetches the QRZ.com logbook in the background and merges its confirmations.
    void DownloadQrz()
    {
        if (m_qrzFetcher->Busy()) {
            error("A download from QRZ.com is running already");
            return;
        }
        m_qrzRunning = showRunning(QStringLiteral("Downloading the QRZ.com logbook's confirmations..."),
                                   [this] { m_qrzFetcher->Cancel(); });
        m_qrzFetcher->Fetch(LoadQrzFetchSettings(), [this](const QrzFetchResult &result) {
            endRunning(m_qrzRunning);
            if (result.cancelled)
                return;
            if (!result.ok)
                error(result.error);
            else
                merge(QslService::Qrz, result.report);
        });
    }

    void Upload()
    {
        TQsoData *log = m_host.Context().Log();
        QslServiceSettings settings = LoadQslSettings(QslSettingsFileName());
        if (!log)
            return;
        if (m_runner->Busy()) {
            error("An upload to LoTW is running already");
            return;
        }
        if (settings.stationLocation.empty()) {
            error("Choose the tqsl station location in the QSL services setup first");
            return;
        }
        // The selection in force narrows the upload (all QSOs when it is "All QSOs").
        bool selected = log->CurSelIndex() != 0;
        std::vector<const TQsoRec *> qsos = QsosNotUploaded(*log, true);
        if (qsos.empty()) {
            notifier().show(MessageKind::Information,
                            selected ? "Every QSO of the selection is uploaded to LoTW already"
                                     : "Every QSO of the log is uploaded to LoTW already",
                            Buttons::Ok);
            return;
        }
        std::string question = "Upload " + CountedNoun(static_cast<std::int64_t>(qsos.size()), "QSO") +
                               (selected ? "of the selection " : "") +
                               "to LoTW, signed for the station location \"" + settings.stationLocation + "\"?";
        if (notifier().show(MessageKind::Confirmation, question, Buttons::YesNo) != Answer::Yes)
            return;
        m_uploadDir = std::make_unique<QTemporaryDir>();
        std::string file = m_uploadDir->filePath(QStringLiteral("lotw-upload.adi")).toStdString();
        UploadFile upload = MakeUploadFile(qsos, AdifSources{m_host.Context().Countries(), log->Notes()});
        std::ofstream out(file, std::ios::binary);
        out << upload.adif;
        out.close();
        if (!out) {
            m_uploadDir.reset();
            error(file + ": cannot be written");
            return;
        }
        std::vector<QsoKey> keys;
        for (const TQsoRec *qso : qsos)
            keys.push_back(KeyOf(*qso));
        std::string logFile = log->LogFileName();
        m_uploadRunning = showRunning(
            QStringLiteral("tqsl is signing and uploading %1 to LoTW...\n"
                           "It may ask for the callsign certificate's password in a window of its own.")
                .arg(QString::fromStdString(CountedNoun(static_cast<std::int64_t>(qsos.size()), "QSO")).trimmed()),
            [this] { m_runner->Cancel(); });
        m_runner->Run(settings.tqslProgram, TqslArguments(settings.stationLocation, file),
                      [this, upload, keys, logFile](const TqslRun &run) {
                          endRunning(m_uploadRunning);
                          uploaded(run, upload, keys, logFile);
                      });
    }

    void Setup()
    {
        TQslSetupDialog dialog(QslSettingsFileName(), notifier(), m_host.MainWindow());
        dialog.exec();
    }

private:
    UserNotifier &notifier() const { return m_host.Context().Notifier(); }
    void error(const std::string &text) const { notifier().show(MessageKind::Error, text, Buttons::Ok); }

    void logChanged()
    {
        m_host.Post(HostMessage::LogChanged);
        if (QsoEntry *entry = m_host.Entry())
            entry->RefreshFromLog();
    }

    QslMergeOptions options() const
    {
        QslMergeOptions options;
        options.today = TodayDayNumber();
        options.countries = &m_host.Context().Countries();
        options.learnedCalls = &m_host.Context().Countries();
        return options;
    }

    /// Merges into the open log and shows the summary; false without a log.
    bool merge(QslService service, const QslReport &report)
    {
        TQsoData *log = m_host.Context().Log();
        if (!log) {
            error("Open a log first");
            return false;
        }
        QslMergeSummary summary = MergeQslReport(*log, report, service, options());
        if (summary.Changed())
            logChanged();
        auto add = [this, service](const std::vector<QslReportRecord> &records) {
            TQsoData *open = m_host.Context().Log();
            if (!open)
                return QslMergeSummary{};
            QslMergeSummary added = AddUnmatchedConfirmations(*open, records, service, options());
            logChanged();
            return added;
        };
        auto take = [this](std::vector<EntityDisagreement> &disagreements) -> std::int64_t {
            TQsoData *open = m_host.Context().Log();
            if (!open)
                return 0;
            std::int64_t taken = TakeLotwEntities(*open, m_host.Context().Countries(), disagreements, false);
            logChanged();
            return taken;
        };
        auto *dialog = new TQslSummaryDialog(summary, m_host.Context().Countries(), add, m_host.MainWindow(), take);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return true;
    }

    void downloaded(QslService service, const std::string &started, const QslDownload &result)
    {
        if (result.cancelled)
            return;
        if (!result.ok) {
            error(result.error);
            return;
        }
        QslReport report = ReadQslReport(result.bytes, service);
        if (!merge(service, report))
            return;
        try {
            KeepDownloadPoint(QslSettingsFileName(), service, report, started, TodayDayNumber());
        } catch (const EFileError &e) {
            error(e.what());
        }
    }

    void uploaded(const TqslRun &run, const UploadFile &upload, const std::vector<QsoKey> &keys,
                  const std::string &logFile)
    {
        m_uploadDir.reset();
        TqslOutcome outcome = TqslResult(run, upload);
        TQsoData *log = m_host.Context().Log();
        if (!outcome.markSent.empty() && log && log->LogFileName() == logFile) {
            std::set<QsoKey> marked;
            for (std::size_t qso : outcome.markSent)
                marked.insert(keys[qso]);
            MarkUploaded(*log, marked, TodayDayNumber());
            logChanged();
        }
        notifier().show(outcome.failed ? MessageKind::Error : MessageKind::Information, outcome.message, Buttons::Ok);
    }

    /// Shows that a download or an upload runs, with its Cancel.
    QPointer<TQslRunningDialog> showRunning(const QString &text, std::function<void()> cancel)
    {
        auto *running = new TQslRunningDialog(text, std::move(cancel), m_host.MainWindow());
        running->show();
        return running;
    }

    static void endRunning(QPointer<TQslRunningDialog> &running)
    {
        if (running)
            running->Done();
        running = nullptr;
    }

    WindowHost &m_host;
    QslDownloader *m_downloader;
    QrzFetcher *m_qrzFetcher;
    TqslRunner *m_runner;
    std::unique_ptr<QTemporaryDir> m_uploadDir;
    QPointer<TQslRunningDialog> m_downloadRunning;
    QPointer<TQslRunningDialog> m_qrzRunning;
    QPointer<TQslRunningDialog> m_uploadRunning;
};

} // namespace

void SetQslFileAsker(QslFileAsker asker) { fileAsker() = std::move(asker); }

void RegisterQslServiceWindows(WindowHost &host)
{
    auto *actions = new QslServiceActions(host);
    WindowHost *hostPointer = &host;
    auto logOpen = [hostPointer] { return hostPointer->Context().Log() != nullptr; };
    const QString menu = QStringLiteral("&Labels/QSL services");
    auto item = [&](const char *name, const char *caption, std::function<void()> run, bool needsLog) {
        host.AddQsoMenuItem({menu, QString::fromLatin1(name), QString::fromLatin1(caption), QKeySequence(),
                             std::move(run), QString(), needsLog ? std::function<bool()>(logOpen) : nullptr});
    };
    item("MergeLotwReport1", "Merge LoTW report...", [actions] { actions->MergeFile(QslService::Lotw); }, true);
    item("DownloadLotw1", "Download LoTW confirmations", [actions] { actions->Download(QslService::Lotw); }, true);
    item("UploadLotw1", "Upload to LoTW...", [actions] { actions->Upload(); }, true);
    item("MergeEqslInbox1", "Merge eQSL inbox...", [actions] { actions->MergeFile(QslService::Eqsl); }, true);
    item("DownloadEqsl1", "Download eQSL inbox", [actions] { actions->Download(QslService::Eqsl); }, true);
    item(
        "DownloadQrz1", "Download QRZ.com confirmations", [actions] { actions->DownloadQrz(); }, true);
    item("QslServicesSetup1", "QSL services setup...", [actions] { actions->Setup(); }, false);
}

} // namespace vellum
