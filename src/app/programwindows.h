#pragma once
// What the program's start does before its main window exists, shared by the program
// and the tests that start it as a user does: the program directory made ready (and
// whether this is a first start), and the windows every subsystem registers.
// Header only: whoever includes it links the subsystems' window libraries.

#include "host/Fwindowhost.h"
#include "logstore/programdir.h"
#include "program/logsession.h"

#include "calendar/Fcalendar.h"
#include "callbook/Fextdatalookup.h"
#include "cluster/Fcluster.h"
#include "country/Freferencemenu.h"
#include "ctyeditor/Fctyed.h"
#include "exchange/Fimportexport.h"
#include "geo/Fsunwindows.h"
#include "labels/Flabeleditor.h"
#include "logbook/Flogbook.h"
#include "online/Fonlinewindows.h"
#include "qslservice/Fqslwindows.h"
#include "qso/Fqso.h"
#include "reports/Freports.h"
#include "setup/Fsetupactions.h"
#include "station/Fstation.h"
#include "station/psk/Fpsk31.h"
#include "weaksignal/Fweaksignal.h"
#include "worldmap/Fworldmap.h"

#include <string>

namespace vellum {

/// Makes dir the program directory (PrepareProgramDir); whether this is a first start:
/// nobody set the program up here and nobody logged here either (a directory that
/// holds a log or its journal is no first start, even without settings).
inline bool PrepareProgramDirForStart(const std::string &dir)
{
    return PrepareProgramDir(dir).newConfiguration && !LogSession::LogFound();
}

/// Each subsystem with windows registers them once.
inline void RegisterProgramWindows(WindowHost &host)
{
    RegisterQsoWindows(host);
    RegisterLabelWindows(host);
    RegisterExchangeWindows(host);
    RegisterSetupWindows(host);
    RegisterStationWindows(host);
    RegisterClusterWindows(host);
    RegisterPskWindows(host);
    RegisterWeakSignalWindows(host);
    RegisterLogbookWindows(host);
    RegisterReportWindows(host);
    RegisterCalendarWindows(host);
    RegisterCountryEditorWindows(host);
    RegisterReferenceEditors(host);
    RegisterWorldMapWindows(host);
    RegisterGeoWindows(host);
    RegisterCallbookWindows(host);
    RegisterQslServiceWindows(host);
    RegisterOnlineWindows(host);
}

} // namespace vellum
