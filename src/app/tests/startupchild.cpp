#include "startupchild.h"

#include "app/testing/Fstartedprogram.h"

#include "logstore/paths.h"
#include "logstore/qsodata.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace vellum::test {

namespace {

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void sayRect(const char *phase, const std::string &name, const QRect &r)
{
    say(std::string(phase) + " " + name + " " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
        std::to_string(r.width()) + " " + std::to_string(r.height()));
}

QRect globalRect(const QWidget *widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

int logFiveAndWait(const std::string &dir)
{
    StartedProgram program(dir, StartedProgram::Boxes::Scripted);
    if (!RunUntil([&] { return program.main->QsoWindow() && program.main->Log(); }))
        return 3;
    const char *calls[] = {"DL1ABC", "JA1XYZ", "K1ABC", "VK2DEF", "G4GHI"};
    for (int i = 0; i < 5; ++i) {
        if (!TypeQso(*program.main, QString::fromLatin1(calls[i]))) {
            say("not logged: " + std::string(calls[i]) + " " +
                (program.notifier.shown.empty() ? "" : program.notifier.shown.back().text));
            return 4;
        }
        say("logged " + std::to_string(i + 1));
    }
    for (;;) // until the power goes
        RunFor(1000);
}

bool framed(const QWidget *window) { return window->frameGeometry() != window->geometry(); }

void sayPlaces(const char *phase, TMainForm &main)
{
    TQsoWindowBase *qso = main.QsoWindow();
    sayRect(phase, "main", main.frameGeometry());
    sayRect(phase, "clock", globalRect(main.findChild<QLabel *>(QStringLiteral("M_Time"))));
    sayRect(phase, "disk", globalRect(main.findChild<QLabel *>(QStringLiteral("PanDisk"))));
    sayRect(phase, "qso", qso->frameGeometry());
    sayRect(phase, "callrow", qso->KeepClearArea());
    if (framed(qso))
        sayRect(phase, "framed-qso", qso->frameGeometry());
    for (CompanionId id : PlacedCompanions)
        if (QWidget *window = main.Host().Companion(id))
            sayRect(phase, "companion-" + std::to_string(static_cast<int>(id)), window->frameGeometry());
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String("SetupDialog"))
            sayRect(phase, "setup", window->frameGeometry());
}

int placeCompanions(const std::string &dir)
{
    StartedProgram program(dir, StartedProgram::Boxes::Scripted);
    TMainForm &main = *program.main;
    if (!RunUntil([&] { return main.QsoWindow() && main.QsoWindow()->isVisible(); }))
        return 3;
    // A new user opens the companions from the QSO window's "Window" menu.
    if (!OpenPlacedCompanions(main))
        say("not settled");
    sayPlaces("first-start", main);
    if (const QString picture = qEnvironmentVariable("VELLUM_STARTUP_PICTURE"); !picture.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(picture);

    // A run before left the companions' places over the call row: they come back beside it.
    const QRect callRow = main.QsoWindow()->KeepClearArea();
    main.CloseClick();
    for (CompanionId id : PlacedCompanions) {
        TWindowPos &pos = main.ConfigRecord().WindowPos[static_cast<std::size_t>(CompanionPosition(id))];
        pos.Left = callRow.left() + 20;
        pos.Top = callRow.bottom() - 10;
        if (pos.Width == 0) {
            pos.Width = 300;
            pos.Height = 200;
        }
        pos.Open = true;
    }
    main.OpenLogFile(QString::fromStdString(DefaultLogFileName()));
    if (!main.QsoWindow() || !WaitForPlaces(main))
        say("not settled after the restart");
    sayPlaces("saved-over-call-row", main);
    say("done");
    return 0;
}

} // namespace

int RunStartupChild(const QString &part, const std::string &dir)
{
    try {
        if (part == QLatin1String("log-five"))
            return logFiveAndWait(dir);
        if (part == QLatin1String("place-companions"))
            return placeCompanions(dir);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "startup child: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "startup child: no part %s\n", qPrintable(part));
    return 2;
}

} // namespace vellum::test
