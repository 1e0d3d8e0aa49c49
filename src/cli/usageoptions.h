#pragma once
// The options a command's usage line names, read from the line itself, so the
// usage printed by --help and the options a command accepts cannot drift apart.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::cli {

class UsageOptions {
public:
    /// The options named in usage. A usage of several forms ("cw timeline ... | cw
    /// expand ...") gives the options of the forms whose second word is the first of
    /// args (the subcommand), or of all forms when none is. An option followed by a
    /// placeholder ("--wpm N") takes a value; one followed by "]", "|" or ")" is a flag.
    UsageOptions(std::string_view usage, std::string_view commandName, const std::vector<std::string> &args);

    /// Throws CliError naming the first word of args written as an option ("--name")
    /// that the usage does not name. Option values are skipped.
    void RejectUnknown(const std::vector<std::string> &args, std::string_view commandName) const;

    /// The subcommand of the form args chose ("build" of "cty build ..."); empty
    /// when the usage has one form or args name none.
    const std::string &Subcommand() const { return m_subcommand; }

private:
    void addOptionsOf(std::string_view form);

    std::map<std::string, bool, std::less<>> m_takesValue;
    std::string m_subcommand;
};

} // namespace vellum::cli
