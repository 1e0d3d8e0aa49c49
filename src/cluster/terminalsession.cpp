#include "terminalsession.h"

#include "config/inifile.h"
#include "logstore/paths.h"

namespace vellum {

namespace {

const char *sectionOf(TerminalKind kind) { return kind == TerminalKind::Packet ? "PACKET" : "RTTY"; }
constexpr const char *LastNodeKey = "LastNode";
constexpr const char *ReconnectKey = "Reconnect";

} // namespace

std::string TerminalSessionFileName() { return SaveDir() + "/CLUSTER.INI"; }

TerminalSession LoadTerminalSession(const std::string &file, TerminalKind kind)
{
    TerminalSession session;
    try {
        const TIniFile ini(file);
        session.lastNode = ini.ReadString(sectionOf(kind), LastNodeKey, "");
        session.reconnect = ini.ReadBool(sectionOf(kind), ReconnectKey, false);
    } catch (const std::exception &) {
        return {}; // an unreadable file: nothing remembered, nothing connects by itself
    }
    return session;
}

void StoreTerminalSession(const std::string &file, TerminalKind kind, const TerminalSession &session)
{
    TIniFile ini(file);
    ini.WriteString(sectionOf(kind), LastNodeKey, session.lastNode);
    ini.WriteBool(sectionOf(kind), ReconnectKey, session.reconnect);
    ini.UpdateFile();
}

} // namespace vellum
