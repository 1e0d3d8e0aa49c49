// vellum-cli: dispatches to the commands the subsystems register, after making
// the program directory ready as the program's first start does.

#include "cli.h"
#include "usageoptions.h"

#include "config/systemlocale.h"
#include "logstore/paths.h"
#include "logstore/programdir.h"
#include "logstore/version.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace vellum::cli {

namespace {
struct CommandEntry {
    std::string usage;
    CommandHandler handler;
    std::string details;
};

std::map<std::string, CommandEntry> &commands()
{
    static std::map<std::string, CommandEntry> table;
    return table;
}

std::vector<std::pair<int, std::function<void(CliContext &)>>> &setupSteps()
{
    static std::vector<std::pair<int, std::function<void(CliContext &)>>> steps;
    return steps;
}

/// The usage lines of the commands named `group` or "group sub" (and their
/// details when printed for --help); false when there is none.
bool printGroupUsage(std::ostream &out, const std::string &group, bool details = false)
{
    bool any = false;
    std::string more;
    for (const auto &[name, entry] : commands())
        if (name == group || name.rfind(group + " ", 0) == 0) {
            out << (any ? "       vellum-cli " : "usage: vellum-cli [--dir DIR] ") << entry.usage << "\n";
            any = true;
            if (details && name == group)
                more = entry.details;
        }
    out << more;
    return any;
}

bool isHelp(const std::string &word) { return word == "--help" || word == "-h"; }

bool helpAsked(const std::vector<std::string> &words) { return std::any_of(words.begin() + 1, words.end(), isHelp); }

void printUsage(std::ostream &out)
{
    out << "usage: vellum-cli [--dir DIR] COMMAND ...  (COMMAND --help tells more; --version the version)\n";
    for (const auto &[name, entry] : commands())
        out << "  " << entry.usage << "\n";
}

/// Takes --dir DIR out of the words; an empty text without it.
std::string takeProgramDir(std::vector<std::string> &words)
{
    std::string dir;
    for (auto it = words.begin(); it != words.end();) {
        if (*it != "--dir") {
            ++it;
            continue;
        }
        if (it + 1 == words.end())
            throw CliError("option --dir needs a value");
        dir = *(it + 1);
        if (dir.empty())
            throw CliError("option --dir needs a directory");
        it = words.erase(it, it + 2);
    }
    return dir;
}

/// The registered command the words name: "command sub" before "command".
std::map<std::string, CommandEntry>::iterator findCommand(const std::vector<std::string> &words,
                                                          std::size_t &nameWords)
{
    nameWords = 2;
    if (words.size() >= 2)
        if (auto command = commands().find(words[0] + " " + words[1]); command != commands().end())
            return command;
    nameWords = 1;
    return commands().find(words[0]);
}

/// Exit status 1 with the failure's one line (none for an empty message: it was shown).
int failed(std::string_view command, std::string_view message)
{
    if (!message.empty())
        std::cerr << FailureLine(command, message) << "\n";
    return 1;
}

int runCommand(const std::string &dir, const std::string &name, const CommandEntry &entry,
               std::vector<std::string> args)
{
    CliContext context;
    UsageOptions options(entry.usage, name, args);
    context.notifier.command = options.Subcommand().empty() ? name : name + " " + options.Subcommand();
    try {
        context.args = std::move(args);
        options.RejectUnknown(context.args, name);
        context.programDir = ChooseProgramDir(dir);
        PrepareProgramDir(context.programDir);
        context.services.notifier = &context.notifier;
        UseLocaleDateSeparator();
        auto steps = setupSteps();
        std::stable_sort(steps.begin(), steps.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &[order, step] : steps)
            step(context);
        return entry.handler(context);
    } catch (const std::exception &e) {
        return failed(context.notifier.command, e.what());
    }
}

int dispatch(std::vector<std::string> words)
{
    std::string dir = takeProgramDir(words);
    if (words.empty()) {
        printUsage(std::cerr);
        return 1;
    }
    if (isHelp(words[0])) {
        printUsage(std::cout);
        return 0;
    }
    if (words[0] == "--version") {
        std::cout << "vellum-cli " << ProgramVersion() << "\n";
        return 0;
    }
    std::size_t nameWords = 1;
    auto command = findCommand(words, nameWords);
    if (command == commands().end()) {
        // A group of subcommands ("lotw") answers with their usage.
        if (helpAsked(words) && printGroupUsage(std::cout, words[0]))
            return 0;
        if (printGroupUsage(std::cerr, words[0]))
            return 1;
        std::cerr << FailureLine({}, "unknown command '" + words[0] + "'") << "\n";
        printUsage(std::cerr);
        return 1;
    }
    if (helpAsked(words)) {
        printGroupUsage(std::cout, command->first, true);
        return 0;
    }
    return runCommand(dir, command->first, command->second,
                      std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(nameWords), words.end()));
}
} // namespace

CommandRegistrar::CommandRegistrar(const char *name, const char *usage, CommandHandler handler, const char *details)
{
    commands()[name] = {usage, std::move(handler), details ? details : ""};
}

SetupRegistrar::SetupRegistrar(int order, std::function<void(CliContext &)> step)
{
    setupSteps().emplace_back(order, std::move(step));
}

} // namespace vellum::cli

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
    try {
        return vellum::cli::dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception &e) { // before any command runs (--dir)
        return vellum::cli::failed({}, e.what());
    }
}
