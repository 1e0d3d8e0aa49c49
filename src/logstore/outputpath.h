#pragma once
// Whether a command may write a file: never over a file it reads (however the
// name is spelled: "./L.VLL", a symbolic or a hard link), never over the extended
// data or the journal of a log it reads, never over a log's extended data or
// journal, and over an existing log only where the output is a log and
// replacing it was asked for. Other existing files (a previous report.csv) are
// replaced, as report tools replace them.

#include <optional>
#include <string>
#include <vector>

namespace vellum {

/// What a file on disk is, as far as writing over it matters.
enum class FileKind {
    Missing,
    Folder,
    Log,          ///< begins with a log file's header ("ZAPHLOG"): a log, its backup or its "~" generation
    ExtendedData, ///< a log's extended data file ("VLX1")
    Journal,      ///< a log's journal ("VLJ1")
    Other,        ///< any other file, or one that cannot be read
};

/// Looks at the first bytes of the file (following symbolic links).
FileKind KindOfFile(const std::string &fileName);

/// Whether two names name the same file: the same device and inode when both
/// exist (so "./L.VLL", symbolic and hard links are the same file), else the
/// same absolute path with ".", ".." and symbolic links resolved.
bool SameFile(const std::string &a, const std::string &b);

/// What the output of a command is.
enum class OutputKind {
    File,        ///< a report, an export, a picture: never a log, replaced when it is another file
    NewLog,      ///< a log the command makes; it refuses to replace an existing log
    ReplacedLog, ///< a log the command makes where replacing an existing log was asked for (--force)
    UpdatedLog,  ///< the log the command changes (an import's target): it may exist
};

/// Why an output may not be written.
struct OutputRefusal {
    std::string what;         ///< 'the output "L.VLL" is the log the report is read from'
    bool replaceable = false; ///< an existing log that OutputKind::ReplacedLog would replace
    /// The message of a window's box: 'The output "L.VLL" is ...; choose another file.'
    std::string Text() const;
};

/// The files a command reads, and the check of the files it writes against them.
class OutputGuard {
public:
    /// A file the command reads; role says what it is to the command, as the message
    /// continues 'the output "X" is ...' ("the country file the merge starts from").
    OutputGuard &Reads(const std::string &fileName, const std::string &role);
    /// A log the command reads: its extended data file and its journal are its too.
    OutputGuard &ReadsLog(const std::string &fileName, const std::string &role);

    /// Why output may not be written as kind; nothing when it may. A log output
    /// (NewLog, ReplacedLog, UpdatedLog) writes its extended data file beside it,
    /// which is checked as well.
    std::optional<OutputRefusal> Check(const std::string &output, OutputKind kind = OutputKind::File) const;

private:
    struct Input {
        std::string fileName;
        std::string role;
    };
    std::optional<OutputRefusal> againstInputs(const std::string &output, const std::string &shownAs) const;
    std::vector<Input> m_inputs;
};

/// The check of a window's "Write to File" and of the writers of reports, pictures
/// and exports: output may not be the open log (logFileName; empty when unknown),
/// its extended data or journal, nor any other log, extended data or journal.
std::optional<OutputRefusal> CheckOutputBesideOpenLog(const std::string &output, const std::string &logFileName);

} // namespace vellum
