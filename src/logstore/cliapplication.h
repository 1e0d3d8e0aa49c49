#pragma once
// (No Qt in this header.) The Qt application object for the calls that wait for the network, a serial
// device or a process in a program without an event loop of its own (vellum-cli).

namespace vellum {

/// Makes a QCoreApplication once when the program has none; does nothing otherwise.
void EnsureCoreApplication();

} // namespace vellum
