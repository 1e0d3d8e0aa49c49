#pragma once
// The "Reports" menu of the QSO window: a submenu per award with its reports,
// "Contest" with the rate sheet, "Change Award Flags" and "Award Chart"; and the
// QSL tools of the "Labels" menu; "Award Confirmations..." of the File menu.

namespace vellum {

class WindowHost;

/// The report menus, the QSL tools and the confirmation settings below.
void RegisterReportWindows(WindowHost &host);
/// Loads which confirmations count for each award (SAVE/CONFIRM.CFG) into the
/// award model and adds "Award Confirmations..." to the File menu.
void RegisterConfirmationSettings(WindowHost &host);

} // namespace vellum
