#include "online/Fonlinewindows.h"

#include "online/Fonlinesetup.h"
#include "online/Fonlinestatus.h"
#include "online/Fonlineuploads.h"
#include "online/Foutboxwindow.h"

#include "exchange/prefixmap.h"
#include "host/Fwindowhost.h"
#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/selection.h"
#include "program/programcontext.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace vellum {

namespace {

const QString ControllerName = QStringLiteral("OnlineLogbooks");

/// The DXCC numbers the ADIF export writes, when the user keeps a prefix map for it.
std::optional<PrefixMap> AdifPrefixMap()
{
    try {
        return PrefixMap::Load(ImportDir(), "ADIF");
    } catch (const EFileError &) {
        return std::nullopt; // the records go without DXCC numbers, as an export would fail to write them
    }
}

/// The uploads of the open log and the windows that show them, for the whole run of the program.
class OnlineLogbooks : public QObject {
public:
    explicit OnlineLogbooks(WindowHost &host) : QObject(&host), m_host(host)
    {
        setObjectName(ControllerName);
        m_panel = new OnlineStatusPanel(
            host.StatusPanel(QStringLiteral("OnlinePanel")), [this] { ShowOutbox(); }, this);
        host.Handle(HostMessage::QsoWindowOpened, this, [this] { logOpened(); });
        host.Handle(HostMessage::QsoWindowClosed, this, [this] { follow(); });
    }
    ~OnlineLogbooks() override
    {
        delete m_outbox.data();
        delete m_setup.data();
    }

    OnlineUploads *Uploads() const { return m_uploads.data(); }

    void Upload(OnlineService service)
    {
        TQsoData *log = m_host.Context().Log();
        if (!m_uploads || !log)
            return;
        const std::string title(OnlineServiceTitle(service));
        if (!m_uploads->IsOpen(service)) {
            notifier().information(title + " is not in use (" + m_uploads->State(service).toStdString() +
                                   "): switch it on in the online logbooks setup");
            return;
        }
        // The selection in force narrows the upload ("All QSOs": the whole log).
        const bool selected = log->CurSelIndex() != 0;
        std::vector<const TQsoRec *> inSelection;
        if (selected)
            for (const TQsoRec *qso : *log)
                if (InSelection(*log, *qso))
                    inSelection.push_back(qso);
        const std::size_t queued = m_uploads->QueueNotUploaded(service, selected ? &inSelection : nullptr);
        notifier().information(CountedNoun(static_cast<std::int64_t>(queued), "QSO") +
                               (selected ? "of the selection " : "") + "queued for " + title);
    }

    void ShowOutbox()
    {
        if (!m_outbox) {
            m_outbox = new TOutboxWindow(m_host.MainWindow());
            m_outbox->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_outbox->SetUploads(m_uploads);
        m_outbox->show();
        m_outbox->raise();
        m_outbox->activateWindow();
    }

    void Setup()
    {
        if (!m_setup) {
            m_setup = new TOnlineSetupDialog(
                LogbookSettingsFileName(), ClubLogKeyFileName(), notifier(),
                [this](const LogbookSettings &settings) { apply(settings); }, m_host.MainWindow());
            m_setup->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_setup->show();
        m_setup->raise();
        m_setup->activateWindow();
    }

private:
    UserNotifier &notifier() const { return m_host.Context().Notifier(); }

    /// The log's QSO window is open: its uploads start, owned by the window, so
    /// that they go with it - before the log they watch.
    void logOpened()
    {
        TQsoWindowBase *window = m_host.QsoWindow();
        TQsoData *log = m_host.Context().Log();
        if (!window || !log || (m_uploads && m_uploads->parent() == window))
            return;
        auto prefixMap = std::make_shared<const std::optional<PrefixMap>>(AdifPrefixMap());
        const TCountryData &countries = m_host.Context().Countries();
        auto sources = [&countries, log, prefixMap] {
            return AdifSources{countries, log->Notes(), *prefixMap ? &**prefixMap : nullptr, &log->GroupNames()};
        };
        m_uploads = new OnlineUploads(*log, sources, window);
        m_uploads->Apply(LoadLogbookSettings(LogbookSettingsFileName(), ClubLogKeyFileName()));
        follow();
    }

    void apply(const LogbookSettings &settings)
    {
        if (m_uploads)
            m_uploads->Apply(settings);
        follow();
    }

    /// The panel and the outbox window show the uploads of the log open now.
    void follow()
    {
        m_panel->Watch(m_uploads);
        if (m_outbox)
            m_outbox->SetUploads(m_uploads);
    }

    WindowHost &m_host;
    QPointer<OnlineUploads> m_uploads;
    OnlineStatusPanel *m_panel;
    QPointer<TOutboxWindow> m_outbox;
    QPointer<TOnlineSetupDialog> m_setup;
};

} // namespace

OnlineUploads *OpenLogUploads(WindowHost &host)
{
    auto *controller = host.findChild<OnlineLogbooks *>(ControllerName, Qt::FindDirectChildrenOnly);
    return controller ? controller->Uploads() : nullptr;
}

void RegisterOnlineWindows(WindowHost &host)
{
    auto *online = new OnlineLogbooks(host);
    WindowHost *hostPointer = &host;
    auto logOpen = [hostPointer] { return hostPointer->Context().Log() != nullptr; };
    const QString menu = QStringLiteral("&Labels/Online logbooks");
    auto item = [&](const char *name, const QString &caption, std::function<void()> run, bool needsLog) {
        host.AddQsoMenuItem({menu, QString::fromLatin1(name), caption, QKeySequence(), std::move(run), QString(),
                             needsLog ? std::function<bool()>(logOpen) : nullptr});
    };
    const char *const names[] = {"UploadClubLog1", "UploadQrz1", "UploadWavelog1"};
    for (OnlineService service : AllOnlineServices)
        item(
            names[static_cast<std::size_t>(service)],
            QStringLiteral("Upload to %1 (not uploaded)").arg(QString::fromLatin1(OnlineServiceTitle(service))),
            [online, service] { online->Upload(service); }, true);
    item(
        "OnlineOutbox1", QStringLiteral("Outbox..."), [online] { online->ShowOutbox(); }, false);
    item(
        "OnlineSetup1", QStringLiteral("Online logbooks setup..."), [online] { online->Setup(); }, false);
}

} // namespace vellum
