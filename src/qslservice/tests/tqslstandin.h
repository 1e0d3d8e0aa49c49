#pragma once
// A stand-in for tqsl in batch mode, as a shell script: it keeps its arguments and
// the file it was given, prints tqsl's own status messages to stderr (the QSOs it
// leaves out named by the line of the file that holds their call, as tqsl names
// them), may wait first (as tqsl waits for the certificate's password), and ends
// with the status given.

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vellum::test {

struct TqslStandIn {
    int status = 0;
    /// Calls whose QSO tqsl names, with its message ("Already Uploaded QSO suppressed", ...).
    std::vector<std::pair<std::string, std::string>> named;
    /// Further message lines (before the final status).
    std::vector<std::string> lines;
    /// Seconds it waits before it signs.
    int waitSeconds = 0;
};

/// Writes the script as program (mode 0755); it keeps its arguments in keep/arguments.txt,
/// the upload file as keep/uploaded.adi and its process id in keep/pid.txt.
inline void WriteTqslStandIn(const std::string &program, const std::string &keep, const TqslStandIn &tqsl)
{
    std::ofstream out(program);
    out << "#!/bin/sh\necho $$ > '" << keep << "/pid.txt'\n"
        << "for a in \"$@\"; do echo \"$a\"; done > '" << keep << "/arguments.txt'\n"
        << "for a in \"$@\"; do last=\"$a\"; done\ncp \"$last\" '" << keep << "/uploaded.adi'\n"
        << "say() { echo \"10:15:02 AM: $1\" >&2; }\n"
        << "say 'TQSL Version 2.6.5'\n";
    if (tqsl.waitSeconds > 0)
        out << "trap 'kill $! 2>/dev/null; exit 143' TERM\nsleep " << tqsl.waitSeconds << " & wait $!\n";
    out << "say 'Signing using Callsign DL1XYZ, DXCC Entity FEDERAL REPUBLIC OF GERMANY'\n";
    for (const auto &[call, problem] : tqsl.named)
        out << "line=$(grep -n '>" << call << "' \"$last\" | head -1 | cut -d: -f1)\n"
            << "say \"Error: " << problem << " on line $line\"\ngrep '>" << call << "' \"$last\" >&2\n";
    for (const std::string &line : tqsl.lines)
        out << "say '" << line << "'\n";
    out << "say 'Final Status: (" << tqsl.status << ")'\nexit " << tqsl.status << "\n";
    out.close();
    ::chmod(program.c_str(), 0755);
}

/// Whether the program whose process id is in the file has ended (false while it
/// runs or when the file names none).
inline bool ProgramEnded(const std::string &pidFile)
{
    std::ifstream in(pidFile);
    pid_t pid = 0;
    in >> pid;
    return pid > 0 && ::kill(pid, 0) != 0;
}

} // namespace vellum::test
