#include "Fstartedprogram.h"

#include "app/programwindows.h"

#include "config/configfile.h"
#include "config/systemlocale.h"
#include "country/countryfile.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace vellum::test {

namespace {

ScreenInfo currentScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return {screen ? static_cast<std::int32_t>(screen->logicalDotsPerInch()) : 96,
            screen ? screen->size().width() : 1280};
}

} // namespace

bool RunUntil(const std::function<bool()> &done, int limitMs)
{
    // The program's event loop, which runs the idle work whenever it would wait.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void RunFor(int ms)
{
    RunUntil([] { return false; }, ms);
}

StartedProgram::StartedProgram(const std::string &dir, Boxes boxes, TMainForm **mainOut)
{
    firstStart = PrepareProgramDirForStart(dir);
    UseLocaleDateSeparator();
    config = BuiltInConfig();
    LoadConfig(config, DataFileName(DataFile::Config), currentScreen(), notifier);
    if (!LoadCountryFile(countries, notifier))
        throw std::runtime_error("the default country file cannot be read");
    MainFormOptions options;
    options.firstStart = firstStart;
    options.notifier = boxes == Boxes::Real ? nullptr : &notifier;
    options.endProgram = [this] { ++programEnded; };
    main = std::make_unique<TMainForm>(config, countries, options);
    if (mainOut)
        *mainOut = main.get();
    RegisterProgramWindows(main->Host());
    main->FormShow();
}

StartedProgram::~StartedProgram() { main.reset(); }

void StartedProgram::SaveSettingsWithOwnCall(const std::string &dir, const char *call)
{
    PrepareProgramDir(dir);
    TConfigRecord settings = BuiltInConfig();
    settings.Personal_Callsign = call;
    SaveConfig(settings, DataFileName(DataFile::Config), currentScreen());
}

bool TypeQso(TMainForm &main, const QString &call)
{
    auto *field = main.QsoWindow() ? main.QsoWindow()->findChild<QLineEdit *>(QStringLiteral("FQso_Call")) : nullptr;
    if (!field || !main.Log())
        return false;
    const int before = main.Log()->Count();
    field->setFocus();
    QTest::keyClicks(field, call);
    QTest::keyClick(field, Qt::Key_Return);
    return RunUntil([&] { return main.Log()->Count() == before + 1; }, 10000);
}

bool WaitForPlaces(TMainForm &main)
{
    bool settled = RunUntil([&] { return main.Host().PlacesSettled(); }, 20000);
    RunFor(500); // the window manager carries out the last moves
    return settled;
}

bool OpenPlacedCompanions(TMainForm &main)
{
    for (CompanionId id : PlacedCompanions)
        main.Host().OpenCompanion(id);
    return WaitForPlaces(main);
}

} // namespace vellum::test
