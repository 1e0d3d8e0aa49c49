#pragma once
// The window host: the registry of companion and tool windows, typed messages
// handled after the current event, and the menu items, idle hooks and status
// panels that subsystems register. Every subsystem's windows meet the program
// here; none of them includes the main window.

#include "Fqsowindow.h"

#include "config/companions.h"

#include <QEvent>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAbstractItemView;
class QKeyEvent;
class QLabel;
class QScrollBar;

namespace vellum {

class ProgramContext;
class QsoEntry;
class TQsoData;
class UserNotifier;
class WindowServices;
struct SetupChanges;
struct TConfigRecord;

/// Messages handled after the current event. A message already waiting is not
/// queued again: one delivery serves the whole run of requests.
enum class HostMessage {
    QsoWindowOpened,   ///< a log's QSO window was made
    QsoWindowClosed,   ///< the QSO window went with its log
    WindowsRescaled,   ///< the screen or the scale changed: the summary panels lay out again
    QsoEntryChanged,   ///< call, prefix, band or mode changed: the custom award list follows
    CloseLogRequested, ///< the QSO window was closed by the user: the log closes
    SettingsChanged,   ///< the setup dialog saved new settings: menus, caption and windows follow them
    LogChanged,        ///< the open log or its award standing changed
    PeriodicBackup,    ///< the main window's periodic backup ran (data kept beside the log saves with it)
    BackupDue,         ///< saved data other than the log changed: the backup countdown starts
    StartupCheck,      ///< the first idle step, when the settings ask for a check at start-up
};

/// When a setup step runs while saving new settings puts them in force.
enum class SetupPhase {
    Stop,   ///< before the new settings are copied in: what must not run on settings changing underneath it stops
    Start,  ///< after they are copied in: what stopped starts again with them
    Follow, ///< after the windows followed the new scale and award settings
    Check,  ///< the choices are checked: a step takes back a choice nothing can serve
};

/// A step of saving new settings, registered by the subsystem that owns what it
/// stops, starts or checks. The steps of a phase run by their order (steps of the
/// same order as they were added); each reads what changed and may correct the
/// settings in force.
struct SetupStep {
    QString name; ///< what it does, e.g. "stop the device"
    SetupPhase phase;
    int order = 0;
    std::function<void(const SetupChanges &changes, TConfigRecord &live)> run;
};

class WindowHost : public QObject {
    Q_OBJECT
public:
    WindowHost(ProgramContext &context, WindowServices &windows, QWidget *mainWindow);
    ~WindowHost() override;

    ProgramContext &Context() const { return m_context; }
    WindowServices &Windows() const { return m_windows; }
    UserNotifier &Notifier() const;
    QWidget *MainWindow() const { return m_mainWindow; }

    // --- the QSO window ---
    using QsoWindowMaker = std::function<TQsoWindowBase *(TQsoData &log, WindowHost &host)>;
    /// What shows a log; without a maker the log is shown read-only.
    void SetQsoWindowMaker(QsoWindowMaker maker) { m_qsoWindowMaker = std::move(maker); }
    /// Makes the QSO window of a log, opens the companions that were open when the last one
    /// closed and posts QsoWindowOpened.
    TQsoWindowBase *OpenQsoWindow(TQsoData &log);
    /// Closes the companions (remembering which were open) and the QSO window.
    void CloseQsoWindow();
    TQsoWindowBase *QsoWindow() const { return m_qsoWindow.data(); }
    /// The entry core of the QSO window; null without one.
    QsoEntry *Entry() const;
    /// Raises the QSO window and gives it the focus (the F9 key anywhere in the program).
    void FocusQsoWindow();
    /// Raises the QSO window and puts the focus into its call field (at start-up, and
    /// after a question asked while the log opened).
    void FocusQsoCall();

    // --- companion windows ---
    using CompanionMaker = std::function<QWidget *(WindowHost &host)>;
    void RegisterCompanion(CompanionId id, CompanionMaker maker);
    /// Shows the open companion again, or makes it; false when nothing could be made.
    bool OpenCompanion(CompanionId id);
    QWidget *Companion(CompanionId id) const;
    /// Puts a new companion window at its saved place with the program's fonts and scale.
    void PlaceCompanion(CompanionId id, QWidget *window);
    /// A companion window closes: its place is stored and its entry emptied.
    void CompanionClosed(CompanionId id, QWidget *window);
    void RequestRefresh(CompanionId id);
    void RequestRefreshAll();
    void RequestHighlightAll();
    /// Direction and distance changed: the QSO window shows it and the companions that follow it refresh.
    void SetLocationChanged() { m_locationChanged = true; }
    /// The companion refreshes whenever direction and distance changed.
    void FollowLocation(CompanionId id) { entry(id).followsLocation = true; }

    // --- messages ---
    /// Handlers of a message run in the order registered; a handler with a receiver
    /// goes when the receiver is destroyed.
    void Handle(HostMessage message, QObject *receiver, std::function<void()> handler);
    void Post(HostMessage message);
    /// While held, posted messages wait: a question asked while a log opens (the
    /// journal's recovery question) comes before the windows that follow the opening,
    /// and none of them opens behind it. Holds nest; the last release posts what waited,
    /// in order.
    void HoldMessages() { ++m_holdDepth; }
    void ReleaseMessages();
    /// Adds a step of saving new settings; it goes with its receiver.
    void AddSetupStep(QObject *receiver, SetupStep step);
    /// Runs the live steps of a phase in their order; a phase nobody registered for does nothing.
    void RunSetupSteps(SetupPhase phase, const SetupChanges &changes, TConfigRecord &live);
    /// The names of the live steps of a phase, in the order they run.
    std::vector<QString> SetupStepNames(SetupPhase phase) const;
    /// Makes row the active row of the table after the current event.
    void PostSetTableRow(int row, QAbstractItemView *table);
    /// The requester gets a DeferReplyEvent (carrying the code) after the events already
    /// queued; a run of identical requests gets one answer.
    void PostDeferRequest(int code, QObject *requester);
    static const QEvent::Type DeferReplyEvent;

    // --- menus, idle work, status panels ---
    struct MenuItem {
        QString menu;       ///< the main window's menu, e.g. "&File"
        QString name;       ///< the action's object name
        QString caption;
        QKeySequence key;
        std::function<void()> action;
        QString after = {}; ///< the object name of the item it follows; empty: with the other registered items
        /// When the item is enabled (null: always); asked again on QsoMenusChanged.
        std::function<bool()> enabled = nullptr;
        /// A check item: whether it is checked (null: no check item); asked with enabled.
        std::function<bool()> checked = nullptr;
        /// A caption that changes ("Start ..." / "Stop ..."); null: the caption above.
        std::function<QString()> currentCaption = nullptr;
    };
    /// An item of the main window's menus ("&File", "R&adio"); the main window adds it at
    /// once if its menus exist. Its enabling, caption and check mark are asked again on
    /// QsoMenusChanged; a menu whose items are all disabled is disabled; an item with a
    /// key works from every window of the program.
    void AddMenuItem(MenuItem item);
    const std::vector<MenuItem> &MenuItems() const { return m_menuItems; }
    /// An item of the QSO window's menus ("&QSO", "Sort", "F&ilter", "&Labels", "&Window",
    /// "&Reports", ...), or of a submenu of one ("&Reports/DXCC"): QSO windows made from now on show it. The QSO window
    /// keeps the documented order of its items; a name it does not know goes to the end of its menu.
    void AddQsoMenuItem(MenuItem item) { m_qsoMenuItems.push_back(std::move(item)); }
    const std::vector<MenuItem> &QsoMenuItems() const { return m_qsoMenuItems; }
    /// What decides the enabling of registered QSO window items changed: the QSO window asks again.
    void QsoMenusChanged() { emit qsoMenusChanged(); }
    void AddIdleHook(QObject *receiver, std::function<void()> hook);
    /// A step of the program's end, run by the main window before it writes the
    /// settings: a subsystem stops its services, keeps its files and stores what
    /// the settings hold of it. Steps run in the order they were added.
    void AddExitStep(QObject *receiver, std::function<void()> step);
    void RunExitSteps();
    /// A log is being read: windows that look things up in it wait.
    void SetLogReading(bool reading) { m_logReading = reading; }
    bool LogReading() const { return m_logReading; }
    /// The file named on the command line ("/S"): read by the subsystem that
    /// registered a reader, when there is one; false when nobody takes it.
    void SetCommandLineFileReader(QObject *receiver, std::function<void(const std::string &)> reader);
    bool FeedCommandLineFile(const std::string &fileName);
    /// A key pressed in the QSO window is offered to this handler before the window's own
    /// handling; true when it took the key. The handler goes with its receiver.
    void SetQsoKeyHandler(QObject *receiver, std::function<bool(const QKeyEvent &)> handler);
    bool QsoKeyPressed(const QKeyEvent &key);
    /// "Special Keys": F1 to F8 of the QSO window send macros, and the QSO window
    /// moves its own F2, F3, F5 and F8 items to Shift (Search Using Old Filter to Ctrl+F8).
    bool SpecialKeys() const { return m_specialKeys; }
    void SetSpecialKeys(bool on);
    /// The idle work: the requested companion refreshes and highlights, then the hooks.
    void RunIdle();
    void SetStatusPanel(const QString &name, QLabel *panel);
    QLabel *StatusPanel(const QString &name) const;
    void SetScrollBar(QScrollBar *bar) { m_scrollBar = bar; }
    /// The scroll bar the QSO window browses with.
    QScrollBar *ScrollBar() const { return m_scrollBar; }
    /// The contest sequence number in the M_Nr panel; 0 hides it.
    void ShowContestNumber(int number);

    // --- the main window's one-second clock ---
    /// The main window's clock update (its time panel, the QSO window, then clockTicked).
    void SetClockUpdate(std::function<void()> update) { m_clockUpdate = std::move(update); }
    /// Runs the clock update now rather than at the next tick.
    void RunClockUpdate();

    /// Whether every window shown was placed again by its frame once the window manager
    /// framed it (at once without one, or on the offscreen platform).
    bool PlacesSettled() const { return m_unsettled.empty(); }
    /// Called by the clock update: windows that follow the clock hear the UTC day and time.
    void ClockTicked(std::uint16_t day, std::int32_t seconds) { emit clockTicked(day, seconds); }

signals:
    void menuItemAdded(const MenuItem &item);
    void qsoMenusChanged();
    /// The clock ticked (every second): UTC day number and seconds of the day.
    void clockTicked(std::uint16_t day, std::int32_t seconds);

protected:
    void customEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CompanionSlot {
        QPointer<QWidget> window;
        CompanionMaker maker;
        bool refreshRequest = false;
        bool highlightRequest = false;
        bool placeSaved = false; ///< the window came up at its saved place
        bool followsLocation = false; ///< refreshed when direction and distance changed
        QRect settledFrame;           ///< the frame given once framed (the move may still be on its way)
    };
    struct Handler {
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        std::function<void()> run;
    };
    CompanionSlot &entry(CompanionId id) { return m_companions[static_cast<std::size_t>(id)]; }
    const CompanionSlot &entry(CompanionId id) const { return m_companions[static_cast<std::size_t>(id)]; }
    void closeCompanions();
    void reopenCompanions();
    /// Moves a companion just shown off the QSO window's menu bar and call field; once
    /// settled, clear of the companions already placed by their frames (settledOnly).
    QRect keepClearOfQsoWindow(CompanionId id, QWidget *window, bool settledOnly = false);
    /// A window just shown is placed again once the window manager framed it: only then
    /// are its title bar and borders, and those of the windows it keeps clear of, known.
    void settleWhenFramed(QWidget *window);
    /// Places the windows that the window manager framed since (or all of them, when
    /// none frames them in time): the QSO window clear of the main bar, then each new
    /// companion clear of the QSO window's call row.
    void settle(bool framesOrNot);
    /// A window of its own that opens without a place of its own (a non-modal dialog
    /// such as the first-start setup page, which would open centred over the main bar)
    /// goes where a companion would: clear of the main bar and the QSO window.
    void placeNewWindow(QWidget *window);
    /// Moves a window the host placed clear of the QSO window (made shorter when that lets it fit below).
    void placeClearOfQsoWindow(QWidget *window);
    bool isCompanion(const QWidget *window) const;
    bool settled(const QWidget *window) const;
    void deliver(HostMessage message);
    static std::vector<Handler> live(std::vector<Handler> handlers);

    ProgramContext &m_context;
    WindowServices &m_windows;
    QWidget *m_mainWindow;
    QsoWindowMaker m_qsoWindowMaker;
    QPointer<TQsoWindowBase> m_qsoWindow;
    std::array<CompanionSlot, CompanionCount> m_companions;
    bool m_locationChanged = false;
    std::map<HostMessage, std::vector<Handler>> m_handlers;
    struct RegisteredSetupStep {
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        SetupStep step;
        bool live() const { return !hasReceiver || receiver; }
    };
    /// The live steps of a phase in the order they run.
    std::vector<RegisteredSetupStep> setupSteps(SetupPhase phase) const;
    std::vector<RegisteredSetupStep> m_setupSteps;
    std::vector<HostMessage> m_pending;
    std::vector<QPointer<QWidget>> m_unsettled; ///< shown, not yet placed by its frame
    /// Windows placed clear of the QSO window before it settled: placed again when it has.
    std::vector<QPointer<QWidget>> m_placedBeforeSettling;
    bool m_settleQueued = false;
    std::vector<HostMessage> m_held; ///< posted while held: sent on the last release
    int m_holdDepth = 0;
    std::vector<std::pair<int, QPointer<QObject>>> m_deferPending;
    std::vector<MenuItem> m_menuItems;
    std::vector<MenuItem> m_qsoMenuItems;
    std::vector<Handler> m_idleHooks;
    std::vector<Handler> m_exitSteps;
    QPointer<QObject> m_qsoKeyReceiver;
    std::function<bool(const QKeyEvent &)> m_qsoKeyHandler;
    bool m_specialKeys = false;
    bool m_logReading = false;
    QPointer<QObject> m_fileReceiver;
    std::function<void(const std::string &)> m_fileReader;
    std::map<QString, QPointer<QLabel>> m_panels;
    QScrollBar *m_scrollBar = nullptr;
    std::function<void()> m_clockUpdate;
};

} // namespace vellum
