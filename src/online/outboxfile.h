#pragma once
// The outbox file: an append-only journal of text lines, one event each, every
// line closed by its own CRC so that a torn or damaged line is recognised and
// dropped alone.
//
//   line    := field ("\t" field)* "\t" crc "\n"
//   crc     := CRC-32 of the bytes before the last tab, 8 lower-case hex digits
//   field   := bytes with "\\" "\t" "\n" "\r" written as "\\\\" "\\t" "\\n" "\\r"
//
// The first line is the header: "VELLUM OUTBOX", version "1", the service's
// name, the number of sent entries dropped by compactions, the id the next
// entry gets (ids are never given twice in one file). Then the events:
//
//   Q id action key(5 fields) previous-key(5 fields) queued-at record   queued
//   S id                                                                being sent
//   D id sent-at                                                        sent
//   F id attempts next-attempt permanent(0|1) error                     failed
//   R id                                                                queued again (Retry)
//   X id                                                                cancelled (removed)
//
// Events of an entry the file does not hold, and repeated Q lines of one id,
// are dropped; an entry that was being sent is queued again on reading.

#include "online/onlineservice.h"
#include "online/outboxentry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vellum {

inline constexpr std::string_view OutboxMagic = "VELLUM OUTBOX";
inline constexpr std::string_view OutboxVersion = "1";

/// The outbox's name beside the log: "QQ0QQ.VLL" -> "QQ0QQ.clublog.outbox".
std::string OutboxFileName(const std::string &logFileName, OnlineService service);

/// What reading an outbox file gave.
struct OutboxContents {
    bool isOutbox = false;         ///< false: the bytes do not begin with an outbox header
    std::string serviceName;       ///< as the header names it
    std::uint64_t sentDropped = 0; ///< sent entries compactions left out
    std::uint64_t nextId = 1;      ///< the id the next entry gets
    std::map<std::uint64_t, OutboxEntry> entries;
    std::size_t lines = 0;        ///< lines read and used (the header included)
    std::size_t damagedLines = 0; ///< lines dropped: bad CRC, bad fields, unknown events
    bool tornTail = false;        ///< the last line has no end (cut off by a crash)
    /// What was dropped, for the user: "2 damaged lines dropped; a cut-off last line dropped".
    std::string DroppedText() const;
    bool Clean() const { return damagedLines == 0 && !tornTail; }
};

/// Reads the bytes of an outbox file; never throws on any bytes.
OutboxContents ReadOutboxText(std::string_view bytes);

/// The lines of the file, each ending with "\n".
std::string OutboxHeaderLine(OnlineService service, std::uint64_t sentDropped, std::uint64_t nextId);
std::string OutboxQueuedLine(const OutboxEntry &entry);
std::string OutboxSendingLine(std::uint64_t id);
std::string OutboxSentLine(std::uint64_t id, OutboxTime sentAt);
std::string OutboxFailedLine(const OutboxEntry &entry, bool permanent);
std::string OutboxRetryLine(std::uint64_t id);
std::string OutboxCancelLine(std::uint64_t id);
/// The lines that give back the entry as it is (queued, failed or sent).
std::string OutboxEntryLines(const OutboxEntry &entry);

} // namespace vellum
