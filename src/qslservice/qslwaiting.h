#pragma once
// The downloads and tqsl for programs without an event loop of their own
// (vellum-cli): each call waits until it has ended. No Qt in this header; the
// network and process side is Fqslnetwork.h.

#include "qslquery.h"
#include "qslsettings.h"

#include <string>
#include <vector>

namespace vellum {

/// Downloads what the service confirmed since the settings' last download and
/// waits for it (the settings' time limit for each request). Makes the Qt
/// application object when there is none.
QslDownload WaitForQslDownload(QslService service, const QslServiceSettings &settings);

/// Runs the program with the arguments and waits for it; its exit status, or -1 with
/// error set when it could not be started, crashed or ran out of time.
int WaitForProgram(const std::string &program, const std::vector<std::string> &arguments, int timeoutSeconds,
                   std::string &error);

} // namespace vellum
