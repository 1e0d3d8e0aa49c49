#pragma once
// What the QSO form offers in each mode, and what its report fields take as typed.

#include "program/qsomode.h"

namespace vellum {

/// Whether the form shows a logged QSO (Browse, Filtered): Delete, Update and
/// Confirm/Label act on it, and the scroll bar moves through the log.
bool ShowsLoggedQso(QsoWindowMode mode);

/// Whether every list starts with a blank item, meaning "no condition" (search entry).
bool ListsOfferBlank(QsoWindowMode mode);

/// What a report field takes as typed, as a regular expression, for the report
/// length of the mode (QsoEntry::ReportLength): "59" for two, "599", "59A" or a dB
/// report ("-12") for three.
const char *ReportPicture(int length);

} // namespace vellum
