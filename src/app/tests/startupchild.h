#pragma once
// The parts the start-up tests run in a child process (this test binary started again
// with VELLUM_STARTUP_CHILD set).

#include <QString>

#include <string>

namespace vellum::test {

/// The child's part `part` in the program directory dir; the exit code of the child.
/// "log-five": types five QSOs into the QSO window of a start, writes "logged 5" and
/// waits to be killed. "place-companions": opens the companions of the QSO window and
/// writes where the windows are once placed ("PHASE NAME x y width height"), then "done";
/// with VELLUM_STARTUP_PICTURE set, a picture of the screen of the first start goes there.
int RunStartupChild(const QString &part, const std::string &dir);

} // namespace vellum::test
