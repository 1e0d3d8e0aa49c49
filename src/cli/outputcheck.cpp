#include "outputcheck.h"

#include "cli.h"

#include "country/countryfile.h"
#include "logstore/paths.h"

namespace vellum::cli {

CommandOutputs::CommandOutputs(std::string command, ProgramInputs program) : m_command(std::move(command))
{
    m_guard.Reads(DataFileName(DataFile::Config), "the settings file every command reads");
    if (program == ProgramInputs::SettingsAndCountry)
        m_guard.Reads(CountryFileName(), "the country file every command reads");
}

CommandOutputs &CommandOutputs::Reads(const std::string &fileName, const std::string &role)
{
    m_guard.Reads(fileName, role);
    return *this;
}

CommandOutputs &CommandOutputs::ReadsLog(const std::string &fileName, const std::string &role)
{
    m_guard.ReadsLog(fileName, role);
    return *this;
}

void CommandOutputs::Check(const std::string &output, OutputKind kind) const
{
    std::optional<OutputRefusal> refusal = m_guard.Check(output, kind);
    if (!refusal)
        return;
    throw CliError(
        m_command + ": " + refusal->what +
        (refusal->replaceable ? "; choose another file, or give --force to replace it" : "; choose another file"));
}

} // namespace vellum::cli
