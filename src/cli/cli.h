#pragma once
// vellum-cli: the command-line companion. Each subsystem adds its commands in a
// file of its own (logcommands.cpp, configcommands.cpp, ...) with
// VELLUM_CLI_COMMAND, and may register a set-up step that plugs its real parts
// into the context (the configuration, the country data) before a command runs.

#include "config/configrecord.h"
#include "logstore/services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

class CountryResolver;
class TCountryData;
}

namespace vellum::cli {

/// A failure a command reports: one line on stderr and exit status 1.
class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The one form of a failure on stderr: "vellum-cli: COMMAND: MESSAGE" on one line
/// (line breaks become spaces), shown as UTF-8 (ShownText), without COMMAND when no
/// command runs. A message that already starts with the command or one of its
/// subcommands ("cty build: ...") is not named twice.
std::string FailureLine(std::string_view command, std::string_view message);

/// Writes messages to stderr and answers questions from the command's options.
class CliNotifier : public UserNotifier {
public:
    Answer show(MessageKind kind, std::string_view text, Buttons buttons) override;
    std::vector<Answer> answers; ///< given in order; Yes (or Ok) when used up
    int errors = 0;
    /// The command running ("log convert", "cty build"): errors are its FailureLine.
    std::string command;
};

/// What a command works with: the program directory and the services of the core.
/// Words on the command line are UTF-8; the core holds cp1252 text. File names
/// pass through as they are (arg, takeOption); texts that go into records or are
/// compared with them are converted at this edge (text, takeText).
struct CliContext {
    std::string programDir;           ///< from --dir, $VELLUM_DIR or the default
    std::vector<std::string> args;    ///< the command's words after its name, --dir removed
    CliNotifier notifier;
    LogServices services;             ///< notifier set; set-up steps fill in the rest
    std::vector<std::shared_ptr<void>> owned; ///< objects the set-up steps made
    TCountryData *countries = nullptr; ///< the country data of this run, when it could be loaded
    const CountryResolver *countryResolver = nullptr; ///< its resolver (also services.resolver)
    /// The program directory's settings (SAVE/VELLUM.CFG), loaded by a set-up step.
    TConfigRecord config = BuiltInConfig();

    /// The value of --name VALUE in args (removed from args), as given, or fallback.
    std::string takeOption(const std::string &name, const std::string &fallback = {});
    /// takeOption converted from UTF-8 to cp1252 (TextArgument).
    std::string takeText(const std::string &name, const std::string &fallback = {});
    /// The whole number of --name VALUE (WholeNumber), or fallback without the option.
    int takeNumber(const std::string &name, int fallback, int low, int high);
    /// The number of --name VALUE (RealNumber), or fallback without the option.
    double takeReal(const std::string &name, double fallback, double low, double high);
    /// Whether --name is in args (removed from args).
    bool takeFlag(const std::string &name);
    /// The positional argument at index, as given, or a CliError naming what is missing.
    const std::string &arg(std::size_t index, const char *what) const;
    /// The positional argument at index converted from UTF-8 to cp1252 (TextArgument).
    std::string text(std::size_t index, const char *what) const;

private:
    /// The value after --name, removed with it; nothing without the option.
    std::optional<std::string> takeValue(const std::string &name);
};

using CommandHandler = std::function<int(CliContext &)>;

/// Registers a top-level command ("log", "config", "cty", "resolve", ...), or a
/// subcommand of one as "command sub" ("config set"), which is dispatched before
/// the command itself. The usage names every option the command takes ("--name
/// VALUE" or "[--flag]"): the dispatcher answers --help with it (and the details,
/// when given) and refuses any other option before the command runs.
struct CommandRegistrar {
    CommandRegistrar(const char *name, const char *usage, CommandHandler handler, const char *details = nullptr);
};

/// Registers a set-up step run (in order of `order`, low first) before every command.
struct SetupRegistrar {
    SetupRegistrar(int order, std::function<void(CliContext &)> step);
};

#define VELLUM_CLI_CONCAT2(a, b) a##b
#define VELLUM_CLI_CONCAT(a, b) VELLUM_CLI_CONCAT2(a, b)
#define VELLUM_CLI_COMMAND(name, usage, handler) \
    static ::vellum::cli::CommandRegistrar VELLUM_CLI_CONCAT(commandRegistrar_, __LINE__)(name, usage, handler)
#define VELLUM_CLI_COMMAND_WITH_HELP(name, usage, details, handler) \
    static ::vellum::cli::CommandRegistrar VELLUM_CLI_CONCAT(commandRegistrar_, __LINE__)(name, usage, handler, details)
#define VELLUM_CLI_SETUP(order, step) \
    static ::vellum::cli::SetupRegistrar VELLUM_CLI_CONCAT(setupRegistrar_, __LINE__)(order, step)

/// Writes text as a JSON string literal (the text is cp1252; it is converted to UTF-8).
std::string JsonString(std::string_view cp1252Text);
/// Writes UTF-8 text (a file name, a word from the command line) as a JSON string
/// literal; bytes that are no UTF-8 are read as cp1252, so the output stays UTF-8.
std::string JsonUtf8String(std::string_view utf8Text);
/// A message for the terminal: text that is valid UTF-8 (file names, ASCII) as it
/// is, anything else read as the core's cp1252 and converted.
std::string ShownText(std::string_view text);

/// A whole number written in decimal digits (an optional "-"), from low to high;
/// otherwise a CliError "WHAT takes a whole number from LOW to HIGH, not 'TEXT'".
long long WholeNumber(std::string_view text, const std::string &what, long long low, long long high);
/// A finite decimal number from low to high (no "nan", "inf" or overflow);
/// otherwise a CliError "WHAT takes a number from LOW to HIGH, not 'TEXT'".
double RealNumber(std::string_view text, const std::string &what, double low, double high);
/// UTF-8 text from the command line in cp1252, the core's text. Characters cp1252
/// lacks (and broken UTF-8) become "?", with a warning on stderr naming what.
std::string TextArgument(std::string_view utf8, const std::string &what);

/// Why a callsign in cp1252 is none (empty when it is one): a call is letters
/// (cp1252's accented letters too: DÖ1ABC), digits, "/" and "?" (a character
/// cp1252 lacks), with one letter at least (a prefix alone, "DL", is looked up too), "/" neither first, last
/// nor doubled.
std::string CallsignProblem(std::string_view call);
/// A callsign from the command line: TextArgument upper-cased (ASCII letters), or
/// a CliError "'TEXT' is no callsign: WHY".
std::string CallArgument(std::string_view utf8);

/// The day number of a date written YYYY-MM-DD; a CliError when it is not a valid date.
std::uint16_t IsoDateArgument(const std::string &text);
/// A day number as YYYY-MM-DD (empty for day 0).
std::string IsoDateText(std::uint16_t day);

} // namespace vellum::cli
