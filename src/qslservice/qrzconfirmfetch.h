#pragma once
// Fetching the user's QRZ.com logbook for its confirmations (qrzconfirm.h): the
// account of the online logbooks' settings and what a fetch of every page gives.
// No Qt in this header; the network side is Fqrzfetch.h, the waiting fetch for
// vellum-cli qslwaiting.h.

#include "qrzconfirm.h"

#include <string>

namespace vellum {

struct QrzFetchSettings {
    std::string apiKey;      ///< the logbook's API key (a secret: never in a message)
    std::string address;     ///< the API's address; empty: QRZ's own
    int timeoutSeconds = 30; ///< for each request
    int pageSize = QrzFetchPageSize;
};

/// The QRZ.com account of the online logbooks' settings (SAVE/LOGBOOKS.CFG of the
/// program directory). The fetch needs the key only: the account need not be
/// enabled for uploads.
QrzFetchSettings LoadQrzFetchSettings();

struct QrzFetchResult {
    bool ok = false;
    bool cancelled = false;
    std::string error; ///< with !ok: what failed, in one sentence without the key
    QslReport report;  ///< with ok: every QSO of the logbook, each once
    int pages = 0;     ///< the FETCH requests answered
};

} // namespace vellum
