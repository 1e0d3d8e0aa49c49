#pragma once
// The outbox of one online logbook for one log: the QSOs added, changed and
// deleted that are still to reach the service, and those that did. Every
// change is appended to the outbox file (outboxfile.h) and flushed to the disk
// before the call returns, so that after the program ends at any point the file
// read again gives every queued entry once; an entry that was being sent is
// queued again (the service's duplicate answer makes sending it twice safe).
//
// Not thread-safe: one owner (the service's sender) calls it, or the caller
// serialises the calls. One Outbox in one process has a file open at a time
// (an exclusive lock on "<file>.lock", released when it closes or the process ends).

#include "online/onlineservice.h"
#include "online/outboxentry.h"
#include "online/outboxfile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellum {

/// The wait before the next attempt after failedAttempts failures in a row:
/// 1 minute, 2, 4, ... at most 1 hour.
OutboxTime OutboxRetryDelay(int failedAttempts);

struct OutboxCounts {
    std::size_t queued = 0; ///< waiting, the ones being sent included
    std::size_t sent = 0;   ///< all sent since the outbox began (compacted ones included)
    std::size_t failed = 0; ///< refused for good; waiting for Retry
};

enum class OutboxFailure {
    Temporary, ///< network down, server error, timeout: tried again after OutboxRetryDelay
    Permanent, ///< the service refuses the QSO itself: kept until the user's Retry
};

class Outbox {
public:
    /// Sent entries a compaction keeps for display (the newest).
    static constexpr std::size_t KeptSentEntries = 1000;
    /// A compaction happens when the file has this many lines and twice as
    /// many as after the last compaction (or opening).
    static constexpr std::size_t CompactionLines = 2048;

    /// Opens the outbox file, making a new one when there is none (or an empty one). A file
    /// with damaged or cut-off lines is read without them and written again
    /// whole (Recovered() says what was dropped). Throws EFileError when the
    /// file cannot be read or written, is not an outbox or is another service's,
    /// or is open already (in this or another program).
    Outbox(std::string fileName, OnlineService service);
    ~Outbox();
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    const std::string &FileName() const { return m_fileName; }
    OnlineService Service() const { return m_service; }
    /// What opening dropped from a damaged file ("1 damaged line dropped"); empty when nothing.
    const std::string &Recovered() const { return m_recovered; }

    /// Queues the request; on the disk when it returns (throws EFileError when
    /// it cannot be written, and then nothing is queued). A delete of a QSO whose
    /// add was never handed to the service cancels that add (nothing to send);
    /// a change of such a QSO replaces its add by an add of the QSO as it is now.
    /// Returns the new entry's id; nothing when the request only cancelled.
    std::optional<std::uint64_t> Enqueue(const OutboxRequest &request, OutboxTime now);

    /// Queues new QSOs (adds) with one write and one sync: an upload of many QSOs at
    /// once. All or none are queued (throws EFileError). Returns how many.
    std::size_t EnqueueAdds(const std::vector<OutboxRequest> &adds, OutboxTime now);

    /// The entry to send now: the oldest queued one that is due and has no
    /// earlier entry of the same QSO still to send. Nothing when none is.
    const OutboxEntry *NextDue(OutboxTime now) const;
    /// When the next queued entry is due; nothing when none waits.
    std::optional<OutboxTime> NextAttemptTime() const;

    /// The entry is handed to the service now (recorded: from now on the service may have it).
    void MarkSending(std::uint64_t id);
    /// The service took it, or answered that it has it already.
    void MarkSent(std::uint64_t id, OutboxTime now);
    /// The attempt failed; a temporary failure is tried again later.
    void MarkFailed(std::uint64_t id, const std::string &error, OutboxFailure failure, OutboxTime now);
    /// Queues every failed entry again, due now, and makes the entries waiting
    /// after temporary failures due now too (the user's "try now"); returns how
    /// many failed entries were queued again.
    std::size_t Retry();

    OutboxCounts Counts() const;
    /// Every entry, oldest first.
    std::vector<OutboxEntry> Entries() const;
    const OutboxEntry *Find(std::uint64_t id) const;

    /// Writes the file again with only what it holds now (whole or not at all).
    void Compact();

private:
    /// The exclusive lock on "<outbox>.lock" while the outbox is open.
    class Lock {
    public:
        explicit Lock(const std::string &outboxFile);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        int m_fd = -1;
    };

    OutboxEntry &entry(std::uint64_t id);
    const OutboxEntry *unsentAddOf(const QsoKey &key) const;
    void cancel(std::uint64_t id);
    void append(const std::string &lines);
    void openForAppending();
    void compactWhenLarge();

    std::string m_fileName;
    OnlineService m_service;
    Lock m_lock;
    std::string m_recovered;
    std::map<std::uint64_t, OutboxEntry> m_entries;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_sentDropped = 0;
    std::size_t m_lines = 0;
    std::size_t m_compactedLines = 0;
    int m_fd = -1;
};

} // namespace vellum
