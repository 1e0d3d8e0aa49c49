#include "Fwindowhost.h"

#include "program/programcontext.h"
#include "Fwindowservices.h"

#include "config/configrecord.h"
#include "logstore/startuptrace.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace vellum {

namespace {

constexpr QEvent::Type HostMessageEvent = static_cast<QEvent::Type>(QEvent::User + 1025);
constexpr QEvent::Type SetTableRowEvent = static_cast<QEvent::Type>(QEvent::User + 1024);
constexpr QEvent::Type DeferRequestEvent = static_cast<QEvent::Type>(QEvent::User + 1026);

class HostMessageNote : public QEvent {
public:
    explicit HostMessageNote(HostMessage message) : QEvent(HostMessageEvent), message(message) {}
    HostMessage message;
};

class SetTableRow : public QEvent {
public:
    SetTableRow(int row, QAbstractItemView *table) : QEvent(SetTableRowEvent), row(row), table(table) {}
    int row;
    QPointer<QAbstractItemView> table;
};

class DeferMessage : public QEvent {
public:
    DeferMessage(QEvent::Type type, int code, QObject *requester) : QEvent(type), code(code), requester(requester) {}
    int code;
    QPointer<QObject> requester;
};

} // namespace

const QEvent::Type WindowHost::DeferReplyEvent = static_cast<QEvent::Type>(QEvent::User + 1027);

WindowHost::WindowHost(ProgramContext &context, WindowServices &windows, QWidget *mainWindow)
    : QObject(mainWindow), m_context(context), m_windows(windows), m_mainWindow(mainWindow)
{
    // Windows of the main window that open without a place of their own are placed here.
    qApp->installEventFilter(this);
    Handle(HostMessage::WindowsRescaled, nullptr, [this] {
        for (CompanionSlot &companion : m_companions)
            if (auto *window = dynamic_cast<CompanionWindow *>(companion.window.data()); window && window->IsSummaryPanel())
                companion.refreshRequest = true;
    });
}

WindowHost::~WindowHost()
{
    // The subsystems' objects are the host's children: they go while the host is
    // whole, as their destructors may still use it (a companion stores its place, the
    // station lets go of the radio's port lines and tells the keyer).
    while (!children().isEmpty())
        delete children().constFirst();
}

UserNotifier &WindowHost::Notifier() const { return m_context.Notifier(); }

// --- the QSO window ----------------------------------------------------------------

TQsoWindowBase *WindowHost::OpenQsoWindow(TQsoData &log)
{
    CloseQsoWindow();
    if (!m_qsoWindowMaker)
        return nullptr;
    m_qsoWindow = m_qsoWindowMaker(log, *this);
    if (!m_qsoWindow)
        return nullptr;
    startuptrace::Mark("QSO window made");
    m_qsoWindow->show();
    settleWhenFramed(m_qsoWindow);
    reopenCompanions();
    startuptrace::Mark("companion windows opened");
    Post(HostMessage::QsoWindowOpened);
    return m_qsoWindow;
}

void WindowHost::CloseQsoWindow()
{
    if (!m_qsoWindow)
        return;
    closeCompanions(); // they show this window's log: they go with it
    delete m_qsoWindow.data();
    m_qsoWindow = nullptr;
    Post(HostMessage::QsoWindowClosed);
}

QsoEntry *WindowHost::Entry() const { return m_qsoWindow ? m_qsoWindow->Entry() : nullptr; }

void WindowHost::FocusQsoWindow()
{
    if (!m_qsoWindow)
        return;
    m_qsoWindow->raise();
    m_qsoWindow->activateWindow();
    // Keep the field the user was in; only a window without one gets the focus itself.
    if (QWidget *field = m_qsoWindow->focusWidget())
        field->setFocus();
    else
        m_qsoWindow->setFocus();
}

void WindowHost::FocusQsoCall()
{
    if (!m_qsoWindow)
        return;
    m_qsoWindow->raise();
    m_qsoWindow->activateWindow();
    m_qsoWindow->FocusCallField();
}

// --- companion windows --------------------------------------------------------------

void WindowHost::RegisterCompanion(CompanionId id, CompanionMaker maker) { entry(id).maker = std::move(maker); }

bool WindowHost::OpenCompanion(CompanionId id)
{
    CompanionSlot &companion = entry(id);
    if (companion.window) {
        companion.window->show();
        companion.window->raise();
        return true;
    }
    QWidget *window = companion.maker ? companion.maker(*this) : nullptr;
    if (!window)
        return false;
    companion.window = window;
    companion.settledFrame = QRect();
    companion.refreshRequest = true;
    companion.highlightRequest = false;
    window->show();
    keepClearOfQsoWindow(id, window);
    settleWhenFramed(window);
    return true;
}

QRect WindowHost::keepClearOfQsoWindow(CompanionId id, QWidget *window, bool settledOnly)
{
    // Placed once shown: only then does the window have the size it opens at.
    if (!m_qsoWindow || !m_qsoWindow->isVisible())
        return window->frameGeometry();
    std::vector<QRect> taken;
    for (const CompanionSlot &other : m_companions) {
        if (!other.window || other.window == window || !other.window->isVisible())
            continue;
        if (!settledOnly)
            taken.push_back(other.window->frameGeometry());
        else if (settled(other.window))
            taken.push_back(other.settledFrame.isValid() ? other.settledFrame : other.window->frameGeometry());
    }
    return m_windows.KeepClearOf(window, entry(id).placeSaved, m_qsoWindow->frameGeometry(),
                                 m_qsoWindow->KeepClearArea(), taken);
}

namespace {

/// How long a window waits for the window manager's frame before it is placed as it is
/// (a display without a window manager never frames it).
constexpr int FrameWaitMs = 1500;

/// The window manager framed the window: its frame is larger than the window itself.
/// Without frames (offscreen) the frame is known as it is.
bool framed(const QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    return window->frameGeometry() != window->geometry();
}

} // namespace

bool WindowHost::settled(const QWidget *window) const
{
    return std::none_of(m_unsettled.begin(), m_unsettled.end(),
                        [window](const QPointer<QWidget> &w) { return w.data() == window; });
}

void WindowHost::settleWhenFramed(QWidget *window)
{
    if (!window || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return; // no frames: placed for good when shown
    if (settled(window))
        m_unsettled.push_back(window);
    window->installEventFilter(this);
    if (m_mainWindow) // the windows keep clear of its frame
        m_mainWindow->installEventFilter(this);
    QTimer::singleShot(FrameWaitMs, this, [this] { settle(true); });
}

bool WindowHost::isCompanion(const QWidget *window) const
{
    return std::any_of(m_companions.begin(), m_companions.end(),
                       [window](const CompanionSlot &slot) { return slot.window.data() == window; });
}

void WindowHost::placeNewWindow(QWidget *window)
{
    constexpr const char *Placed = "vellumPlacedByHost";
    if (!window->isWindow() || window == m_mainWindow || window == m_qsoWindow || isCompanion(window) ||
        window->windowModality() != Qt::NonModal || window->property(Placed).isValid() ||
        window->property("vellumWindowPos").isValid()) // it keeps a saved place of its own
        return;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Dialog && type != Qt::Window && type != Qt::Tool)
        return;
    window->setProperty(Placed, true);
    if (!m_qsoWindow || !m_qsoWindow->isVisible())
        return;
    if (!settled(m_qsoWindow))
        m_placedBeforeSettling.emplace_back(window);
    placeClearOfQsoWindow(window);
}

void WindowHost::placeClearOfQsoWindow(QWidget *window)
{
    std::vector<QRect> taken;
    for (const CompanionSlot &other : m_companions)
        if (other.window && other.window->isVisible())
            taken.push_back(other.window->frameGeometry());
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    QRect frame = window->frameGeometry();
    // A window taller than the room below the QSO window is made to fit there when
    // it can be that small: placed over the QSO window it would stand under it
    // (the QSO window is raised whenever the user works in it) with its top hidden.
    const int room = area.bottom() - m_qsoWindow->frameGeometry().bottom();
    const int fitting = room - (frame.height() - window->height());
    if (frame.height() > room && fitting > 0 && window->minimumSizeHint().height() <= fitting &&
        window->minimumHeight() <= fitting) {
        frame.setHeight(frame.height() - (window->height() - fitting));
        window->resize(window->width(), fitting);
    }
    window->move(CompanionPlace(frame.size(), m_qsoWindow->frameGeometry(), m_qsoWindow->KeepClearArea(), taken, area)
                     .topLeft());
}

bool WindowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched->parent() == m_mainWindow)
        placeNewWindow(static_cast<QWidget *>(watched));
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (!m_settleQueued && !m_unsettled.empty() &&
            (watched == m_mainWindow || !settled(qobject_cast<QWidget *>(watched)))) {
            // After the event: the window's frame margins follow the window manager's note.
            m_settleQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_settleQueued = false;
                settle(false);
            });
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowHost::settle(bool framesOrNot)
{
    std::erase_if(m_unsettled, [](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
    auto ready = [framesOrNot](const QWidget *window) { return framesOrNot || framed(window); };
    // The QSO window first, by the main bar's frame: the companions keep clear of it.
    if (m_qsoWindow && !settled(m_qsoWindow)) {
        if (!ready(m_qsoWindow) || (m_mainWindow && !ready(m_mainWindow)))
            return;
        m_windows.KeepOnScreen(m_qsoWindow);
        std::erase(m_unsettled, QPointer<QWidget>(m_qsoWindow.data()));
        m_qsoWindow->removeEventFilter(this);
        // The QSO window may have moved (below the main bar's frame): what was placed clear of it goes again,
        // after the companions have been placed (they keep clear of the QSO window first).
        QTimer::singleShot(0, this, [this] {
            for (const QPointer<QWidget> &window : std::exchange(m_placedBeforeSettling, {}))
                if (window && window->isVisible() && m_qsoWindow)
                    placeClearOfQsoWindow(window);
        });
    }
    for (int i = 0; i < CompanionCount; ++i) {
        auto id = static_cast<CompanionId>(i);
        QWidget *window = Companion(id);
        if (!window || settled(window) || !ready(window))
            continue;
        entry(id).settledFrame = keepClearOfQsoWindow(id, window, true);
        std::erase(m_unsettled, QPointer<QWidget>(window));
        window->removeEventFilter(this);
    }
}

QWidget *WindowHost::Companion(CompanionId id) const { return entry(id).window.data(); }

void WindowHost::PlaceCompanion(CompanionId id, QWidget *window)
{
    entry(id).placeSaved = m_windows.RestoreWindowPos(window, CompanionPosition(id));
    m_windows.ApplyWindowStyle(window);
}

void WindowHost::CompanionClosed(CompanionId id, QWidget *window)
{
    m_windows.SaveWindowPos(window, CompanionPosition(id));
    if (entry(id).window == window)
        entry(id).window = nullptr;
}

void WindowHost::closeCompanions()
{
    TConfigRecord &config = m_context.Config();
    for (int i = 0; i < CompanionCount; ++i) {
        auto id = static_cast<CompanionId>(i);
        QWidget *window = Companion(id);
        config.WindowPos[static_cast<std::size_t>(CompanionPosition(id))].Open = window != nullptr;
        delete window;
        entry(id).window = nullptr;
    }
}

void WindowHost::reopenCompanions()
{
    const TConfigRecord &config = m_context.Config();
    for (int i = 0; i < CompanionCount; ++i) {
        auto id = static_cast<CompanionId>(i);
        if (config.WindowPos[static_cast<std::size_t>(CompanionPosition(id))].Open)
            OpenCompanion(id);
    }
}

void WindowHost::RequestRefresh(CompanionId id) { entry(id).refreshRequest = true; }

void WindowHost::RequestRefreshAll()
{
    for (CompanionSlot &companion : m_companions)
        companion.refreshRequest = true;
}

void WindowHost::RequestHighlightAll()
{
    for (CompanionSlot &companion : m_companions)
        companion.highlightRequest = true;
}

void WindowHost::SetCommandLineFileReader(QObject *receiver, std::function<void(const std::string &)> reader)
{
    m_fileReceiver = receiver;
    m_fileReader = std::move(reader);
}

bool WindowHost::FeedCommandLineFile(const std::string &fileName)
{
    if (!m_fileReceiver || !m_fileReader)
        return false;
    m_fileReader(fileName);
    return true;
}

void WindowHost::RunClockUpdate()
{
    if (m_clockUpdate)
        m_clockUpdate();
}

void WindowHost::RunIdle()
{
    if (m_qsoWindow && m_locationChanged) {
        m_locationChanged = false;
        m_qsoWindow->ShowLocation();
        for (CompanionSlot &companion : m_companions)
            if (companion.followsLocation)
                companion.refreshRequest = true;
    }
    for (CompanionSlot &entry : m_companions) {
        auto *companion = dynamic_cast<CompanionWindow *>(entry.window.data());
        if (!companion)
            continue;
        if (entry.refreshRequest) {
            entry.refreshRequest = entry.highlightRequest = false;
            companion->RefreshCompanion();
        } else if (entry.highlightRequest && companion->IsSummaryPanel()) {
            entry.highlightRequest = false;
            companion->HighlightCompanion();
        }
    }
    m_idleHooks = live(std::move(m_idleHooks));
    for (std::size_t i = 0; i < m_idleHooks.size(); ++i) // a hook may add another
        if (!m_idleHooks[i].hasReceiver || m_idleHooks[i].receiver)
            m_idleHooks[i].run();
}

// --- messages -----------------------------------------------------------------------

std::vector<WindowHost::Handler> WindowHost::live(std::vector<Handler> handlers)
{
    std::erase_if(handlers, [](const Handler &h) { return h.hasReceiver && !h.receiver; });
    return handlers;
}

void WindowHost::Handle(HostMessage message, QObject *receiver, std::function<void()> handler)
{
    m_handlers[message].push_back({receiver, receiver != nullptr, std::move(handler)});
}

void WindowHost::Post(HostMessage message)
{
    auto &handlers = m_handlers[message];
    handlers = live(std::move(handlers));
    if (handlers.empty())
        return; // nobody listens: nothing to deliver
    if (std::find(m_pending.begin(), m_pending.end(), message) != m_pending.end())
        return; // the message already waiting serves this request too
    m_pending.push_back(message);
    if (m_holdDepth > 0)
        m_held.push_back(message);
    else
        QCoreApplication::postEvent(this, new HostMessageNote(message));
}

void WindowHost::ReleaseMessages()
{
    if (m_holdDepth == 0 || --m_holdDepth > 0)
        return;
    for (HostMessage message : std::exchange(m_held, {}))
        QCoreApplication::postEvent(this, new HostMessageNote(message));
}

void WindowHost::deliver(HostMessage message)
{
    std::erase(m_pending, message);
    std::vector<Handler> handlers = live(m_handlers[message]); // a handler may register others
    for (const Handler &handler : handlers)
        if (!handler.hasReceiver || handler.receiver)
            handler.run();
}

void WindowHost::AddSetupStep(QObject *receiver, SetupStep step)
{
    m_setupSteps.push_back({receiver, receiver != nullptr, std::move(step)});
}

std::vector<WindowHost::RegisteredSetupStep> WindowHost::setupSteps(SetupPhase phase) const
{
    std::vector<RegisteredSetupStep> steps;
    for (const RegisteredSetupStep &registered : m_setupSteps)
        if (registered.step.phase == phase && registered.step.run && registered.live())
            steps.push_back(registered);
    std::stable_sort(steps.begin(), steps.end(), [](const RegisteredSetupStep &a, const RegisteredSetupStep &b) {
        return a.step.order < b.step.order;
    });
    return steps;
}

void WindowHost::RunSetupSteps(SetupPhase phase, const SetupChanges &changes, TConfigRecord &live)
{
    // A copy: a step may add steps, or end the receiver of a later one.
    for (const RegisteredSetupStep &registered : setupSteps(phase))
        if (registered.live())
            registered.step.run(changes, live);
}

std::vector<QString> WindowHost::SetupStepNames(SetupPhase phase) const
{
    std::vector<QString> names;
    for (const RegisteredSetupStep &registered : setupSteps(phase))
        names.push_back(registered.step.name);
    return names;
}

void WindowHost::PostSetTableRow(int row, QAbstractItemView *table)
{
    QCoreApplication::postEvent(this, new SetTableRow(row, table));
}

void WindowHost::PostDeferRequest(int code, QObject *requester)
{
    for (const auto &[pendingCode, pendingRequester] : m_deferPending)
        if (pendingCode == code && pendingRequester == requester)
            return; // the answer already on its way serves this request too
    m_deferPending.emplace_back(code, requester);
    QCoreApplication::postEvent(this, new DeferMessage(DeferRequestEvent, code, requester));
}

void WindowHost::customEvent(QEvent *event)
{
    if (event->type() == HostMessageEvent) {
        deliver(static_cast<HostMessageNote *>(event)->message);
    } else if (event->type() == SetTableRowEvent) {
        auto *message = static_cast<SetTableRow *>(event);
        if (message->table && message->table->model()) {
            message->table->setCurrentIndex(message->table->model()->index(message->row, 0));
            message->table->viewport()->update();
        }
    } else if (event->type() == DeferRequestEvent) {
        auto *message = static_cast<DeferMessage *>(event);
        std::erase_if(m_deferPending,
                      [&](const auto &p) { return p.first == message->code && p.second == message->requester; });
        if (message->requester)
            QCoreApplication::postEvent(message->requester, new DeferMessage(DeferReplyEvent, message->code, nullptr));
    } else {
        QObject::customEvent(event);
    }
}

// --- menus, idle hooks, panels ------------------------------------------------------

void WindowHost::AddMenuItem(MenuItem item)
{
    m_menuItems.push_back(item);
    emit menuItemAdded(m_menuItems.back());
}

void WindowHost::AddIdleHook(QObject *receiver, std::function<void()> hook)
{
    m_idleHooks.push_back({receiver, receiver != nullptr, std::move(hook)});
}

void WindowHost::AddExitStep(QObject *receiver, std::function<void()> step)
{
    m_exitSteps.push_back({receiver, receiver != nullptr, std::move(step)});
}

void WindowHost::RunExitSteps()
{
    for (const Handler &step : live(std::exchange(m_exitSteps, {})))
        step.run();
}

void WindowHost::SetQsoKeyHandler(QObject *receiver, std::function<bool(const QKeyEvent &)> handler)
{
    m_qsoKeyReceiver = receiver;
    m_qsoKeyHandler = std::move(handler);
}

bool WindowHost::QsoKeyPressed(const QKeyEvent &key)
{
    return m_qsoKeyReceiver && m_qsoKeyHandler && m_qsoKeyHandler(key);
}

void WindowHost::SetSpecialKeys(bool on)
{
    if (on == m_specialKeys)
        return;
    m_specialKeys = on;
    QsoMenusChanged();
}

void WindowHost::SetStatusPanel(const QString &name, QLabel *panel) { m_panels[name] = panel; }

QLabel *WindowHost::StatusPanel(const QString &name) const
{
    auto it = m_panels.find(name);
    return it == m_panels.end() ? nullptr : it->second.data();
}

void WindowHost::ShowContestNumber(int number)
{
    if (QLabel *panel = StatusPanel(QStringLiteral("M_Nr"))) {
        panel->setText(number > 0 ? QString::number(number) : QString());
        panel->setVisible(number > 0);
    }
}

} // namespace vellum
