// vellum-cli cw send: a text keyed through a WinKeyer, cwdaemon or the radio's
// keyer (through the rig daemon of the radio set up), for scripts. The text's
// macros are expanded as the function keys expand them.

#include "cli.h"

#include "config/configrecord.h"
#include "station/keyerchoice.h"
#include "station/macroexpand.h"
#include "station/morsecode.h"
#include "station/textkeyerwaiting.h"

#include <iostream>

namespace vellum::cli {

namespace {

constexpr const char *SendUsage =
    "cw send TEXT --keyer winkeyer:DEVICE|cwdaemon[:HOST[:PORT]]|radio [--wpm N] [--timeout SECONDS]";
constexpr const char *SendDetails =
    "Keys TEXT (its macros expanded, upper-cased) and waits until the keyer reports it keyed.\n"
    "Prints {\"keyer\", \"text\", \"characters\", \"keyed\"}; exit 1 when the keyer cannot be opened,\n"
    "stops answering or has not keyed all of it within the time limit (default 60 s).";

int runSend(CliContext &context)
{
    const std::string spec = context.takeOption("--keyer");
    const int wpm = context.takeNumber("--wpm", 0, 5, 60);
    const int timeout = context.takeNumber("--timeout", 60, 1, 3600);
    const std::string text = context.text(0, "text to send");
    if (spec.empty())
        throw CliError("--keyer is needed: winkeyer:DEVICE, cwdaemon[:HOST[:PORT]] or radio");
    std::string problem;
    const std::optional<KeyerChoice> choice = ParseKeyerSpec(spec, problem);
    if (!choice)
        throw CliError(problem);
    if (choice->kind == KeyerKind::KeyLine)
        throw CliError("the key line keys only in the program: winkeyer:DEVICE, cwdaemon[:HOST[:PORT]] or radio");
    TConfigRecord config = context.config;
    if (wpm > 0)
        config.Speed = config.wpm = wpm;
    MacroExpansion expansion =
        MacroExpandText(text, config.CWKEYS, CurrentMacroEnvironment(config, QsoMacroFields{}), context.notifier);
    const std::string keyed = KeyerUpperCase(std::move(expansion.text));
    const KeyedText result = WaitForKeyedText(*choice, config, keyed, timeout);
    std::cout << "{\"keyer\":" << JsonUtf8String(spec) << ",\"text\":" << JsonString(keyed)
              << ",\"characters\":" << result.characters << ",\"keyed\":" << result.keyed << "}\n";
    if (!result.problem.empty())
        throw CliError(result.problem);
    return 0;
}

} // namespace

VELLUM_CLI_COMMAND_WITH_HELP("cw send", SendUsage, SendDetails, runSend);

} // namespace vellum::cli
