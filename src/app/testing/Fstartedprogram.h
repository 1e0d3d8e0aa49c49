#pragma once
// The program started in a program directory as its main does (the directory made
// ready, a first start decided, the stored settings read, the windows of every
// subsystem registered, the idle work run by the event loop), for the start-up tests
// and the pictures of a first start.

#include "app/Fmain.h"

#include "config/companions.h"
#include "config/configrecord.h"
#include "country/countrydata.h"
#include "logstore/services.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace vellum::test {

/// Runs the event loop (and with it the idle work, as the program's loop does) until
/// done() holds, at most limitMs; whether it holds.
bool RunUntil(const std::function<bool()> &done, int limitMs = 30000);
/// Runs the event loop for ms.
void RunFor(int ms);

class StartedProgram {
public:
    /// Message boxes: real ones (QMessageBox, as the program shows them) or answered
    /// Yes/Ok from a script.
    enum class Boxes { Real, Scripted };
    /// mainOut, when given, learns the main window as soon as it exists.
    StartedProgram(const std::string &dir, Boxes boxes, TMainForm **mainOut = nullptr);
    ~StartedProgram();

    /// Makes dir a program directory whose stored settings name an own call (a user
    /// who saved the setup).
    static void SaveSettingsWithOwnCall(const std::string &dir, const char *call);

    bool firstStart = false;
    int programEnded = 0; ///< how often the main window asked to end the program
    RecordingNotifier notifier;
    TConfigRecord config;
    TCountryData countries;
    std::unique_ptr<TMainForm> main;
};

/// The companions a user opens beside the QSO window: country, same call, logbook,
/// zone, WPX, sunrise/sunset and the world map.
inline constexpr std::array<CompanionId, 7> PlacedCompanions = {
    CompanionId::Country, CompanionId::SameCall, CompanionId::Logbook, CompanionId::Zone,
    CompanionId::Wpx,     CompanionId::Sun,      CompanionId::World};

/// Types a call into the QSO window's call field and presses Return, as a user logs a
/// QSO; whether the log got it.
bool TypeQso(TMainForm &main, const QString &call);

/// Waits until every window shown is placed by its frame and the window manager carried
/// out the moves; false when they did not settle in time.
bool WaitForPlaces(TMainForm &main);

/// Opens the PlacedCompanions as the QSO window's "Window" menu does and waits for their
/// places; false when they did not settle in time.
bool OpenPlacedCompanions(TMainForm &main);

} // namespace vellum::test
