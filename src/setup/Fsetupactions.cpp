#include "setup/Fsetupactions.h"

#include "setup/Fsetup.h"
#include "setup/setupchanges.h"

#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "host/Fwindowservices.h"
#include "config/configfile.h"
#include "config/configrules.h"
#include "config/configsettings.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>

#include <memory>

namespace vellum {

namespace {

/// Swallows the tool tips of every window while hints are off.
class HintFilter : public QObject {
public:
    using QObject::QObject;
    bool show = true;

protected:
    bool eventFilter(QObject *, QEvent *event) override { return !show && event->type() == QEvent::ToolTip; }
};

ScreenInfo currentScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {DesignPixelsPerInch, 1920};
    return {static_cast<std::int32_t>(screen->logicalDotsPerInch()), screen->size().width()};
}

void followWindowsAndAwards(WindowHost &host, const SetupChanges &changes)
{
    if (changes.screen) {
        const ScreenInfo screen = currentScreen();
        host.Windows().RescaleWindows(false, screen.pixelsPerInch, screen.width);
        host.Post(HostMessage::WindowsRescaled);
    }
    if (changes.awards) {
        if (TQsoData *log = host.Context().Log())
            log->InvalidateAwardTables();
        host.RequestRefreshAll();
    }
}

} // namespace

void ApplyShowHints(bool show)
{
    static QPointer<HintFilter> filter;
    if (!filter && qApp) {
        filter = new HintFilter(qApp);
        qApp->installEventFilter(filter);
    }
    if (filter)
        filter->show = show;
}

void PutSettingsInForce(WindowHost &host, const TConfigRecord &edited, bool iniMerged, const SetupChanges &alsoChanged)
{
    TConfigRecord &live = host.Context().Config();
    SetupChanges changes = CompareSetup(live, edited, host.QsoWindow() != nullptr);
    changes.radio = changes.radio || alsoChanged.radio;
    changes.rotator = changes.rotator || alsoChanged.rotator;
    changes.awards = changes.awards || alsoChanged.awards;
    const std::string previousCall = live.Personal_Callsign.str();
    host.RunSetupSteps(SetupPhase::Stop, changes, live);
    live = edited;
    host.RunSetupSteps(SetupPhase::Start, changes, live);
    followWindowsAndAwards(host, changes);
    host.RunSetupSteps(SetupPhase::Follow, changes, live);
    host.RunSetupSteps(SetupPhase::Check, changes, live);
    if (changes.ownCall || iniMerged)
        ApplyOwnCall(live, previousCall);
    host.Context().SettingsChanged();
    try {
        SaveConfig(live, DataFileName(DataFile::Config), currentScreen());
    } catch (const std::exception &e) {
        host.Notifier().error(std::string("The settings are in force but could not be saved:\r") + e.what());
    }
    ApplyShowHints(live.DefQSO_ShowHints);
    host.Post(HostMessage::SettingsChanged);
}

bool RunSetupDialog(WindowHost &host, const QString &page)
{
    TSetupDialog dialog(host, nullptr, host.MainWindow());
    dialog.ShowPage(page);
    return dialog.exec() == QDialog::Accepted;
}

void RegisterSetupWindows(WindowHost &host)
{
    ApplyShowHints(host.Context().Config().DefQSO_ShowHints);
    host.AddMenuItem({QStringLiteral("&File"), QStringLiteral("Preferences1"), QStringLiteral("Preferences"), {},
                      [&host] { RunSetupDialog(host, QStringLiteral("Personal")); }, QStringLiteral("Info1")});
    // A new user sets call and locator before the first QSO: the Personal page opens
    // once a run, without blocking, when a log opens and no own call is set.
    auto asked = std::make_shared<bool>(false);
    host.Handle(HostMessage::QsoWindowOpened, &host, [&host, asked] {
        if (*asked || !host.Context().SettingsOf<PersonalSettings>().callsign.empty())
            return;
        *asked = true;
        auto *dialog = new TSetupDialog(host, nullptr, host.MainWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->ShowPage(QStringLiteral("Personal"));
        // Shown beside the other windows, not modal over the main window: File > Exit
        // and the QSO window stay within reach while the user fills it in.
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
        if (QWidget *call = dialog->findChild<QWidget *>(QStringLiteral("Personal_Callsign")))
            call->setFocus();
    });
}

} // namespace vellum
