#pragma once
// The online logbooks of the open log: for each service the user set up and
// switched on, its outbox (opened beside the log) and its sender. As a
// LogObserver it queues every QSO the user adds, changes or deletes at once
// (one synced append per service: no wait on the network), and once a service
// took a QSO it writes the QSO's upload state into the log (batched: one
// journaled change a second at most). Lives on the user-interface thread; the
// network work is asynchronous (OutboxSender).

#include "exchange/adifwriter.h"
#include "logstore/qsodata.h"
#include "logstore/services.h"
#include "online/Foutboxsender.h"
#include "online/logbooksettings.h"
#include "online/outbox.h"
#include "online/qsoupload.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellum {

class OnlineUploads : public QObject, public LogObserver {
    Q_OBJECT

public:
    /// The sources of the ADIF records (country data, notes, ...) of the log now.
    using SourcesProvider = std::function<AdifSources()>;

    /// Watches log (which must outlive this object); nothing is sent before Apply.
    OnlineUploads(TQsoData &log, SourcesProvider sources, QObject *parent = nullptr);
    ~OnlineUploads() override;

    /// Opens the outbox of each active service (LogbookSettings::Active), closes
    /// the others, and starts the senders with the accounts of settings. An outbox
    /// that cannot be opened (in use by vellum-cli, unwritable) leaves the service
    /// off with the reason in State() and Problem().
    void Apply(const LogbookSettings &settings);
    const LogbookSettings &Settings() const { return m_settings; }

    /// The outbox of the service is open (the service is active and its outbox usable).
    bool IsOpen(OnlineService service) const;
    OutboxCounts Counts(OnlineService service) const;
    /// Every entry of the service's outbox, oldest first; none when it is not open.
    std::vector<OutboxEntry> Entries(OnlineService service) const;
    /// For the user: "off", "not set up: the API key", "idle", "sending", "waiting",
    /// "stopped: authentication failed", or why the outbox could not be opened.
    QString State(OnlineService service) const;
    /// The latest problem of the service ("" when none since the last Apply or Retry).
    QString LastProblem(OnlineService service) const;

    /// Queues the QSOs the service still wants (QsosToUpload, or those of `only`
    /// among them) that its outbox does not hold yet; returns how many were queued.
    std::size_t QueueNotUploaded(OnlineService service, const std::vector<const TQsoRec *> *only = nullptr);
    /// Queues the failed entries again and starts the sender (also after it stopped
    /// on an authentication failure); returns how many failed entries were queued again.
    std::size_t Retry(OnlineService service);

    /// For tests: the time a request may take, the outbox clock.
    void SetTimeout(std::chrono::milliseconds timeout);
    void SetClock(OutboxSender::Clock clock);
    /// Writes the upload states collected so far into the log now.
    void FlushUploadStates();

    // LogObserver
    void oneQsoChanged(const TQsoRec *leaving, const TQsoRec *added) override;
    void readingStarted() override { m_reading = true; }
    void readingEnded() override;

signals:
    /// Counts or states changed (a QSO queued, sent or failed, a sender stopped).
    void Changed();
    /// Something the user should read: a sender stopped, a QSO could not be queued.
    void Problem(vellum::OnlineService service, const QString &message);

private:
    struct Channel {
        std::unique_ptr<Outbox> outbox;
        std::unique_ptr<OutboxSender> sender;
        QString openProblem;
        QString lastProblem;
    };
    Channel &channel(OnlineService service) { return m_channels[static_cast<std::size_t>(service)]; }
    const Channel &channel(OnlineService service) const { return m_channels[static_cast<std::size_t>(service)]; }
    void open(OnlineService service);
    void close(OnlineService service);
    bool enqueue(OnlineService service, const OutboxRequest &request);
    void entrySent(OnlineService service, std::uint64_t id, const std::string &serviceId);
    void problem(OnlineService service, const QString &message);
    OutboxTime now() const;

    TQsoData &m_log;
    SourcesProvider m_sources;
    LogbookSettings m_settings;
    std::array<Channel, 3> m_channels;
    std::chrono::milliseconds m_timeout = OutboxSender::DefaultTimeout;
    OutboxSender::Clock m_clock;
    std::vector<UploadStateChange> m_pendingStates;
    QTimer m_flushTimer;
    bool m_reading = false; ///< the log is being read or merged: its records are not to be changed now
};

} // namespace vellum
