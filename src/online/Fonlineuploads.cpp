#include "online/Fonlineuploads.h"

#include "logstore/fileio.h"
#include "online/outboxfile.h"

#include <chrono>

namespace vellum {

namespace {

constexpr int FlushDelayMs = 1000;

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

OnlineUploads::OnlineUploads(TQsoData &log, SourcesProvider sources, QObject *parent)
    : QObject(parent), m_log(log), m_sources(std::move(sources))
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &OnlineUploads::FlushUploadStates);
    m_log.AddObserver(*this);
}

OnlineUploads::~OnlineUploads()
{
    for (OnlineService service : AllOnlineServices)
        close(service);
    FlushUploadStates();
    m_log.RemoveObserver(*this);
}

void OnlineUploads::Apply(const LogbookSettings &settings)
{
    m_settings = settings;
    for (OnlineService service : AllOnlineServices) {
        close(service);
        if (settings.Active(service))
            open(service);
    }
    emit Changed();
}

void OnlineUploads::open(OnlineService service)
{
    Channel &c = channel(service);
    c.openProblem.clear();
    c.lastProblem.clear();
    if (m_log.LogFileName().empty()) {
        c.openProblem = QStringLiteral("the log has no file yet");
        return;
    }
    try {
        c.outbox = std::make_unique<Outbox>(OutboxFileName(m_log.LogFileName(), service), service);
    } catch (const EFileError &error) {
        c.openProblem = qtext(error.what());
        problem(service, c.openProblem);
        return;
    }
    if (!c.outbox->Recovered().empty())
        problem(service, QStringLiteral("The outbox was damaged: ") + qtext(c.outbox->Recovered()));
    c.sender = std::make_unique<OutboxSender>(*c.outbox, m_settings.AccountFor(service));
    c.sender->SetTimeout(m_timeout != OutboxSender::DefaultTimeout ? m_timeout
                                                                   : std::chrono::seconds(m_settings.timeoutSeconds));
    if (m_clock)
        c.sender->SetClock(m_clock);
    OutboxSender *sender = c.sender.get();
    connect(sender, &OutboxSender::EntrySent, this,
            [this, service](quint64 id, const QString &serviceId) { entrySent(service, id, serviceId.toStdString()); });
    connect(sender, &OutboxSender::CountsChanged, this, &OnlineUploads::Changed);
    connect(sender, &OutboxSender::EntryFailed, this, [this, service](quint64, const QString &message, bool) {
        channel(service).lastProblem = message;
        emit Changed();
    });
    connect(sender, &OutboxSender::Stopped, this, [this, service](const QString &reason) { problem(service, reason); });
    sender->Start();
}

void OnlineUploads::close(OnlineService service)
{
    Channel &c = channel(service);
    c.sender.reset(); // a request under way is aborted; its entry is sent again later
    c.outbox.reset();
    c.openProblem.clear();
}

bool OnlineUploads::IsOpen(OnlineService service) const { return channel(service).outbox != nullptr; }

OutboxCounts OnlineUploads::Counts(OnlineService service) const
{
    const Channel &c = channel(service);
    return c.outbox ? c.outbox->Counts() : OutboxCounts{};
}

std::vector<OutboxEntry> OnlineUploads::Entries(OnlineService service) const
{
    const Channel &c = channel(service);
    return c.outbox ? c.outbox->Entries() : std::vector<OutboxEntry>{};
}

QString OnlineUploads::State(OnlineService service) const
{
    const Channel &c = channel(service);
    if (!m_settings.Enabled(service))
        return QStringLiteral("off");
    const std::string missing = m_settings.Missing(service);
    if (!missing.empty())
        return QStringLiteral("not set up: ") + qtext(missing);
    if (!c.outbox)
        return c.openProblem.isEmpty() ? QStringLiteral("off") : c.openProblem;
    return c.sender->State();
}

QString OnlineUploads::LastProblem(OnlineService service) const { return channel(service).lastProblem; }

std::size_t OnlineUploads::QueueNotUploaded(OnlineService service, const std::vector<const TQsoRec *> *only)
{
    Channel &c = channel(service);
    if (!c.outbox)
        return 0;
    FlushUploadStates(); // a QSO sent a moment ago is marked uploaded before the log is looked through
    const std::vector<const TQsoRec *> all = only ? std::vector<const TQsoRec *>() : QsosToUpload(m_log, service);
    const std::vector<OutboxRequest> adds = UploadAdds(only ? *only : all, service, c.outbox->Entries(), m_sources());
    std::size_t queued = 0;
    try {
        queued = c.outbox->EnqueueAdds(adds, now());
    } catch (const EFileError &error) {
        problem(service, QStringLiteral("The QSOs could not be queued: ") + qtext(error.what()));
        return 0;
    }
    c.sender->Poke();
    emit Changed();
    return queued;
}

std::size_t OnlineUploads::Retry(OnlineService service)
{
    Channel &c = channel(service);
    if (!c.outbox)
        return 0;
    std::size_t again = 0;
    try {
        again = c.outbox->Retry();
    } catch (const EFileError &error) {
        problem(service, qtext(error.what()));
        return 0;
    }
    c.lastProblem.clear();
    c.sender->Start();
    emit Changed();
    return again;
}

void OnlineUploads::SetTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
    for (Channel &c : m_channels)
        if (c.sender)
            c.sender->SetTimeout(timeout);
}

void OnlineUploads::SetClock(OutboxSender::Clock clock)
{
    m_clock = std::move(clock);
    for (Channel &c : m_channels)
        if (c.sender)
            c.sender->SetClock(m_clock);
}

void OnlineUploads::oneQsoChanged(const TQsoRec *leaving, const TQsoRec *added)
{
    bool queued = false;
    const AdifSources sources = m_sources();
    for (OnlineService service : AllOnlineServices) {
        Channel &c = channel(service);
        if (!c.outbox)
            continue;
        for (const OutboxRequest &request : RequestsForChange(service, leaving, added, sources))
            queued = enqueue(service, request) || queued;
        if (leaving && added && ReadUploadStatus(added->Extra, service) == UploadStatus::Uploaded) {
            m_pendingStates.push_back({service, UploadKeyOf(*added), false, {}});
            m_flushTimer.start();
        }
        c.sender->Poke();
    }
    if (queued)
        emit Changed();
}

bool OnlineUploads::enqueue(OnlineService service, const OutboxRequest &request)
{
    try {
        channel(service).outbox->Enqueue(request, now());
        return true;
    } catch (const EFileError &error) {
        problem(service, QStringLiteral("%1 could not be queued for %2: %3")
                             .arg(qtext(request.key.Text()), qtext(OnlineServiceTitle(service)), qtext(error.what())));
        return false;
    }
}

void OnlineUploads::entrySent(OnlineService service, std::uint64_t id, const std::string &serviceId)
{
    const Outbox *outbox = channel(service).outbox.get();
    const OutboxEntry *entry = outbox ? outbox->Find(id) : nullptr;
    if (!entry || entry->action == OutboxAction::Delete)
        return;
    m_pendingStates.push_back({service, entry->key, true, UploadDateOf(now()), serviceId});
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void OnlineUploads::readingEnded()
{
    m_reading = false;
    if (!m_pendingStates.empty())
        m_flushTimer.start();
}

void OnlineUploads::FlushUploadStates()
{
    m_flushTimer.stop();
    if (m_pendingStates.empty() || m_reading)
        return;
    std::vector<UploadStateChange> changes;
    changes.swap(m_pendingStates);
    ApplyUploadStates(m_log, changes);
}

void OnlineUploads::problem(OnlineService service, const QString &message)
{
    channel(service).lastProblem = message;
    emit Problem(service, message);
    emit Changed();
}

OutboxTime OnlineUploads::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace vellum
