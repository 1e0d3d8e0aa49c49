// vellum: the desktop program.

#include "Fabout.h"
#include "Fmain.h"
#include "singleinstance.h"
#include "vellumapp.h"

#include "programwindows.h"

#include "config/configfile.h"
#include "config/systemlocale.h"
#include "country/countrydata.h"
#include "country/countryfile.h"
#include "logstore/paths.h"
#include "logstore/startuptrace.h"
#include "logstore/version.h"

#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *Usage = "usage: vellum [--dir DIR] [LOG] [/F] [/S FILE]\n"
                              "The logbook and station-control program for radio amateurs who chase DX.\n"
                              "\n"
                              "  --dir DIR    the program directory: logs, settings and data (else $VELLUM_DIR,\n"
                              "               else ~/.local/share/vellum); a new one is filled with the default data\n"
                              "  LOG          the log to open at start (else the last one): a .VLL file, a relative\n"
                              "               name taken from the current directory, not from the program's SAVE/\n"
                              "  /F           fake mode: what is typed in the packet terminal goes to the spot list\n"
                              "  /S FILE      feeds the lines of FILE to the spot list as spots\n"
                              "  --help       shows this text\n"
                              "  --version    shows the program's version\n"
                              "\n"
                              "vellum-cli --help lists the command-line companion's commands over the same data.\n";

/// --help and --version answer before any window is made, without a display;
/// -1 when neither was asked.
int answerWithoutWindows(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vellum %s\n", vellum::ProgramVersion());
            return 0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace vellum;
    if (int answered = answerWithoutWindows(argc, argv); answered >= 0)
        return answered;
    VellumApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString dir;
    if (int at = static_cast<int>(arguments.indexOf(QStringLiteral("--dir"))); at >= 0 && at + 1 < arguments.size()) {
        dir = arguments[at + 1];
        arguments.remove(at, 2);
    }
    QString programDir = QString::fromStdString(ChooseProgramDir(dir.toStdString()));

    auto splash = std::make_unique<TSplashScreen>(false);
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    startuptrace::Mark("splash shown");

    bool firstStart = false;
    try {
        firstStart = PrepareProgramDirForStart(programDir.toStdString());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vellum: %s\n", e.what());
        return 1;
    }
    SingleInstance instance(programDir);
    if (!instance.acquire())
        return 0; // the running instance comes to the front

    QtNotifier notifier;
    QScreen *screen = QGuiApplication::primaryScreen();
    ScreenInfo info{screen ? static_cast<std::int32_t>(screen->logicalDotsPerInch()) : 120,
                    screen ? screen->size().width() : 1920};
    UseLocaleDateSeparator();
    TConfigRecord config = BuiltInConfig();
    LoadConfig(config, DataFileName(DataFile::Config), info, notifier);
    startuptrace::Mark("configuration read");
    TCountryData countries;
    if (!LoadCountryFile(countries, notifier))
        return 1; // the program cannot run without its country data; the box said which file
    startuptrace::Mark("country data read");

    MainFormOptions options;
    options.arguments = arguments;
    options.firstStart = firstStart;
    TMainForm main(config, countries, options);
    app.setMainForm(&main);
    RegisterProgramWindows(main.Host());
    QObject::connect(&instance, &SingleInstance::raiseRequested, &main, [&main] {
        main.showNormal();
        main.raise();
        main.activateWindow();
    });
    startuptrace::Mark("windows registered");
    main.FormShow();
    splash.reset();
    startuptrace::Mark("main window shown");
    return app.exec();
}
