#pragma once
// What a telnet terminal remembers of its sessions beyond the configuration record:
// the node it last connected to and whether to connect to it again when the program
// starts. Kept in SAVE/CLUSTER.INI beside the configuration, one section a terminal
// ("PACKET", "RTTY"), keys "LastNode" (the address line as chosen) and "Reconnect" (0 or 1).

#include "terminalsettings.h"

#include <string>

namespace vellum {

struct TerminalSession {
    std::string lastNode;   ///< the address list line last chosen (cp1252, as the core holds text); empty: none
    bool reconnect = false; ///< connect to lastNode when the terminal opens
};

/// SAVE/CLUSTER.INI of the program directory.
std::string TerminalSessionFileName();
/// The terminal's session; the defaults when the file, its section or a key is missing
/// or the file cannot be read.
TerminalSession LoadTerminalSession(const std::string &file, TerminalKind kind);
/// Writes the terminal's section, keeping the other's. Throws EFileError when the file
/// cannot be written (the old file stays).
void StoreTerminalSession(const std::string &file, TerminalKind kind, const TerminalSession &session);

} // namespace vellum
