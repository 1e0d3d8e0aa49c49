#pragma once
// The extended data file: the extended fields of a log's QSOs (TQsoRec::Extra),
// kept beside the log file ("QQ0QQ.VLL" -> "QQ0QQ.VLX") so that the log file
// itself stays in its fixed format, readable by every older reader.
//
// The two files are written together (both to temporary files, synced, then
// renamed), and the extended data file names the log file it was written with:
// its size and a hash of all its bytes. A log file written without its
// companion (by another program, an older version, a copy of another day) is
// recognised by that; its QSOs then take their extended fields by QSO key.
//
// Format (little-endian):
//   "VLX1", u16 version (1), u16 0
//   u32 n, then n names: u16 number, u8 length, characters (the numbers the
//       fields below use; each a valid ADIF field name)
//   entries: u32 position of the QSO in the log file's QSO section (0-based),
//       the QSO's key: u16 date, i32 time, u8 band, u8 mode, u8 call length
//       (at most 12) + characters, then u32 length + the fields as ExtraFields
//       holds them (varint number, varint length, value; numbers ascending)
//   u32 0xFFFFFFFF (the end of the entries)
//   trailer: u32 entries, u32 QSOs in the log file, u64 log file size,
//       u64 log file hash (StreamHash64 of every byte), u64 StreamHash64 of
//       every byte of this file before it.

#include "fileio.h"
#include "qsorec.h"
#include "streamhash.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellum {

/// The extended data file of a log file: the extension's last letter replaced by
/// "X" in the same case ("QQ0QQ.VLL" -> "QQ0QQ.VLX"; the backup log "VELLUM.VLB"
/// -> "VELLUM.VBX"); ".VLX" added to a name without a three-letter extension.
std::string ExtraFileName(const std::string &logFileName);

/// Deletes a log file and its extended data file (either may be missing).
void RemoveLogFile(const std::string &logFile);
/// Renames a log file and its extended data file (the latter first, put back when
/// the log cannot follow). False, with nothing renamed, when the log cannot be.
bool RenameLogFile(const std::string &from, const std::string &to);

/// Which log file an extended data file belongs to.
struct LogFingerprint {
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
    std::uint32_t Qsos = 0;
    bool operator==(const LogFingerprint &) const = default;
};

/// The master key of a QSO: what ties an entry to its QSO when positions do not.
struct ExtraQsoKey {
    std::uint16_t Date = 0;
    std::int32_t Time = 0;
    std::uint8_t Band = 0;
    std::uint8_t Mode = 0;
    ShortString<12> Call;
    static ExtraQsoKey Of(const TQsoRec &qso);
    bool Matches(const TQsoRec &qso) const;
    /// A record with only the key's fields (for TQsoData::FindQso).
    TQsoRec AsRecord() const;
};

/// Writes an extended data file through a SafeFileWriter (nothing replaces the
/// old file before Commit).
class ExtraFileWriter {
public:
    explicit ExtraFileWriter(std::string fileName);
    /// Adds the QSO at this position of the log file, when it has extended fields.
    void Add(std::uint32_t position, const TQsoRec &qso);
    /// Ends the entries with the log file's fingerprint; then Commit.
    void Finish(const LogFingerprint &log);
    /// Flushes, syncs and renames over the old file. Throws EFileError.
    void Commit(bool cycleFiles);

private:
    void writeNames();
    SafeFileWriter m_writer;
    HashingStream m_out;
    std::uint32_t m_entries = 0;
    std::vector<std::uint8_t> m_buffer;
};

/// One entry read back.
struct ExtraFileEntry {
    std::uint32_t Position = 0;
    ExtraQsoKey Key;
    ExtraFields Fields;
};

/// Reads an extended data file entry by entry. Every failure (a file that cannot be
/// opened, is not such a file, or is damaged or cut) throws EReadError or
/// EFileError with what and where.
class ExtraFileReader {
public:
    explicit ExtraFileReader(const std::string &fileName);
    /// Reads bytes from a stream; name names them in the messages.
    ExtraFileReader(std::unique_ptr<TStream> stream, const std::string &name);
    /// The next entry; false after the last one (the trailer is then read and checked).
    bool Next(ExtraFileEntry &entry);
    /// After Next returned false: the log file this file was written with.
    const LogFingerprint &Log() const { return m_log; }
    /// After Next returned false: whether the bytes are as written (the hash matched).
    bool Intact() const { return m_intact; }
    const std::string &FileName() const { return m_fileName; }

private:
    void readHeader();
    void readNames();
    std::string m_fileName;
    std::unique_ptr<TStream> m_file;
    std::unique_ptr<HashingStream> m_in;
    std::vector<std::uint16_t> m_remap;
    std::vector<std::uint8_t> m_block;
    LogFingerprint m_log;
    std::uint32_t m_entries = 0;
    bool m_done = false;
    bool m_intact = false;
};

} // namespace vellum
