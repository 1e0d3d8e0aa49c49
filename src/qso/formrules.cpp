#include "formrules.h"

namespace vellum {

bool ShowsLoggedQso(QsoWindowMode mode) { return mode == QsoWindowMode::Browse || mode == QsoWindowMode::Filtered; }

bool ListsOfferBlank(QsoWindowMode mode) { return mode == QsoWindowMode::SearchEntry; }

const char *ReportPicture(int length) { return length == 2 ? "[0-9]{0,2}" : "[-+][0-9]{0,2}|[0-9]{0,2}[0-9A-Za-z]?"; }

} // namespace vellum
