#pragma once
// What a command writes, checked before it writes (logstore/outputpath.h): never
// over a file it reads, never over a log, its extended data or journal, and over
// another log only where the output is a log and --force asks for it.

#include "logstore/outputpath.h"

#include <string>

namespace vellum::cli {

/// Which files of the program directory every run of a command reads.
enum class ProgramInputs {
    SettingsAndCountry, ///< SAVE/VELLUM.CFG and SAVE/VELLUM.CTY
    Settings,           ///< SAVE/VELLUM.CFG only (the country commands name their country files)
};

/// The files a command reads, and the check of what it writes against them.
class CommandOutputs {
public:
    /// command names the command in the messages ("report", "log convert").
    explicit CommandOutputs(std::string command, ProgramInputs program = ProgramInputs::SettingsAndCountry);

    /// A file the command reads; role continues 'the output "X" is ...'.
    CommandOutputs &Reads(const std::string &fileName, const std::string &role);
    /// A log the command reads (its extended data and journal with it).
    CommandOutputs &ReadsLog(const std::string &fileName, const std::string &role);

    /// Throws CliError "COMMAND: the output "X" is ...; choose another file" (with
    /// ", or give --force to replace it" where --force would) when output may not be
    /// written as kind.
    void Check(const std::string &output, OutputKind kind = OutputKind::File) const;

private:
    std::string m_command;
    OutputGuard m_guard;
};

} // namespace vellum::cli
