#pragma once
// Ending a daemon the program started (rigctld, rotctld, cwdaemon): asked to
// end, and killed when it has not within a second.

class QProcess;

namespace vellum {

/// SIGTERM, then SIGKILL after a second; returns when the process has ended (or after another second).
void EndProcess(QProcess &process);

} // namespace vellum
