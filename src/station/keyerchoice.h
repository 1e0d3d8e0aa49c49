#pragma once
// Which keyer keys the CW: the key line of a serial or parallel port (the CW
// settings of the configuration, as before), a K1EL WinKeyer, cwdaemon, or the
// radio's own keyer through the rig daemon. The configuration record has no
// room for it, so the choice lives beside it in SAVE/KEYER.CFG ("key=value"
// lines: keyer, winkeyer_device, cwdaemon_host, cwdaemon_port, cwdaemon_start,
// cwdaemon_device); a missing file is the key line.

#include <optional>
#include <string>
#include <string_view>

namespace vellum {

enum class KeyerKind { KeyLine, WinKeyer, CwDaemon, Radio };

/// "line", "winkeyer", "cwdaemon", "radio".
std::string_view KeyerKindName(KeyerKind kind);
std::optional<KeyerKind> KeyerKindFromName(std::string_view name);
/// For the user: "Key line (serial or parallel port)", "WinKeyer", "cwdaemon", "The radio's keyer (rig daemon)".
std::string_view KeyerKindTitle(KeyerKind kind);

inline constexpr int DefaultCwDaemonPort = 6789;

struct KeyerChoice {
    KeyerKind kind = KeyerKind::KeyLine;
    std::string winKeyerDevice; ///< e.g. /dev/ttyUSB0
    std::string cwDaemonHost = "localhost";
    int cwDaemonPort = DefaultCwDaemonPort;
    bool startCwDaemon = false; ///< the program starts cwdaemon itself on cwDaemonDevice
    std::string cwDaemonDevice; ///< the device cwdaemon keys (its -d), when the program starts it
    bool operator==(const KeyerChoice &) const = default;

    /// What the choice lacks, for the user ("the WinKeyer's device"); empty when it can key.
    std::string Missing() const;
};

std::string KeyerChoiceFileName(); ///< SAVE/KEYER.CFG
/// The choice of the file; the key line when it is missing or says nothing usable.
KeyerChoice LoadKeyerChoice(const std::string &fileName);
/// Written whole or not at all; throws EFileError when it cannot be written.
void SaveKeyerChoice(const KeyerChoice &choice, const std::string &fileName);

/// A keyer named on the command line: "line", "winkeyer:DEVICE", "cwdaemon" or
/// "cwdaemon:HOST" or "cwdaemon:HOST:PORT", "radio". Nothing, with the reason in
/// problem, for anything else.
std::optional<KeyerChoice> ParseKeyerSpec(std::string_view spec, std::string &problem);

} // namespace vellum
