#pragma once
// The downloads and tqsl for programs without an event loop of their own
// (vellum-cli): each call waits until it has ended. No Qt in this header; the
// network and process side is Fqslnetwork.h.

#include "lotwupload.h"
#include "qrzconfirmfetch.h"
#include "qslquery.h"
#include "qslsettings.h"

#include <string>
#include <vector>

namespace vellum {

/// Downloads what the service confirmed since the settings' last download and
/// waits for it (the settings' time limit for each request). Makes the Qt
/// application object when there is none.
QslDownload WaitForQslDownload(QslService service, const QslServiceSettings &settings);

/// Fetches every page of the user's QRZ.com logbook and waits for it (the
/// settings' time limit for each request).
QrzFetchResult WaitForQrzFetch(const QrzFetchSettings &settings);

/// Runs the program with the arguments and waits for it, without a time limit (tqsl
/// may wait for the certificate's password): how it ended and what it printed.
TqslRun WaitForProgram(const std::string &program, const std::vector<std::string> &arguments);

} // namespace vellum
