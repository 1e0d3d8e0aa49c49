#include "usageoptions.h"

#include "cli.h"

#include <algorithm>

namespace vellum::cli {

namespace {

/// The forms of a usage: it is split at " | " where the next part starts with the
/// command's first word again ("log info FILE | log dump FILE"); other "|" are
/// choices inside one form ("--png OUT | --pdf OUT").
std::vector<std::string_view> formsOf(std::string_view usage, std::string_view firstWord)
{
    std::vector<std::string_view> forms;
    const std::string separator = " | " + std::string(firstWord) + " ";
    std::size_t start = 0;
    for (std::size_t at = usage.find(separator); at != std::string_view::npos; at = usage.find(separator, at + 3)) {
        forms.push_back(usage.substr(start, at - start));
        start = at + 3;
    }
    forms.push_back(usage.substr(start));
    return forms;
}

std::string_view secondWord(std::string_view form)
{
    std::size_t start = form.find(' ');
    if (start == std::string_view::npos)
        return {};
    std::size_t end = form.find(' ', start + 1);
    return form.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
}

bool isOptionCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

/// A word of lower-case letters, digits and "-" that is no option: "build", "ini-export".
bool isSubcommandWord(std::string_view word)
{
    return !word.empty() && word.front() != '-' && std::all_of(word.begin(), word.end(), isOptionCharacter);
}

bool looksLikeOption(const std::string &word) { return word.size() > 2 && word.rfind("--", 0) == 0; }

} // namespace

UsageOptions::UsageOptions(std::string_view usage, std::string_view commandName,
                           const std::vector<std::string> &args)
{
    std::string_view firstWord = commandName.substr(0, commandName.find(' '));
    std::vector<std::string_view> forms = formsOf(usage, firstWord);
    bool matched = false;
    for (std::string_view form : forms)
        if (!args.empty() && secondWord(form) == args.front()) {
            if (forms.size() > 1)
                addOptionsOf(form);
            matched = forms.size() > 1;
            if (isSubcommandWord(args.front()))
                m_subcommand = args.front();
        }
    if (!matched)
        for (std::string_view form : forms)
            addOptionsOf(form);
}

void UsageOptions::addOptionsOf(std::string_view form)
{
    for (std::size_t at = form.find("--"); at != std::string_view::npos; at = form.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < form.size() && isOptionCharacter(form[end]))
            ++end;
        if (end == at + 2)
            continue;
        std::string name(form.substr(at, end - at));
        bool value = end + 1 < form.size() && form[end] == ' ' && std::string_view("-[(|").find(form[end + 1]) == std::string_view::npos;
        m_takesValue[name] = m_takesValue[name] || value;
        at = end - 2;
    }
}

void UsageOptions::RejectUnknown(const std::vector<std::string> &args, std::string_view commandName) const
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto known = m_takesValue.find(args[i]);
        if (known != m_takesValue.end()) {
            i += known->second ? 1 : 0;
            continue;
        }
        if (looksLikeOption(args[i]))
            throw CliError("unknown option '" + args[i] + "' (vellum-cli " + std::string(commandName) +
                           " --help lists the options)");
    }
}

} // namespace vellum::cli
