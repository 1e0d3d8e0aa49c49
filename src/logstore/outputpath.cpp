#include "outputpath.h"

#include "extrafile.h"
#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace vellum {

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string &fileName) { return "\"" + fileName + "\""; }

/// The name made absolute with ".", ".." and the symbolic links of the part that exists resolved.
fs::path resolved(const std::string &fileName)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(fileName, ec);
    if (ec)
        return fs::path(fileName).lexically_normal();
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}

bool isLogKind(OutputKind kind) { return kind != OutputKind::File; }

} // namespace

FileKind KindOfFile(const std::string &fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Other;
    if (S_ISDIR(info.st_mode))
        return FileKind::Folder;
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FileKind::Other;
    std::array<std::uint8_t, 8> header{};
    ssize_t got = S_ISREG(info.st_mode) ? ::read(fd, header.data(), header.size()) : 0;
    ::close(fd);
    // The headers of the log file (a length byte and "ZAPHLOG"), the extended
    // data file and the journal (extrafile.h, journal.h).
    if (got >= 8 && header[0] >= 7 && std::memcmp(header.data() + 1, "ZAPHLOG", 7) == 0)
        return FileKind::Log;
    if (got >= 4 && std::memcmp(header.data(), "VLX1", 4) == 0)
        return FileKind::ExtendedData;
    if (got >= 4 && std::memcmp(header.data(), "VLJ1", 4) == 0)
        return FileKind::Journal;
    return FileKind::Other;
}

bool SameFile(const std::string &a, const std::string &b)
{
    struct stat first {
    }, second{};
    bool firstExists = ::stat(a.c_str(), &first) == 0;
    bool secondExists = ::stat(b.c_str(), &second) == 0;
    if (firstExists && secondExists)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstExists != secondExists)
        return false;
    return resolved(a) == resolved(b);
}

std::string OutputRefusal::Text() const
{
    std::string text = what + "; choose another file.";
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

OutputGuard &OutputGuard::Reads(const std::string &fileName, const std::string &role)
{
    if (!fileName.empty())
        m_inputs.push_back({fileName, role});
    return *this;
}

OutputGuard &OutputGuard::ReadsLog(const std::string &fileName, const std::string &role)
{
    if (fileName.empty())
        return *this;
    Reads(fileName, role);
    Reads(ExtraFileName(fileName), "the extended data of " + role);
    return Reads(JournalFileName(fileName), "the journal of " + role);
}

std::optional<OutputRefusal> OutputGuard::againstInputs(const std::string &output, const std::string &shownAs) const
{
    for (const Input &input : m_inputs)
        if (SameFile(output, input.fileName))
            return OutputRefusal{shownAs + " " + input.role +
                                 (input.fileName == output ? "" : " (" + quoted(input.fileName) + ")")};
    return std::nullopt;
}

std::optional<OutputRefusal> OutputGuard::Check(const std::string &output, OutputKind kind) const
{
    const std::string shown = "the output " + quoted(output);
    if (std::optional<OutputRefusal> refusal = againstInputs(output, shown + " is"))
        return refusal;
    const FileKind existing = KindOfFile(output);
    switch (existing) {
    case FileKind::Folder: return OutputRefusal{shown + " is a folder"};
    case FileKind::ExtendedData: return OutputRefusal{shown + " holds the extended data of a log"};
    case FileKind::Journal: return OutputRefusal{shown + " is the journal of a log"};
    case FileKind::Log:
        if (kind == OutputKind::File || kind == OutputKind::NewLog)
            return OutputRefusal{shown + " is an existing log file", kind == OutputKind::NewLog};
        break;
    default: break;
    }
    if (!isLogKind(kind))
        return std::nullopt;
    // A log output writes (or removes) its extended data file beside it.
    const std::string companion = ExtraFileName(output);
    const std::string keeps = shown + " keeps its extended data in " + quoted(companion) + ", which is";
    if (std::optional<OutputRefusal> refusal = againstInputs(companion, keeps))
        return refusal;
    const FileKind companionKind = KindOfFile(companion);
    if (companionKind == FileKind::Log || companionKind == FileKind::Folder || companionKind == FileKind::Journal)
        return OutputRefusal{keeps + " not the extended data of a log"};
    // Extended data without the log it belongs to is another log's (or a deleted one's).
    if (companionKind == FileKind::ExtendedData && existing != FileKind::Log && kind != OutputKind::ReplacedLog)
        return OutputRefusal{keeps + " the extended data of another log", kind == OutputKind::NewLog};
    return std::nullopt;
}

std::optional<OutputRefusal> CheckOutputBesideOpenLog(const std::string &output, const std::string &logFileName)
{
    OutputGuard guard;
    guard.ReadsLog(logFileName, "the open log");
    return guard.Check(output);
}

} // namespace vellum
