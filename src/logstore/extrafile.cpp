#include "extrafile.h"

#include "bytes.h"

#include <cstring>
#include <filesystem>

namespace vellum {

namespace {

constexpr char Magic[4] = {'V', 'L', 'X', '1'};
constexpr std::uint16_t Version = 1;
constexpr std::uint32_t EndOfEntries = 0xFFFFFFFFu;
/// Largest block of one QSO's fields read back (far above what a QSO holds).
constexpr std::uint32_t MaxBlock = 16u << 20;

void writeU64(TStream &out, std::uint64_t value)
{
    out.WriteU32(static_cast<std::uint32_t>(value));
    out.WriteU32(static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t readU64(TStream &in)
{
    std::uint64_t low = in.ReadU32();
    return low | (static_cast<std::uint64_t>(in.ReadU32()) << 32);
}

std::string where(const std::string &fileName, const TStream &in)
{
    return fileName + " at byte " + std::to_string(in.Position());
}

} // namespace

std::string ExtraFileName(const std::string &logFileName)
{
    std::size_t slash = logFileName.find_last_of('/');
    std::size_t dot = logFileName.find_last_of('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                        logFileName.size() - dot == 4;
    if (!hasExtension)
        return logFileName + ".VLX";
    std::string extension = logFileName.substr(dot + 1);
    std::string upper = extension;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    bool lower = extension[2] >= 'a' && extension[2] <= 'z';
    std::string name = logFileName.substr(0, dot + 1);
    if (upper == "VLB")
        return name + (lower ? "vbx" : "VBX");
    if (upper[2] == 'X')
        return logFileName + ".VLX"; // never the log file itself
    return name + extension.substr(0, 2) + (lower ? "x" : "X");
}

void RemoveLogFile(const std::string &logFile)
{
    std::error_code ec;
    std::filesystem::remove(logFile, ec);
    std::filesystem::remove(ExtraFileName(logFile), ec);
}

bool RenameLogFile(const std::string &from, const std::string &to)
{
    std::error_code ec;
    std::string fromExtra = ExtraFileName(from);
    std::string toExtra = ExtraFileName(to);
    bool withExtra = std::filesystem::exists(fromExtra, ec);
    std::filesystem::remove(toExtra, ec);
    if (withExtra) {
        std::filesystem::rename(fromExtra, toExtra, ec);
        if (ec)
            return false;
    }
    std::filesystem::rename(from, to, ec);
    if (ec && withExtra) {
        std::error_code back;
        std::filesystem::rename(toExtra, fromExtra, back);
    }
    return !ec;
}

// --- keys ---

ExtraQsoKey ExtraQsoKey::Of(const TQsoRec &qso)
{
    ExtraQsoKey key;
    key.Date = qso.Date;
    key.Time = qso.Time;
    key.Band = qso.Band;
    key.Mode = qso.Mode;
    key.Call = qso.Call;
    return key;
}

bool ExtraQsoKey::Matches(const TQsoRec &qso) const
{
    return Date == qso.Date && Time == qso.Time && Band == qso.Band && Mode == qso.Mode &&
           Call.view() == qso.Call.view();
}

TQsoRec ExtraQsoKey::AsRecord() const
{
    TQsoRec rec;
    rec.Date = Date;
    rec.Time = Time;
    rec.Band = Band;
    rec.Mode = Mode;
    rec.Call = Call;
    return rec;
}

// --- writing ---

ExtraFileWriter::ExtraFileWriter(std::string fileName) : m_writer(std::move(fileName)), m_out(m_writer.Stream())
{
    m_out.Write(Magic, sizeof Magic);
    m_out.WriteU16(Version);
    m_out.WriteU16(0);
    writeNames();
}

void ExtraFileWriter::writeNames()
{
    // Every number in use now is below the first number not given out; the fields
    // of the QSOs cannot change while the log is written.
    std::uint32_t count = 0;
    while (count < 0xFFFF && !ExtraFieldNames::Name(static_cast<std::uint16_t>(count + 1)).empty())
        ++count;
    m_out.WriteU32(count);
    for (std::uint32_t id = 1; id <= count; ++id) {
        std::string_view name = ExtraFieldNames::Name(static_cast<std::uint16_t>(id));
        m_out.WriteU16(static_cast<std::uint16_t>(id));
        m_out.WriteU8(static_cast<std::uint8_t>(name.size()));
        m_out.Write(name.data(), name.size());
    }
}

void ExtraFileWriter::Add(std::uint32_t position, const TQsoRec &qso)
{
    if (qso.Extra.empty())
        return;
    std::span<const std::uint8_t> block = qso.Extra.Block();
    m_buffer.clear();
    ByteWriter w(m_buffer);
    w.u32(position);
    w.u16(qso.Date);
    w.i32(qso.Time);
    w.u8(qso.Band);
    w.u8(qso.Mode);
    w.u8(static_cast<std::uint8_t>(qso.Call.size()));
    w.bytes(qso.Call.data(), qso.Call.size());
    w.u32(static_cast<std::uint32_t>(block.size()));
    m_out.Write(m_buffer.data(), m_buffer.size());
    m_out.Write(block.data(), block.size());
    ++m_entries;
}

void ExtraFileWriter::Finish(const LogFingerprint &log)
{
    m_out.WriteU32(EndOfEntries);
    m_out.WriteU32(m_entries);
    m_out.WriteU32(log.Qsos);
    writeU64(m_out, log.Size);
    writeU64(m_out, log.Hash);
    writeU64(m_out, m_out.Hash());
}

void ExtraFileWriter::Commit(bool cycleFiles) { m_writer.Commit(cycleFiles); }

// --- reading ---

ExtraFileReader::ExtraFileReader(const std::string &fileName)
    : ExtraFileReader(std::make_unique<TBufferedFileStream>(fileName, FileMode::Read), fileName)
{
}

ExtraFileReader::ExtraFileReader(std::unique_ptr<TStream> stream, const std::string &name)
    : m_fileName(name), m_file(std::move(stream)), m_in(std::make_unique<HashingStream>(*m_file))
{
    readHeader();
}

void ExtraFileReader::readHeader()
{
    const std::string &fileName = m_fileName;
    char magic[4] = {};
    if (m_in->ReadSome(magic, 4) < 4 || std::memcmp(magic, Magic, 4) != 0)
        throw EReadError(fileName + ": not an extended data file");
    std::uint16_t version = m_in->ReadU16();
    m_in->ReadU16();
    if (version != Version)
        throw EReadError(fileName + ": extended data file version " + std::to_string(version) +
                         " is not known to this program");
    readNames();
}

void ExtraFileReader::readNames()
{
    std::uint32_t count = m_in->ReadU32();
    m_in->ExpectRecords(count, 4, "field names");
    if (count > 0xFFFF)
        throw EReadError(where(m_fileName, *m_in) + ": " + std::to_string(count) + " field names");
    m_remap.assign(count + 1, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t number = m_in->ReadU16();
        std::uint8_t length = m_in->ReadU8();
        std::string name(length, '\0');
        m_in->Read(name.data(), length);
        if (number == 0 || number > count)
            throw EReadError(where(m_fileName, *m_in) + ": field name number " + std::to_string(number) +
                             " out of range");
        m_remap[number] = ExtraFieldNames::Id(name).value_or(0);
    }
}

bool ExtraFileReader::Next(ExtraFileEntry &entry)
{
    if (m_done)
        return false;
    std::uint32_t position = m_in->ReadU32();
    if (position == EndOfEntries) {
        std::uint32_t entries = m_in->ReadU32();
        m_log.Qsos = m_in->ReadU32();
        m_log.Size = readU64(*m_in);
        m_log.Hash = readU64(*m_in);
        std::uint64_t computed = m_in->Hash(); // of every byte before the stored hash
        std::uint64_t stored = readU64(*m_in);
        m_done = true;
        m_intact = stored == computed && entries == m_entries && m_in->Eof();
        return false;
    }
    // The key in one read, the call and the fields' length in another.
    std::uint8_t key[9];
    m_in->Read(key, sizeof key);
    entry.Position = position;
    entry.Key.Date = loadU16(key);
    entry.Key.Time = static_cast<std::int32_t>(loadU32(key + 2));
    entry.Key.Band = key[6];
    entry.Key.Mode = key[7];
    std::uint8_t callLength = key[8];
    if (callLength > 12)
        throw EReadError(where(m_fileName, *m_in) + ": a call of " + std::to_string(callLength) + " characters");
    std::uint8_t callAndLength[16];
    m_in->Read(callAndLength, callLength + 4u);
    entry.Key.Call = std::string_view(reinterpret_cast<const char *>(callAndLength), callLength);
    std::uint32_t length = loadU32(callAndLength + callLength);
    if (length > MaxBlock || length > static_cast<std::uint64_t>(m_in->Remaining()))
        throw EReadError(where(m_fileName, *m_in) + ": the fields of QSO " + std::to_string(position) +
                         " claim " + std::to_string(length) + " bytes");
    m_block.resize(length);
    m_in->Read(m_block.data(), length);
    if (!entry.Fields.AssignBlock(m_block, m_remap))
        throw EReadError(where(m_fileName, *m_in) + ": the fields of QSO " + std::to_string(position) +
                         " are damaged");
    ++m_entries;
    return true;
}

} // namespace vellum
