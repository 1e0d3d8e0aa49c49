// vellum-screenshots: pictures of the QSO window for the documentation. Runs the
// whole program on a fresh program directory with the screen defaults of the
// screen it runs on (set its resolution with QT_FONT_DPI on the offscreen
// platform) and saves the QSO window, with a QSO being entered, as a PNG.
// With --screen it logs a few QSOs as a new user would, opens the country panel,
// the WPX panel and the same-call window, and saves the whole screen (run it on
// an X server, e.g. xvfb-run with QT_QPA_PLATFORM=xcb, to see where they go).
// With --first-start it starts the program as its main does in a new directory (a new
// user's first start, the setup's Personal page up), opens the companions a user opens
// beside the QSO window, waits until they are placed by their frames and saves the
// whole screen (run it under a window manager to see the frames).
// With --online it starts the program so, with Club Log set up at a stand-in
// service (URL), logs QSOs of which the service takes some, refuses one and keeps
// others waiting, and saves the main bar with the QSO window (its panel counting
// them) and the outbox window opened by a click on that panel.
//
//   vellum-screenshots [--screen | --first-start] OUTPUT.png
//   vellum-screenshots --online URL STATUS.png OUTBOX.png

#include "Fprogram.h"
#include "Fstartedprogram.h"

#include "host/Fwindowhost.h"
#include "config/configrules.h"
#include "logstore/qsodata.h"
#include "online/logbooksettings.h"
#include "qso/Fqso.h"
#include "qso/qsoentry.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace vellum;

namespace {

/// Types a QSO into the window as a user would, so that the picture shows a working window.
void typeQso(QsoEntry &entry)
{
    const std::pair<QsoField, const char *> typed[] = {{QsoField::Call, "DL1ABC"},
                                                       {QsoField::RstSent, "599"},
                                                       {QsoField::RstRcvd, "579"},
                                                       {QsoField::QsoNote, "Hans, nice signal"}};
    for (const auto &[field, text] : typed) {
        entry.Entered(field);
        entry.Edit(field, text);
        entry.Leave(field);
    }
}

/// A few QSOs logged in real time, then the first call typed again: the companions
/// show what the log holds for it.
void logQsos(TMainForm &main, QsoEntry &entry)
{
    const char *calls[] = {"DL1ABC", "JA1XYZ", "DL1ABC"};
    const char *bands[] = {"20m", "20m", "40m"};
    entry.AddRealTime();
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        const auto &items = entry.Items(QsoList::Band);
        for (std::size_t band = 0; band < items.size(); ++band)
            if (items[band] == bands[i])
                entry.Choose(QsoList::Band, static_cast<int>(band));
        entry.Entered(QsoField::Call);
        entry.Edit(QsoField::Call, calls[i]);
        entry.Leave(QsoField::Call);
        entry.EnterPressed();
        main.AppIdle();
    }
    entry.Entered(QsoField::Call);
    entry.Edit(QsoField::Call, "DL1ABC");
    entry.Leave(QsoField::Call);
    main.AppIdle();
}

/// A new user's first start with the companions open: the whole screen.
int firstStartPicture(const char *output)
{
    qputenv("VELLUM_DEFAULT_DATA", VELLUM_DEFAULT_DATA_DIR);
    test::TempDir dir("first-start");
    test::StartedProgram program(dir.path(), test::StartedProgram::Boxes::Scripted);
    TMainForm &main = *program.main;
    if (!test::RunUntil([&] { return main.QsoWindow() && main.QsoWindow()->isVisible(); })) {
        std::fprintf(stderr, "vellum-screenshots: no QSO window\n");
        return 1;
    }
    if (!test::OpenPlacedCompanions(main))
        std::fprintf(stderr, "vellum-screenshots: the windows did not settle in time\n");
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(output))) {
        std::fprintf(stderr, "vellum-screenshots: cannot write %s\n", output);
        return 1;
    }
    std::printf("%s: a first start on %s\n", output, qPrintable(QGuiApplication::platformName()));
    return 0;
}

bool savePart(const QRect &wanted, const char *output)
{
    const QRect area = wanted.intersected(QGuiApplication::primaryScreen()->geometry());
    if (QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(QString::fromLocal8Bit(output)))
        return true;
    std::fprintf(stderr, "vellum-screenshots: cannot write %s\n", output);
    return false;
}

/// The online logbooks at work: the main bar's panel and the outbox.
int onlinePictures(const char *serviceUrl, const char *statusOutput, const char *outboxOutput)
{
    qputenv("VELLUM_DEFAULT_DATA", VELLUM_DEFAULT_DATA_DIR);
    test::TempDir dir("online");
    test::StartedProgram::SaveSettingsWithOwnCall(dir.path(), "QQ1XYZ");
    LogbookSettings online;
    online.clubLogEnabled = true;
    online.clubLog = {"0beec7b5ea3f0fdbc95d0dd47f3c5bc275da8a33", "op@example.org", "app-password", "QQ1XYZ"};
    online.clubLogUrl = serviceUrl;
    SaveLogbookSettings(online, dir.file("SAVE/LOGBOOKS.CFG"), dir.file("SAVE/CLUBLOG.CFG"));
    test::StartedProgram program(dir.path(), test::StartedProgram::Boxes::Scripted);
    TMainForm &main = *program.main;
    if (!test::RunUntil([&] { return main.QsoWindow() && main.QsoWindow()->isVisible(); })) {
        std::fprintf(stderr, "vellum-screenshots: no QSO window\n");
        return 1;
    }
    test::WaitForPlaces(main);
    auto *panel = main.findChild<QLabel *>(QStringLiteral("OnlinePanel"));
    for (const char *call : {"DL1ABC", "JA1XYZ", "G4ABC", "F5BADX", "W1AW", "K1ABC", "VK2XY"})
        if (!test::TypeQso(main, QString::fromLatin1(call)))
            std::fprintf(stderr, "vellum-screenshots: %s was not logged\n", call);
    if (!panel ||
        !test::RunUntil(
            [&] { return panel->text() == QStringLiteral("Online: 3 queued \u00b7 3 sent \u00b7 1 failed"); }, 20000)) {
        std::fprintf(stderr, "vellum-screenshots: the panel did not count the QSOs: \"%s\" (%s) in %s\n",
                     panel ? qPrintable(panel->text()) : "none", panel ? qPrintable(panel->toolTip()) : "",
                     main.Log() ? main.Log()->LogFileName().c_str() : "no log");
        return 1;
    }
    test::RunFor(500);
    const QRect bar = main.frameGeometry();
    const QRect qso = main.QsoWindow()->frameGeometry();
    if (!savePart(QRect(bar.topLeft(), QSize(bar.width(), qso.bottom() - bar.top() + 1)), statusOutput))
        return 1;
    QTest::mouseClick(panel, Qt::LeftButton);
    QWidget *outbox = nullptr;
    test::RunUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "OutboxWindow" && widget->isVisible())
                outbox = widget;
        return outbox != nullptr;
    });
    if (!outbox) {
        std::fprintf(stderr, "vellum-screenshots: no outbox window\n");
        return 1;
    }
    outbox->raise();
    test::WaitForPlaces(main);
    test::RunFor(800);
    if (!savePart(outbox->frameGeometry(), outboxOutput))
        return 1;
    std::printf("%s, %s: the online logbooks on %s\n", statusOutput, outboxOutput,
                qPrintable(QGuiApplication::platformName()));
    return 0;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-start") == 0)
        return firstStartPicture(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--online") == 0)
        return onlinePictures(argv[2], argv[3], argv[4]);
    bool wholeScreen = argc == 3 && std::strcmp(argv[1], "--screen") == 0;
    if (argc != 2 && !wholeScreen) {
        std::fprintf(stderr, "usage: vellum-screenshots [--screen | --first-start] OUTPUT.png\n"
                             "       vellum-screenshots --online URL STATUS.png OUTBOX.png\n");
        return 2;
    }
    const char *output = argv[argc - 1];
    int ppi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    test::TestProgram program(VELLUM_DEFAULT_DATA_DIR, "screenshots");
    ResetScreenDefaults(program.config, ppi); // as a first start on this screen
    program.config.LASTLOG = "<none>";
    program.config.Personal_Callsign = "QQ1XYZ";
    program.config.QsoWindowSize = wholeScreen ? 0 : 5; // a new user's window, or every row of fields
    for (int band = 1; band < 16; ++band)
        program.config.StationBands[static_cast<std::size_t>(band)] = 1;
    TMainForm &main = program.Start({RegisterQsoWindows});
    program.chooser.answers = {QString::fromStdString(program.SaveFile("DEMO.VLL"))};
    main.NewClick();
    TQsoWindowBase *window = main.QsoWindow();
    if (!window || !window->Entry()) {
        std::fprintf(stderr, "vellum-screenshots: no QSO window\n");
        return 1;
    }
    QPixmap picture;
    if (wholeScreen) {
        for (int companion : {0, 11, 4}) // country, WPX, same call
            main.Host().OpenCompanion(static_cast<CompanionId>(companion));
        logQsos(main, *window->Entry());
        settle(500);
        picture = QGuiApplication::primaryScreen()->grabWindow(0);
    } else {
        typeQso(*window->Entry());
        QApplication::processEvents();
        picture = window->grab();
    }
    if (!picture.save(QString::fromLocal8Bit(output))) {
        std::fprintf(stderr, "vellum-screenshots: cannot write %s\n", output);
        return 1;
    }
    std::printf("%s: %d ppi, scale %d %%\n", output, ppi, int(program.config.F_FormScale));
    return 0;
}
