#pragma once
// What saving the setup dialog changed (SetupChanges): the settings before
// and after compared.

#include "config/configrecord.h"
#include "program/setupchanges.h"

namespace vellum {

/// Compares the settings before and after the dialog. The rotator type and the
/// daemon address count only while a QSO window exists (the rotator turns only
/// for it); its port always.
SetupChanges CompareSetup(const TConfigRecord &before, const TConfigRecord &after, bool qsoWindowOpen);

} // namespace vellum
