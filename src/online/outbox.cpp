#include "online/outbox.h"

#include "logstore/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace vellum {

namespace {

constexpr OutboxTime FirstRetryDelay = 60;
constexpr OutboxTime LongestRetryDelay = 3600;

std::string systemError(const std::string &what, const std::string &fileName)
{
    return what + " \"" + fileName + "\": " + std::strerror(errno);
}

/// Appends the bytes and waits for the disk. On a failure the file is cut back
/// to where it ended, so that a part of a line never joins the next one.
void writeAll(int fd, const std::string &bytes, const std::string &fileName)
{
    off_t end = ::lseek(fd, 0, SEEK_END);
    auto fail = [&](const std::string &what) {
        std::string message = systemError(what, fileName);
        if (end >= 0 && ::ftruncate(fd, end) == 0)
            ::fdatasync(fd);
        throw EFileError(message);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail("Cannot write the outbox");
        done += static_cast<std::size_t>(written);
    }
    if (::fdatasync(fd) != 0)
        fail("Cannot flush the outbox to the disk");
}

bool pendingState(OutboxState state) { return state == OutboxState::Queued || state == OutboxState::Sending; }

} // namespace

OutboxTime OutboxRetryDelay(int failedAttempts)
{
    OutboxTime delay = FirstRetryDelay;
    for (int i = 1; i < failedAttempts && delay < LongestRetryDelay; ++i)
        delay *= 2;
    return std::min(delay, LongestRetryDelay);
}

Outbox::Lock::Lock(const std::string &outboxFile)
{
    std::string name = outboxFile + ".lock";
    m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw EFileError(systemError("Cannot open the lock file", name));
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        throw EFileError("The outbox \"" + outboxFile + "\" is in use by another program or window");
    }
}

Outbox::Lock::~Lock()
{
    ::close(m_fd); // releases the lock
}

Outbox::Outbox(std::string fileName, OnlineService service)
    : m_fileName(std::move(fileName)), m_service(service), m_lock(m_fileName)
{
    std::error_code error;
    std::vector<std::uint8_t> bytes;
    if (std::filesystem::exists(m_fileName, error))
        bytes = ReadWholeFile(m_fileName);
    if (bytes.empty()) { // none yet, or an empty file: nothing to lose
        Compact();
        return;
    }
    OutboxContents contents =
        ReadOutboxText(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    if (!contents.isOutbox)
        throw EFileError("\"" + m_fileName + "\" is not an outbox file; it is left as it is");
    if (contents.serviceName != OnlineServiceName(m_service))
        throw EFileError("\"" + m_fileName + "\" is the outbox of " + contents.serviceName + ", not of " +
                         std::string(OnlineServiceName(m_service)));
    m_entries = std::move(contents.entries);
    m_sentDropped = contents.sentDropped;
    m_nextId = contents.nextId;
    m_lines = contents.lines;
    m_compactedLines = m_lines;
    if (!contents.Clean()) {
        m_recovered = "\"" + m_fileName + "\": " + contents.DroppedText();
        Compact();
        return;
    }
    openForAppending();
}

Outbox::~Outbox()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Outbox::openForAppending()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = ::open(m_fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (m_fd < 0)
        throw EFileError(systemError("Cannot open the outbox", m_fileName));
}

void Outbox::append(const std::string &lines)
{
    if (m_fd < 0) // a compaction renamed the file in but could not open it again
        openForAppending();
    writeAll(m_fd, lines, m_fileName);
    m_lines += static_cast<std::size_t>(std::ranges::count(lines, '\n'));
}

std::optional<std::uint64_t> Outbox::Enqueue(const OutboxRequest &request, OutboxTime now)
{
    const QsoKey &qso = request.action == OutboxAction::Change ? request.previousKey : request.key;
    const OutboxEntry *unsentAdd = request.action == OutboxAction::Add ? nullptr : unsentAddOf(qso);
    if (unsentAdd && request.action == OutboxAction::Delete) {
        cancel(unsentAdd->id);
        return std::nullopt;
    }
    OutboxEntry added;
    added.id = m_nextId;
    added.action = unsentAdd ? OutboxAction::Add : request.action;
    added.key = request.key;
    if (added.action == OutboxAction::Change)
        added.previousKey = request.previousKey;
    added.record = request.record;
    added.queuedAt = now;
    added.nextAttempt = now;
    std::string lines = OutboxQueuedLine(added);
    if (unsentAdd)
        lines = OutboxCancelLine(unsentAdd->id) + lines; // one write: both or neither
    append(lines);
    if (unsentAdd)
        m_entries.erase(unsentAdd->id);
    ++m_nextId;
    m_entries.emplace(added.id, std::move(added));
    compactWhenLarge();
    return m_nextId - 1;
}

std::size_t Outbox::EnqueueAdds(const std::vector<OutboxRequest> &adds, OutboxTime now)
{
    std::vector<OutboxEntry> added;
    added.reserve(adds.size());
    std::string lines;
    for (const OutboxRequest &request : adds) {
        OutboxEntry entry;
        entry.id = m_nextId + added.size();
        entry.key = request.key;
        entry.record = request.record;
        entry.queuedAt = now;
        entry.nextAttempt = now;
        lines += OutboxQueuedLine(entry);
        added.push_back(std::move(entry));
    }
    if (added.empty())
        return 0;
    append(lines);
    m_nextId += added.size();
    for (OutboxEntry &entry : added)
        m_entries.emplace(entry.id, std::move(entry));
    compactWhenLarge();
    return added.size();
}

const OutboxEntry *Outbox::unsentAddOf(const QsoKey &key) const
{
    // The latest entry of the QSO decides: only an add the service never saw may be cancelled.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        const OutboxEntry &e = it->second;
        if (e.key != key)
            continue;
        bool neverSeen = e.state == OutboxState::Queued && !e.handedOver;
        return e.action == OutboxAction::Add && neverSeen ? &e : nullptr;
    }
    return nullptr;
}

void Outbox::cancel(std::uint64_t id)
{
    append(OutboxCancelLine(id));
    m_entries.erase(id);
}

const OutboxEntry *Outbox::NextDue(OutboxTime now) const
{
    std::set<QsoKey> waitingQsos; // QSOs with an earlier entry still to send
    for (const auto &[id, e] : m_entries) {
        if (!pendingState(e.state))
            continue;
        bool blocked =
            waitingQsos.contains(e.key) || (e.action == OutboxAction::Change && waitingQsos.contains(e.previousKey));
        if (e.state == OutboxState::Queued && !blocked && e.nextAttempt <= now)
            return &e;
        waitingQsos.insert(e.key);
        if (e.action == OutboxAction::Change)
            waitingQsos.insert(e.previousKey);
    }
    return nullptr;
}

std::optional<OutboxTime> Outbox::NextAttemptTime() const
{
    std::optional<OutboxTime> next;
    for (const auto &[id, e] : m_entries)
        if (e.state == OutboxState::Queued)
            next = std::min(next.value_or(e.nextAttempt), e.nextAttempt);
    return next;
}

OutboxEntry &Outbox::entry(std::uint64_t id)
{
    auto found = m_entries.find(id);
    if (found == m_entries.end())
        throw std::out_of_range("the outbox has no entry " + std::to_string(id));
    return found->second;
}

void Outbox::MarkSending(std::uint64_t id)
{
    OutboxEntry &e = entry(id);
    append(OutboxSendingLine(id));
    e.state = OutboxState::Sending;
    e.handedOver = true;
}

void Outbox::MarkSent(std::uint64_t id, OutboxTime now)
{
    OutboxEntry &e = entry(id);
    append(OutboxSentLine(id, now));
    e.state = OutboxState::Sent;
    e.sentAt = now;
    compactWhenLarge();
}

void Outbox::MarkFailed(std::uint64_t id, const std::string &error, OutboxFailure failure, OutboxTime now)
{
    OutboxEntry changed = entry(id);
    bool permanent = failure == OutboxFailure::Permanent;
    changed.attempts += 1;
    changed.lastError = error;
    changed.nextAttempt = permanent ? now : now + OutboxRetryDelay(changed.attempts);
    changed.state = permanent ? OutboxState::Failed : OutboxState::Queued;
    append(OutboxFailedLine(changed, permanent));
    entry(id) = std::move(changed);
    compactWhenLarge();
}

std::size_t Outbox::Retry()
{
    std::string lines;
    std::vector<std::uint64_t> ids;
    std::size_t failed = 0;
    for (const auto &[id, e] : m_entries) {
        const bool waitingAfterFailure = e.state == OutboxState::Queued && e.attempts > 0;
        if (e.state == OutboxState::Failed || waitingAfterFailure) {
            lines += OutboxRetryLine(id);
            ids.push_back(id);
            failed += e.state == OutboxState::Failed ? 1 : 0;
        }
    }
    if (ids.empty())
        return 0;
    append(lines);
    for (std::uint64_t id : ids) {
        OutboxEntry &e = entry(id);
        e.state = OutboxState::Queued;
        e.attempts = 0;
        e.nextAttempt = 0;
    }
    return failed;
}

OutboxCounts Outbox::Counts() const
{
    OutboxCounts counts;
    counts.sent = m_sentDropped;
    for (const auto &[id, e] : m_entries) {
        if (pendingState(e.state))
            ++counts.queued;
        else if (e.state == OutboxState::Sent)
            ++counts.sent;
        else
            ++counts.failed;
    }
    return counts;
}

std::vector<OutboxEntry> Outbox::Entries() const
{
    std::vector<OutboxEntry> entries;
    entries.reserve(m_entries.size());
    for (const auto &[id, e] : m_entries)
        entries.push_back(e);
    return entries;
}

const OutboxEntry *Outbox::Find(std::uint64_t id) const
{
    auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : &found->second;
}

void Outbox::compactWhenLarge()
{
    if (m_lines < std::max(CompactionLines, 2 * m_compactedLines))
        return;
    // The change is on the disk already: a compaction that fails (a full disk)
    // leaves the file as it was and is tried again at the next change.
    try {
        Compact();
    } catch (const EFileError &) {
    }
}

void Outbox::Compact()
{
    std::size_t sent = static_cast<std::size_t>(
        std::ranges::count_if(m_entries, [](const auto &item) { return item.second.state == OutboxState::Sent; }));
    for (auto it = m_entries.begin(); it != m_entries.end() && sent > KeptSentEntries;) {
        if (it->second.state == OutboxState::Sent) {
            it = m_entries.erase(it);
            --sent;
            ++m_sentDropped;
        } else {
            ++it;
        }
    }
    std::string text = OutboxHeaderLine(m_service, m_sentDropped, m_nextId);
    for (const auto &[id, e] : m_entries)
        text += OutboxEntryLines(e);
    WriteWholeFile(m_fileName, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), false);
    m_lines = static_cast<std::size_t>(std::ranges::count(text, '\n'));
    m_compactedLines = m_lines;
    openForAppending();
}

} // namespace vellum
