/*
 * Encodes journal entries and reads a journal back, stopping at the first entry that is not whole
 * and sound. The header holds a magic, a format version, the size and nanosecond modification time
 * of the log file the journal goes with, and a CRC. Each entry is a u32 length, a u32 sequence
 * number counting from 1, a kind byte with its payload, and a CRC over the sequence, kind and
 * payload. The JournalEntry factories build entries, EncodeJournalEntry frames them, and
 * JournalParser checks the header and then each entry in turn, telling a torn last write from
 * damage further in; ValidLength records where the sound bytes end.
 */
#include "journal.h"

#include "bytes.h"
#include "fileio.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace vellum {

namespace {

constexpr std::array<std::uint8_t, 4> Magic = {'V', 'L', 'J', '1'};
/// Version 2 adds the extended fields to every QSO; version 1 journals are still read.
constexpr std::uint16_t FormatVersion = 2;
constexpr std::uint16_t OldestVersion = 1;
/// The field count of a bulk change's new QSO whose extended fields are those of its old QSO.
constexpr std::uint16_t SameExtrasAsOld = 0xFFFF;
constexpr std::size_t NoteCapacity = 255;
constexpr std::size_t CallCapacity = 12;

// The standard reflected CRC-32 table (polynomial 0xEDB88320), built at compile time.
constexpr std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto CrcTable = makeCrcTable();

// --- payload pieces ---

void writeText(ByteWriter &out, std::string_view text, std::size_t capacity)
{
    // Longer text is cut to capacity before its length goes into one byte; the reader rejects
    // lengths above the same capacity.
    text = text.substr(0, capacity);
    out.u8(static_cast<std::uint8_t>(text.size()));
    out.bytes(text.data(), text.size());
}

std::string readText(ByteReader &in, std::size_t capacity)
{
    std::size_t length = in.u8();
    if (length > capacity)
        throw ShortRead("a text longer than its capacity");
    std::string text(length, '\0');
    in.bytes(text.data(), length);
    return text;
}

/// The extended fields: u16 n, then n times u8 name length + name, u32 value length + value.
void writeExtras(ByteWriter &out, const ExtraFields &extras)
{
    std::size_t count = extras.size();
    out.u16(static_cast<std::uint16_t>(count));
    extras.ForEach([&](std::string_view name, std::string_view value) {
        out.u8(static_cast<std::uint8_t>(name.size()));
        out.bytes(name.data(), name.size());
        out.u32(static_cast<std::uint32_t>(value.size()));
        out.bytes(value.data(), value.size());
    });
}

void readExtras(ByteReader &in, ExtraFields &extras, std::uint16_t count)
{
    // Each field takes at least 5 bytes (its name length byte and its value length), so a damaged
    // count is refused before the loop runs.
    in.expectRecords(count, 5, "extended fields");
    for (std::uint16_t i = 0; i < count; ++i) {
        std::string name(in.u8(), '\0');
        in.bytes(name.data(), name.size());
        std::uint32_t length = in.u32();
        // The value length is checked against the capacity and against the bytes left before a
        // string of that size is allocated.
        if (length > ExtraValueCapacity || length > in.remaining())
            throw ShortRead("an extended field value of " + std::to_string(length) + " bytes");
        std::string value(length, '\0');
        in.bytes(value.data(), length);
        // A name that ExtraFields refuses (Set returns false) makes the whole payload wrong; the
        // field is not silently dropped.
        if (!extras.Set(name, value))
            throw ShortRead("an extended field name that is not valid");
    }
}

/// previous: the QSO written just before (the old QSO of a bulk change's pair), whose
/// extended fields a new QSO may refer to instead of repeating them.
void writeQso(ByteWriter &out, const TQsoRec &qso, const TQsoRec *previous = nullptr)
{
    std::array<std::uint8_t, QsoStoredSize> stored{};
    StoreQso(qso, stored);
    out.bytes(stored.data(), stored.size());
    writeText(out, qso.QsoNote.text(), NoteCapacity);
    // The marker stands in for the fields only when they are nonempty and equal to the old QSO's.
    // Empty fields are written as a count of 0, which takes the same two bytes.
    if (previous && !qso.Extra.empty() && previous->Extra == qso.Extra)
        out.u16(SameExtrasAsOld);
    else
        writeExtras(out, qso.Extra);
}

TQsoRec readQso(ByteReader &in, std::uint16_t version, const TQsoRec *previous = nullptr)
{
    std::array<std::uint8_t, QsoStoredSize> stored{};
    in.bytes(stored.data(), stored.size());
    TQsoRec qso;
    LoadQso(stored, qso);
    qso.QsoNote.set(readText(in, NoteCapacity));
    // Version 1 QSOs end after the note, so they load with no extended fields.
    if (version >= 2) {
        std::uint16_t count = in.u16();
        if (count == SameExtrasAsOld) {
            if (!previous)
                throw ShortRead("extended fields that refer to no QSO before");
            qso.Extra = previous->Extra;
        } else {
            readExtras(in, qso.Extra, count);
        }
    }
    return qso;
}

void writePayload(ByteWriter &out, const JournalEntry &entry)
{
    switch (entry.Kind) {
    // Single and replaced QSOs carry no count; the kind tells the reader to expect one or two.
    case JournalKind::QsoAdded:
    case JournalKind::QsoDeleted:
    case JournalKind::QsoReplaced:
        for (const TQsoRec &qso : entry.Qsos)
            writeQso(out, qso);
        break;
    case JournalKind::BulkChange:
    case JournalKind::QsosDeleted: {
        // Pairs are stored old then new, so every odd index is a new QSO that may refer to the old
        // one just before it. For example, 3 changes write a count of 3 followed by 6 QSOs.
        bool pairs = entry.Kind == JournalKind::BulkChange; // a bulk change counts pairs
        out.u32(static_cast<std::uint32_t>(entry.Qsos.size() / (pairs ? 2 : 1)));
        for (std::size_t i = 0; i < entry.Qsos.size(); ++i)
            writeQso(out, entry.Qsos[i], pairs && i % 2 == 1 ? &entry.Qsos[i - 1] : nullptr);
        break;
    }
    case JournalKind::NoteSet:
        writeText(out, entry.Call, CallCapacity);
        writeText(out, entry.Text, NoteCapacity);
        break;
    case JournalKind::NoteDeleted:
        writeText(out, entry.Call, CallCapacity);
        break;
    case JournalKind::SwlAdded:
    case JournalKind::SwlDeleted:
        StoreSwl(entry.Swl, out);
        break;
    case JournalKind::SwlsMarked:
        out.u32(static_cast<std::uint32_t>(entry.Swls.size()));
        for (const TSwlRec &swl : entry.Swls)
            StoreSwl(swl, out);
        break;
    case JournalKind::GroupNames:
        out.u16(static_cast<std::uint16_t>(entry.GroupNames.size()));
        for (const std::string &name : entry.GroupNames)
            writeText(out, name, GroupNameCapacity);
        break;
    case JournalKind::Selections: {
        out.u16(static_cast<std::uint16_t>(entry.Selections.size()));
        std::array<std::uint8_t, SelectionStoredSize> stored{};
        for (const TSelection &selection : entry.Selections) {
            StoreSelection(selection, stored);
            out.bytes(stored.data(), stored.size());
        }
        out.i32(entry.SelIndex);
        break;
    }
    case JournalKind::Checkpoint: {
        // The file name is cut to JournalMaxFileName and gets a u16 length, unlike the one-byte
        // lengths of the texts above.
        std::string_view name = std::string_view(entry.Text).substr(0, JournalMaxFileName);
        out.u16(static_cast<std::uint16_t>(name.size()));
        out.bytes(name.data(), name.size());
        break;
    }
    }
}

void readQsos(ByteReader &in, JournalEntry &entry, std::uint64_t count, std::uint16_t version)
{
    // A QSO takes at least its stored block and a note length byte. The count is checked before
    // reserve, so a damaged count cannot reserve a huge vector.
    in.expectRecords(count, QsoStoredSize + 1, "QSOs");
    entry.Qsos.reserve(count);
    bool pairs = entry.Kind == JournalKind::BulkChange;
    for (std::uint64_t i = 0; i < count; ++i)
        entry.Qsos.push_back(readQso(in, version, pairs && i % 2 == 1 ? &entry.Qsos[i - 1] : nullptr));
}

void readPayload(ByteReader &in, JournalEntry &entry, std::uint16_t version)
{
    switch (entry.Kind) {
    case JournalKind::QsoAdded:
    case JournalKind::QsoDeleted:
        readQsos(in, entry, 1, version);
        break;
    case JournalKind::QsoReplaced:
        readQsos(in, entry, 2, version);
        break;
    case JournalKind::BulkChange:
        // The pair count is widened before it is doubled, so a count near 2^32 cannot wrap.
        readQsos(in, entry, std::uint64_t{in.u32()} * 2, version);
        break;
    case JournalKind::QsosDeleted:
        readQsos(in, entry, in.u32(), version);
        break;
    case JournalKind::NoteSet:
        entry.Call = readText(in, CallCapacity);
        entry.Text = readText(in, NoteCapacity);
        break;
    case JournalKind::NoteDeleted:
        entry.Call = readText(in, CallCapacity);
        break;
    case JournalKind::SwlAdded:
    case JournalKind::SwlDeleted:
        entry.Swl = LoadSwl(in);
        break;
    case JournalKind::SwlsMarked: {
        const std::uint32_t count = in.u32();
        in.expectRecords(count, SwlStoredSize, "SWL records");
        entry.Swls.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            entry.Swls.push_back(LoadSwl(in));
        break;
    }
    case JournalKind::GroupNames: {
        std::uint16_t count = in.u16();
        in.expectRecords(count, 1, "group names");
        for (std::uint16_t i = 0; i < count; ++i)
            entry.GroupNames.push_back(readText(in, GroupNameCapacity));
        break;
    }
    case JournalKind::Selections: {
        std::uint16_t count = in.u16();
        in.expectRecords(count, SelectionStoredSize, "selections");
        std::array<std::uint8_t, SelectionStoredSize> stored{};
        for (std::uint16_t i = 0; i < count; ++i) {
            in.bytes(stored.data(), stored.size());
            LoadSelection(stored, entry.Selections.emplace_back());
        }
        entry.SelIndex = in.i32();
        break;
    }
    case JournalKind::Checkpoint: {
        std::uint16_t length = in.u16();
        if (length > JournalMaxFileName)
            throw ShortRead("a file name longer than its capacity");
        entry.Text.resize(length);
        in.bytes(entry.Text.data(), length);
        break;
    }
    // readEntry casts the kind byte without checking it; an unknown value lands here and counts as
    // a wrong payload.
    default:
        throw ShortRead("an unknown entry kind " + std::to_string(static_cast<int>(entry.Kind)));
    }
    // The payload must fill the entry exactly; leftover bytes make the entry wrong even when every
    // field read well.
    if (!in.atEnd())
        throw ShortRead("bytes after the entry's payload");
}

JournalEntry entryOf(JournalKind kind)
{
    JournalEntry entry;
    entry.Kind = kind;
    return entry;
}

// --- reading ---

class JournalParser {
public:
    explicit JournalParser(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    JournalContents parse()
    {
        // A bad header leaves State as JournalContents starts it, with Problem set and no entries
        // read.
        if (!readHeader())
            return std::move(m_contents);
        m_contents.State = JournalState::Complete;
        std::size_t offset = JournalHeaderSize;
        // Entries are read until the bytes run out or one fails; readEntry moves offset only past
        // entries it accepted.
        while (offset < m_bytes.size() && readEntry(offset)) {
        }
        // ValidLength is the end of the last accepted entry, or the end of the header when no
        // entry was accepted.
        m_contents.ValidLength = offset;
        return std::move(m_contents);
    }

private:
    bool readHeader()
    {
        if (m_bytes.size() < JournalHeaderSize) {
            m_contents.Problem = "the journal is shorter than its header";
            return false;
        }
        ByteReader in(m_bytes.first(JournalHeaderSize));
        std::array<std::uint8_t, 4> magic{};
        in.bytes(magic.data(), magic.size());
        std::uint16_t version = in.u16();
        in.u16();
        // Size and modification time are each two u32 halves, low half first, as
        // EncodeJournalHeader writes them.
        std::uint64_t size = in.u32();
        size |= std::uint64_t{in.u32()} << 32;
        std::uint64_t mtime = in.u32();
        mtime |= std::uint64_t{in.u32()} << 32;
        std::uint32_t crc = in.u32();
        // The CRC covers every header byte before it. A version outside OldestVersion to
        // FormatVersion is treated like a foreign file.
        if (magic != Magic || crc != Crc32(m_bytes.first(JournalHeaderSize - 4)) || version < OldestVersion || version > FormatVersion) {
            m_contents.Problem = "not a journal of this program's format";
            return false;
        }
        m_version = version;
        m_contents.Identity = {size, static_cast<std::int64_t>(mtime)};
        m_contents.ValidLength = JournalHeaderSize;
        return true;
    }

    /// Reads the entry at offset; on success moves offset past it.
    bool readEntry(std::size_t &offset)
    {
        std::size_t left = m_bytes.size() - offset;
        if (left < 4)
            return stop(offset, true, "an entry cut off in its length");
        std::uint32_t length = loadU32(m_bytes.data() + offset);
        // A zero or oversized length counts as a torn tail only when every byte from here on is
        // zero, as in space written but never filled; otherwise it is damage.
        if (length == 0 || length > JournalMaxEntryLength)
            return stop(offset, restIsZero(offset), "an entry length of " + std::to_string(length));
        std::uint32_t expected = static_cast<std::uint32_t>(m_contents.Entries.size() + 1);
        // An entry spans its length plus 12 bytes: the length field, the sequence number and the
        // CRC. The length itself counts the kind byte and the payload.
        std::uint64_t whole = std::uint64_t{length} + 12;
        // Example: entries 1 to 4 were read and entry 5's length now exceeds the file. If a sound
        // entry 6 appears anywhere further on, the journal is Damaged; otherwise it is a TornTail.
        if (whole > left) {
            // A length damaged upwards looks like an entry cut off: a whole entry
            // further on tells the two apart.
            bool more = wholeEntryFollows(offset + 1, expected + 1);
            return stop(offset, !more, more ? "an entry length of " + std::to_string(length) : "an entry cut off");
        }
        // A CRC failure is a torn tail only in the last entry of the file, where an interrupted
        // append would end; anywhere else it is damage.
        bool last = whole == left;
        if (!wholeEntryAt(offset))
            return stop(offset, last, "an entry failing its CRC");
        std::span<const std::uint8_t> body = m_bytes.subspan(offset + 4, length + 4);
        std::uint32_t sequence = loadU32(body.data());
        // A sound entry out of sequence (repeated or skipped) is always damage, never a torn tail.
        if (sequence != expected)
            return stop(offset, false,
                        "sequence number " + std::to_string(sequence) + " where " + std::to_string(expected) +
                            " was due");
        // body[4] is the kind byte, and the payload starts after it.
        JournalEntry entry = entryOf(static_cast<JournalKind>(body[4]));
        try {
            ByteReader in(body.subspan(5));
            readPayload(in, entry, m_version);
        } catch (const ShortRead &e) {
            return stop(offset, false, std::string("an entry whose payload is wrong: ") + e.what());
        }
        m_contents.Entries.push_back(std::move(entry));
        offset += whole;
        return true;
    }

    /// Whether a whole entry with a valid CRC starts at offset.
    bool wholeEntryAt(std::size_t offset) const
    {
        std::size_t left = m_bytes.size() - offset;
        if (left < 13)
            return false;
        std::uint32_t length = loadU32(m_bytes.data() + offset);
        if (length == 0 || length > JournalMaxEntryLength || std::uint64_t{length} + 12 > left)
            return false;
        // The CRC sits right after the body, at offset + 8 + length.
        return loadU32(m_bytes.data() + offset + 8 + length) == Crc32(m_bytes.subspan(offset + 4, length + 4));
    }

    /// Whether a whole entry with this sequence number starts anywhere from offset on.
    bool wholeEntryFollows(std::size_t offset, std::uint32_t sequence) const
    {
        // Slides one byte at a time and tests the sequence number at offset 4 before the costlier
        // CRC check.
        for (std::size_t at = offset; at + 13 <= m_bytes.size(); ++at)
            if (loadU32(m_bytes.data() + at + 4) == sequence && wholeEntryAt(at))
                return true;
        return false;
    }

    bool restIsZero(std::size_t offset) const
    {
        for (std::size_t i = offset; i < m_bytes.size(); ++i)
            if (m_bytes[i] != 0)
                return false;
        return true;
    }

    bool stop(std::size_t offset, bool torn, const std::string &what)
    {
        // The Problem text names the offset and how many entries were accepted, for example "an
        // entry failing its CRC at byte 4096 after entry 17".
        m_contents.State = torn ? JournalState::TornTail : JournalState::Damaged;
        m_contents.Problem = what + " at byte " + std::to_string(offset) + " after entry " +
                             std::to_string(m_contents.Entries.size());
        return false;
    }

    std::span<const std::uint8_t> m_bytes;
    JournalContents m_contents;
    // readHeader replaces this with the header's version, which decides whether QSOs carry
    // extended fields.
    std::uint16_t m_version = FormatVersion;
};

} // namespace

std::string JournalFileName(const std::string &logFileName)
{
    std::size_t slash = logFileName.find_last_of('/');
    std::size_t dot = logFileName.find_last_of('.');
    // Any extension length counts here, unlike in GenerationName. The extension's last character
    // becomes j or J in the same case, so "QQ0QQ.VLL" gives "QQ0QQ.VLJ".
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                        dot + 1 < logFileName.size();
    if (!hasExtension)
        return logFileName.substr(0, dot == logFileName.size() - 1 ? dot : logFileName.size()) + ".VLJ";
    std::string name = logFileName;
    char &last = name.back();
    last = std::islower(static_cast<unsigned char>(last)) ? 'j' : 'J';
    return name;
}

JournalIdentity LogFileIdentity(const std::string &logFile)
{
    struct stat info {};
    // A log that cannot be stat'ed gets a default identity, so it matches only a journal that
    // recorded that same default.
    if (::stat(logFile.c_str(), &info) != 0)
        return {};
    // Size plus modification time to the nanosecond: a log rewritten later at the same size still
    // differs.
    return {static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool JournalMatchesLog(const JournalIdentity &journal, const std::string &logFile)
{
    return journal == LogFileIdentity(logFile);
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    // The inversions before and after let calls be chained: Crc32(b, Crc32(a)) equals the Crc32 of
    // a followed by b.
    crc = ~crc;
    for (std::uint8_t b : bytes)
        crc = CrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<std::uint8_t> EncodeJournalHeader(const JournalIdentity &identity)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.bytes(Magic.data(), Magic.size());
    out.u16(FormatVersion);
    out.u16(0);
    out.u32(static_cast<std::uint32_t>(identity.Size));
    out.u32(static_cast<std::uint32_t>(identity.Size >> 32));
    auto mtime = static_cast<std::uint64_t>(identity.MTimeNs);
    out.u32(static_cast<std::uint32_t>(mtime));
    out.u32(static_cast<std::uint32_t>(mtime >> 32));
    // The CRC is taken over the bytes written so far, which is exactly what readHeader checks.
    out.u32(Crc32(bytes));
    return bytes;
}

namespace {
/// Room for the QSOs of an entry as stored, so that a bulk entry grows its buffer once.
std::size_t storedQsosSize(const JournalEntry &entry)
{
    // Counts each QSO's fixed block, note length byte and note. Extended fields are left out, so
    // the result is only a hint for the reservation.
    std::size_t size = 0;
    for (const TQsoRec &qso : entry.Qsos)
        size += QsoStoredSize + 1 + std::min(qso.QsoNote.text().size(), NoteCapacity);
    return size;
}
} // namespace

std::vector<std::uint8_t> EncodeJournalPayload(const JournalEntry &entry)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(storedQsosSize(entry) + 16);
    ByteWriter out(bytes);
    out.u8(static_cast<std::uint8_t>(entry.Kind));
    writePayload(out, entry);
    return bytes;
}

std::vector<std::uint8_t> EncodeJournalEntry(std::uint32_t sequence, const JournalEntry &entry)
{
    // Length and sequence, then the payload written in place, then the CRC.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(storedQsosSize(entry) + 32);
    ByteWriter out(bytes);
    // The length is a placeholder, patched below once the payload's size is known.
    out.u32(0);
    out.u32(sequence);
    out.u8(static_cast<std::uint8_t>(entry.Kind));
    writePayload(out, entry);
    // length covers the kind byte and the payload: the size minus the length and sequence fields.
    std::size_t length = bytes.size() - 8;
    // Checked before the CRC is added, so an oversized entry is never returned.
    if (length > JournalMaxEntryLength)
        throw EFileError("A journal entry of " + std::to_string(length) + " bytes is too large");
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    // Chaining over the sequence and then the payload gives the CRC of both together, which is
    // what wholeEntryAt checks.
    out.u32(Crc32(std::span(bytes).subspan(8), Crc32(std::span(bytes).subspan(4, 4))));
    return bytes;
}

JournalEntry JournalEntry::QsoAdded(const TQsoRec &qso)
{
    JournalEntry entry = entryOf(JournalKind::QsoAdded);
    entry.Qsos = {qso};
    return entry;
}

JournalEntry JournalEntry::QsoDeleted(const TQsoRec &qso)
{
    JournalEntry entry = entryOf(JournalKind::QsoDeleted);
    entry.Qsos = {qso};
    return entry;
}

JournalEntry JournalEntry::QsoReplaced(const TQsoRec &oldQso, const TQsoRec &newQso)
{
    JournalEntry entry = entryOf(JournalKind::QsoReplaced);
    entry.Qsos = {oldQso, newQso};
    return entry;
}

JournalEntry JournalEntry::BulkChange(std::vector<std::pair<TQsoRec, TQsoRec>> changes)
{
    JournalEntry entry = entryOf(JournalKind::BulkChange);
    entry.Qsos.reserve(changes.size() * 2);
    // Old and new QSOs alternate, old at even indexes, and writePayload and readQsos rely on this
    // to pair them.
    for (auto &[oldQso, newQso] : changes) {
        entry.Qsos.push_back(std::move(oldQso));
        entry.Qsos.push_back(std::move(newQso));
    }
    return entry;
}

JournalEntry JournalEntry::QsosDeleted(std::vector<TQsoRec> qsos)
{
    JournalEntry entry = entryOf(JournalKind::QsosDeleted);
    entry.Qsos = std::move(qsos);
    return entry;
}

JournalEntry JournalEntry::NoteSet(std::string_view call, std::string_view text)
{
    JournalEntry entry = entryOf(JournalKind::NoteSet);
    // Text is cut here to the same capacities writeText uses, so the entry held in memory matches
    // what a reread gives.
    entry.Call = call.substr(0, CallCapacity);
    entry.Text = text.substr(0, NoteCapacity);
    return entry;
}

JournalEntry JournalEntry::NoteDeleted(std::string_view call)
{
    JournalEntry entry = entryOf(JournalKind::NoteDeleted);
    entry.Call = call.substr(0, CallCapacity);
    return entry;
}

JournalEntry JournalEntry::SwlAdded(const TSwlRec &swl)
{
    JournalEntry entry = entryOf(JournalKind::SwlAdded);
    entry.Swl = swl;
    return entry;
}

JournalEntry JournalEntry::SwlDeleted(const TSwlRec &swl)
{
    JournalEntry entry = entryOf(JournalKind::SwlDeleted);
    entry.Swl = swl;
    return entry;
}

JournalEntry JournalEntry::SwlsMarked(std::vector<TSwlRec> swls)
{
    JournalEntry entry = entryOf(JournalKind::SwlsMarked);
    entry.Swls = std::move(swls);
    return entry;
}

JournalEntry JournalEntry::GroupNamesSet(const std::vector<std::string> &names)
{
    JournalEntry entry = entryOf(JournalKind::GroupNames);
    for (const std::string &name : names)
        entry.GroupNames.push_back(name.substr(0, GroupNameCapacity));
    return entry;
}

JournalEntry JournalEntry::SelectionsSet(const std::vector<TSelection> &selections, std::int32_t index)
{
    JournalEntry entry = entryOf(JournalKind::Selections);
    entry.Selections = selections;
    entry.SelIndex = index;
    return entry;
}

JournalEntry JournalEntry::Checkpoint(std::string_view writtenTo)
{
    JournalEntry entry = entryOf(JournalKind::Checkpoint);
    entry.Text = writtenTo.substr(0, JournalMaxFileName);
    return entry;
}

JournalContents ReadJournal(std::span<const std::uint8_t> bytes) { return JournalParser(bytes).parse(); }

// ReadWholeFile throws EFileError when the file cannot be opened or read; damage inside the file
// is reported in the contents instead.
JournalContents ReadJournalFile(const std::string &journalFile) { return ReadJournal(ReadWholeFile(journalFile)); }

} // namespace vellum
