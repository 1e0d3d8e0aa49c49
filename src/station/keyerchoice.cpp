#include "station/keyerchoice.h"

#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "logstore/settinglines.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace vellum {

namespace {

struct KindName {
    KeyerKind kind;
    std::string_view name;
    std::string_view title;
};

constexpr KindName KindNames[] = {
    {KeyerKind::KeyLine, "line", "Key line (serial or parallel port)"},
    {KeyerKind::WinKeyer, "winkeyer", "WinKeyer"},
    {KeyerKind::CwDaemon, "cwdaemon", "cwdaemon"},
    {KeyerKind::Radio, "radio", "The radio's keyer (rig daemon)"},
};

std::optional<int> portNumber(std::string_view text)
{
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::string oneLine(std::string text)
{
    for (char &c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

std::string_view KeyerKindName(KeyerKind kind)
{
    for (const KindName &each : KindNames)
        if (each.kind == kind)
            return each.name;
    return "line";
}

std::optional<KeyerKind> KeyerKindFromName(std::string_view name)
{
    for (const KindName &each : KindNames)
        if (each.name == name)
            return each.kind;
    return std::nullopt;
}

std::string_view KeyerKindTitle(KeyerKind kind)
{
    for (const KindName &each : KindNames)
        if (each.kind == kind)
            return each.title;
    return KindNames[0].title;
}

std::string KeyerChoice::Missing() const
{
    if (kind == KeyerKind::WinKeyer && winKeyerDevice.empty())
        return "the WinKeyer's device";
    if (kind == KeyerKind::CwDaemon && cwDaemonHost.empty())
        return "cwdaemon's host";
    if (kind == KeyerKind::CwDaemon && startCwDaemon && cwDaemonDevice.empty())
        return "the device cwdaemon keys";
    return {};
}

std::string KeyerChoiceFileName() { return SaveDir() + "/KEYER.CFG"; }

KeyerChoice LoadKeyerChoice(const std::string &fileName)
{
    KeyerChoice choice;
    ReadSettingLines(fileName, [&choice](std::string_view key, const std::string &value) {
        if (key == "keyer")
            choice.kind = KeyerKindFromName(value).value_or(KeyerKind::KeyLine);
        else if (key == "winkeyer_device")
            choice.winKeyerDevice = value;
        else if (key == "cwdaemon_host")
            choice.cwDaemonHost = value;
        else if (key == "cwdaemon_port")
            choice.cwDaemonPort = portNumber(value).value_or(DefaultCwDaemonPort);
        else if (key == "cwdaemon_start")
            choice.startCwDaemon = value == "1";
        else if (key == "cwdaemon_device")
            choice.cwDaemonDevice = value;
    });
    return choice;
}

void SaveKeyerChoice(const KeyerChoice &choice, const std::string &fileName)
{
    const std::string text =
        "keyer=" + std::string(KeyerKindName(choice.kind)) + "\nwinkeyer_device=" + oneLine(choice.winKeyerDevice) +
        "\ncwdaemon_host=" + oneLine(choice.cwDaemonHost) + "\ncwdaemon_port=" + std::to_string(choice.cwDaemonPort) +
        "\ncwdaemon_start=" + (choice.startCwDaemon ? "1" : "0") +
        "\ncwdaemon_device=" + oneLine(choice.cwDaemonDevice) + "\n";
    WriteWholeFile(fileName, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), false);
}

std::optional<KeyerChoice> ParseKeyerSpec(std::string_view spec, std::string &problem)
{
    KeyerChoice choice;
    const std::size_t colon = spec.find(':');
    const std::string_view name = spec.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? std::string_view() : spec.substr(colon + 1);
    const std::optional<KeyerKind> kind = KeyerKindFromName(name);
    if (!kind) {
        problem = "unknown keyer '" + std::string(spec) + "' (line, winkeyer:DEVICE, cwdaemon[:HOST[:PORT]], radio)";
        return std::nullopt;
    }
    choice.kind = *kind;
    switch (*kind) {
    case KeyerKind::WinKeyer:
        if (rest.empty()) {
            problem = "winkeyer needs its device: winkeyer:/dev/ttyUSB0";
            return std::nullopt;
        }
        choice.winKeyerDevice = std::string(rest);
        return choice;
    case KeyerKind::CwDaemon: {
        if (rest.empty())
            return choice;
        const std::size_t portColon = rest.rfind(':');
        choice.cwDaemonHost = std::string(rest.substr(0, portColon));
        if (portColon != std::string_view::npos) {
            const std::optional<int> port = portNumber(rest.substr(portColon + 1));
            if (!port) {
                problem = "cwdaemon's port is a number from 1 to 65535, not '" +
                          std::string(rest.substr(portColon + 1)) + "'";
                return std::nullopt;
            }
            choice.cwDaemonPort = *port;
        }
        if (choice.cwDaemonHost.empty()) {
            problem = "cwdaemon needs a host: cwdaemon:localhost:6789";
            return std::nullopt;
        }
        return choice;
    }
    case KeyerKind::KeyLine:
    case KeyerKind::Radio:
        if (!rest.empty()) {
            problem = std::string(name) + " takes nothing after it, not '" + std::string(rest) + "'";
            return std::nullopt;
        }
        return choice;
    }
    return choice;
}

} // namespace vellum
