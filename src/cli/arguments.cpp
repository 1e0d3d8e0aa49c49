// vellum-cli: the words of the command line as the commands read them (options,
// numbers, texts in the core's cp1252), and the text the commands write (JSON
// strings and messages in UTF-8).

#include "cli.h"

#include "logstore/cp1252.h"
#include "logstore/daytime.h"
#include "logstore/shortstring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace vellum::cli {

namespace {

/// A number as the messages show it: whole numbers without decimals.
std::string numberText(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

std::string jsonEscaped(std::string_view utf8)
{
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string oneLine(std::string_view text)
{
    std::string line(text);
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    return ShownText(line);
}

bool isSubcommandName(std::string_view word)
{
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

/// Whether message starts with the command's first word, alone or with a
/// subcommand: "geo: ", "cty build: ".
bool namesCommand(std::string_view message, std::string_view command)
{
    std::string_view group = command.substr(0, command.find(' '));
    if (group.empty() || message.substr(0, group.size()) != group)
        return false;
    std::string_view rest = message.substr(group.size());
    if (rest.substr(0, 2) == ": ")
        return true;
    std::size_t colon = rest.find(": ");
    return rest.substr(0, 1) == " " && colon != std::string_view::npos && isSubcommandName(rest.substr(1, colon - 1));
}

} // namespace

std::string FailureLine(std::string_view command, std::string_view message)
{
    std::string line = "vellum-cli: ";
    if (!command.empty() && !namesCommand(message, command))
        line.append(command).append(": ");
    return line + oneLine(message);
}

Answer CliNotifier::show(MessageKind kind, std::string_view text, Buttons buttons)
{
    if (kind == MessageKind::Error) {
        ++errors;
        std::cerr << FailureLine(command, text) << "\n";
    } else {
        std::cerr << (kind == MessageKind::Warning ? "warning: " : "") << oneLine(text) << "\n";
    }
    if (!answers.empty()) {
        Answer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
}

std::optional<std::string> CliContext::takeValue(const std::string &name)
{
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end())
        return std::nullopt;
    if (it + 1 == args.end())
        throw CliError("option " + name + " needs a value");
    std::string value = *(it + 1);
    args.erase(it, it + 2);
    return value;
}

std::string CliContext::takeOption(const std::string &name, const std::string &fallback)
{
    return takeValue(name).value_or(fallback);
}

std::string CliContext::takeText(const std::string &name, const std::string &fallback)
{
    std::optional<std::string> value = takeValue(name);
    return value ? TextArgument(*value, name) : fallback;
}

int CliContext::takeNumber(const std::string &name, int fallback, int low, int high)
{
    std::optional<std::string> value = takeValue(name);
    return value ? static_cast<int>(WholeNumber(*value, name, low, high)) : fallback;
}

double CliContext::takeReal(const std::string &name, double fallback, double low, double high)
{
    std::optional<std::string> value = takeValue(name);
    return value ? RealNumber(*value, name, low, high) : fallback;
}

bool CliContext::takeFlag(const std::string &name)
{
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end())
        return false;
    args.erase(it);
    return true;
}

const std::string &CliContext::arg(std::size_t index, const char *what) const
{
    if (index >= args.size())
        throw CliError(std::string("missing ") + what);
    return args[index];
}

std::string CliContext::text(std::size_t index, const char *what) const { return TextArgument(arg(index, what), what); }

namespace {

bool isCallLetter(unsigned char c)
{
    const bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool accented = (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A ||
                          c == 0x9C || c == 0x9E || c == 0x9F; // cp1252: À..ÿ, Š Œ Ž š œ ž Ÿ
    return ascii || accented;
}

} // namespace

std::string CallsignProblem(std::string_view call)
{
    if (call.empty())
        return "it is empty";
    bool letter = false;
    for (std::size_t i = 0; i < call.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(call[i]);
        letter = letter || isCallLetter(c);
        if (!isCallLetter(c) && !(c >= '0' && c <= '9') && c != '/' && c != '?')
            return "a call holds letters, digits and \"/\" only";
        if (c == '/' && (i == 0 || i + 1 == call.size() || call[i - 1] == '/'))
            return "a \"/\" stands between parts of the call";
    }
    // A prefix alone ("DL", "F") is looked up as the start of a call.
    if (!letter)
        return "a call holds at least one letter";
    return {};
}

std::string CallArgument(std::string_view utf8)
{
    std::string call = UpperAscii(TextArgument(utf8, "call"));
    if (std::string problem = CallsignProblem(call); !problem.empty())
        throw CliError("'" + std::string(utf8) + "' is no callsign: " + problem);
    return call;
}

long long WholeNumber(std::string_view text, const std::string &what, long long low, long long high)
{
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw CliError(what + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                       ", not '" + ShownText(text) + "'");
    return value;
}

double RealNumber(std::string_view text, const std::string &what, double low, double high)
{
    double value = 0;
    // from_chars reads "nan" and "inf" too: only finite values in range pass.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed |
                                                                                           std::chars_format::scientific);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < low || value > high)
        throw CliError(what + " takes a number from " + numberText(low) + " to " + numberText(high) + ", not '" +
                       ShownText(text) + "'");
    return value;
}

std::string TextArgument(std::string_view utf8, const std::string &what)
{
    int replaced = 0;
    std::string text = Utf8ToCp1252(utf8, &replaced);
    if (replaced > 0)
        std::cerr << "warning: " << what << ": " << replaced
                  << " character(s) the program's character set (Windows-1252) lacks are kept as '?'\n";
    return text;
}

std::string JsonString(std::string_view cp1252Text) { return jsonEscaped(Cp1252ToUtf8(cp1252Text)); }

std::string JsonUtf8String(std::string_view utf8Text) { return jsonEscaped(ShownText(utf8Text)); }

std::string ShownText(std::string_view text) { return IsWellFormedUtf8(text) ? std::string(text) : Cp1252ToUtf8(text); }

std::uint16_t IsoDateArgument(const std::string &text)
{
    std::optional<std::uint16_t> day;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        day = ParseDate(text, DateFormat::YearMonthDay);
    if (!day)
        throw CliError("invalid date '" + ShownText(text) + "' (YYYY-MM-DD, 1900-03-02 to 2079-06-05)");
    return *day;
}

std::string IsoDateText(std::uint16_t day) { return FormatDate(day, DateFormat::YearMonthDay, false); }

} // namespace vellum::cli
