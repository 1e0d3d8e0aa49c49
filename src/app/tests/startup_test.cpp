// The program started as a user starts it, in a program directory of its own, with the
// windows of every subsystem: a new user who logged before saving the setup and lost
// power (the logging process killed with SIGKILL), where the focus is at start-up, and
// where the windows go under a real window manager (Xvfb and openbox).
//
// The logging process and the process under the window manager are this test binary
// started again with VELLUM_STARTUP_CHILD set; its main runs the child's part then.

#include "startupchild.h"

#include "app/Fmain.h"
#include "app/testing/Fstartedprogram.h"
#include "app/vellumapp.h"

#include "logstore/qsodata.h"
#include "setup/Fsetup.h"
#include "testsupport/tempdir.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

namespace vellum {
namespace {

using test::StartedProgram;

/// This binary started again as a child that runs `part` in the program directory dir.
class Child {
public:
    Child(const char *part, const std::string &dir, QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
    {
        env.insert(QStringLiteral("VELLUM_STARTUP_CHILD"), QString::fromLatin1(part));
        env.insert(QStringLiteral("VELLUM_STARTUP_DIR"), QString::fromStdString(dir));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    /// Waits until the child wrote a line holding text; false when it ended first.
    bool waitForLine(const QString &text, int limitMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output.contains(text)) {
            if (process.state() == QProcess::NotRunning || timer.elapsed() > limitMs)
                return false;
            process.waitForReadyRead(200);
            output += QString::fromUtf8(process.readAllStandardOutput());
        }
        return true;
    }
    std::string errors() { return process.readAllStandardError().toStdString(); }

    QProcess process;
    QString output;
};

/// The box of the question asked now, when it is one.
QMessageBox *openQuestion() { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }

/// Answers the message boxes the program asks while it starts, from the event loop.
class BoxAnswerer : public QObject {
public:
    struct Seen {
        QString text;
        bool active = false;        ///< the box was the active window
        bool setupShown = false;    ///< the setup dialog was already up
        bool parentVisible = false; ///< it stood over a visible window
    };
    explicit BoxAnswerer(TMainForm *&main) : m_main(main)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::look);
        m_timer.start();
    }
    std::vector<Seen> seen;

private:
    void look()
    {
        QMessageBox *box = openQuestion();
        if (!box || !box->isVisible())
            return;
        // The window system makes it the active window a moment after it shows.
        if (box != m_waitingBox) {
            m_waitingBox = box;
            m_waited.start();
        }
        if (QApplication::activeWindow() != box && m_waited.elapsed() < 2000)
            return;
        Seen s;
        s.text = box->text();
        s.active = QApplication::activeWindow() == box;
        s.setupShown =
            m_main && m_main->findChild<TSetupDialog *>() && m_main->findChild<TSetupDialog *>()->isVisible();
        s.parentVisible = box->parentWidget() && box->parentWidget()->window()->isVisible();
        seen.push_back(s);
        QAbstractButton *button =
            box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok);
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    TMainForm *&m_main;
    QTimer m_timer;
    QPointer<QMessageBox> m_waitingBox;
    QElapsedTimer m_waited;
};

std::string describe(const std::vector<BoxAnswerer::Seen> &seen)
{
    std::string text;
    for (const auto &s : seen)
        text += "[" + s.text.toStdString() + "] ";
    return text;
}

/// Crashes a logging child in dir after it typed five QSOs; false when it did not get that far.
::testing::AssertionResult logFiveAndLosePower(const std::string &dir)
{
    Child child("log-five", dir);
    if (!child.waitForLine(QStringLiteral("logged 5")))
        return ::testing::AssertionFailure() << "the child logged: " << child.output.toStdString() << child.errors();
    child.process.kill(); // SIGKILL: the power is gone
    child.process.waitForFinished(10000);
    return ::testing::AssertionSuccess();
}

TEST(AfterAPowerLoss, TheRecoveryQuestionComesFirstOnTopAndKeepsTheQsosOfANewUser)
{
    test::TempDir dir("power-loss");
    ASSERT_TRUE(logFiveAndLosePower(dir.path()));

    // The next start: the directory holds a log, so this is no first start, and the
    // journal's question comes before the setup's Personal page.
    TMainForm *main = nullptr;
    BoxAnswerer answerer(main);
    StartedProgram program(dir.path(), StartedProgram::Boxes::Real, &main);
    EXPECT_FALSE(program.firstStart) << "a directory that holds a log is no first start";
    ASSERT_TRUE(test::RunUntil([&] { return program.main->Log() && program.main->Log()->Count() == 5; }))
        << "QSOs in the log: " << (program.main->Log() ? program.main->Log()->Count() : -1) << "; boxes "
        << describe(answerer.seen);
    ASSERT_GE(answerer.seen.size(), 1u);
    const BoxAnswerer::Seen &question = answerer.seen.front();
    EXPECT_TRUE(question.text.contains(QStringLiteral("Apply them to the log"))) << question.text.toStdString();
    EXPECT_TRUE(question.active) << "the question is the active window";
    EXPECT_TRUE(question.parentVisible) << "it stands over a window in view";
    EXPECT_FALSE(question.setupShown) << "nothing opens over the question";
    EXPECT_FALSE(program.main->Log()->IsModified()) << "the recovered QSOs are saved";
    // The setup's Personal page (no own call yet) follows once the question is answered.
    EXPECT_TRUE(test::RunUntil([&] { return program.main->findChild<TSetupDialog *>() != nullptr; }));
}

TEST(AtStartUp, TheCallFieldHasTheFocusAndGetsItBackAfterTheRecoveryQuestion)
{
    test::TempDir dir("focus");
    StartedProgram::SaveSettingsWithOwnCall(dir.path(), "DL1ABC");
    {
        TMainForm *main = nullptr;
        StartedProgram program(dir.path(), StartedProgram::Boxes::Scripted, &main);
        ASSERT_TRUE(test::RunUntil([&] { return program.main->QsoWindow() != nullptr; }));
        EXPECT_TRUE(test::RunUntil([] { return QApplication::focusWidget(); }));
        QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : "", "FQso_Call") << "the next call typed goes there";
        EXPECT_EQ(QApplication::activeWindow(), program.main->QsoWindow());
    }
    ASSERT_TRUE(logFiveAndLosePower(dir.path()));
    TMainForm *main = nullptr;
    BoxAnswerer answerer(main);
    StartedProgram program(dir.path(), StartedProgram::Boxes::Real, &main);
    ASSERT_TRUE(test::RunUntil([&] { return program.main->Log() && program.main->Log()->Count() >= 5; }))
        << describe(answerer.seen);
    ASSERT_TRUE(test::RunUntil([&] { return !QApplication::activeModalWidget() && QApplication::focusWidget(); }));
    QWidget *focus = QApplication::focusWidget();
    EXPECT_EQ(focus ? focus->objectName().toStdString() : "", "FQso_Call") << "after the question: the call field";
    EXPECT_EQ(QApplication::activeWindow(), program.main->QsoWindow());
    ASSERT_FALSE(answerer.seen.empty());
    EXPECT_TRUE(answerer.seen.front().text.contains(QStringLiteral("Apply them to the log")));
}

TEST(AtExit, YesToSaveEndsTheProgramAtOnceWithTheLogSaved)
{
    test::TempDir dir("exit");
    StartedProgram::SaveSettingsWithOwnCall(dir.path(), "DL1ABC");
    StartedProgram program(dir.path(), StartedProgram::Boxes::Scripted);
    ASSERT_TRUE(test::RunUntil([&] { return program.main->QsoWindow() != nullptr; }));
    ASSERT_TRUE(test::TypeQso(*program.main, QStringLiteral("JA1XYZ")));
    const std::string logFile = program.main->Log()->LogFileName();
    // Every wait for something (a nested event loop, a wait for a process or a socket,
    // a pause) runs the event dispatcher until it would block: none may run once the
    // user said Yes.
    int waits = 0;
    QMetaObject::Connection watch = QObject::connect(QAbstractEventDispatcher::instance(),
                                                     &QAbstractEventDispatcher::aboutToBlock, [&waits] { ++waits; });
    program.notifier.shown.clear();
    program.main->close();
    QObject::disconnect(watch);
    EXPECT_EQ(waits, 0) << "the exit waited for something";
    EXPECT_EQ(program.programEnded, 1);
    ASSERT_FALSE(program.notifier.shown.empty());
    EXPECT_NE(program.notifier.shown.back().text.find("save the changes"), std::string::npos)
        << program.notifier.shown.back().text;
    TQsoData saved;
    ASSERT_TRUE(saved.ReadLog(logFile, LoadMode::Load, DuplicateMode::EmptyLog));
    EXPECT_EQ(saved.Count(), 1) << "the QSO is in the log file";
}

// --- under a window manager -------------------------------------------------------------

/// An X server (Xvfb) with openbox on a free display, for one test.
class WindowManagerDisplay {
public:
    WindowManagerDisplay()
    {
        QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return;
        int number = 91;
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
               QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            ++number;
        display = QStringLiteral(":%1").arg(number);
        m_server.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!test::RunUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); }, 15000))
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        m_manager.setProcessEnvironment(env);
        const QString ready = QString::fromStdString(m_dir.file("openbox-ready"));
        m_manager.start(
            openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        running = test::RunUntil([&] { return QFile::exists(ready); }, 15000);
    }
    ~WindowManagerDisplay()
    {
        for (QProcess *process : {&m_manager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    QString display;
    bool running = false;

private:
    test::TempDir m_dir{"openbox"};
    QProcess m_server;
    QProcess m_manager;
};

/// The rectangles a placement child reported: "NAME x y width height" per line.
std::map<std::string, QRect> rectanglesOf(const QString &output, const std::string &phase)
{
    std::map<std::string, QRect> rects;
    std::istringstream lines(output.toStdString());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, name;
        int x = 0, y = 0, w = 0, h = 0;
        if (words >> first >> name >> x >> y >> w >> h && first == phase)
            rects[name] = QRect(x, y, w, h);
    }
    return rects;
}

void expectNothingCovers(const std::map<std::string, QRect> &rects, const std::string &phase)
{
    SCOPED_TRACE(phase);
    ASSERT_TRUE(rects.count("qso") && rects.count("callrow") && rects.count("clock") && rects.count("disk"));
    const QRect qso = rects.at("qso");
    const QRect callRow = rects.at("callrow");
    EXPECT_FALSE(qso.intersects(rects.at("clock"))) << "the QSO window covers the clock";
    EXPECT_FALSE(qso.intersects(rects.at("disk"))) << "the QSO window covers the \"Modified\" indicator";
    int companions = 0;
    for (const auto &[name, frame] : rects) {
        if (name.rfind("companion-", 0) != 0)
            continue;
        ++companions;
        EXPECT_FALSE(frame.intersects(callRow)) << name << " covers the call row";
        EXPECT_FALSE(frame.intersects(qso)) << name << " lies over the QSO window";
        EXPECT_FALSE(frame.intersects(rects.at("clock"))) << name << " covers the clock";
    }
    EXPECT_EQ(companions, 7);
}

TEST(UnderAWindowManager, CompanionsStandBesideTheQsoWindowAndTheMainBarStaysInView)
{
    WindowManagerDisplay display;
    if (!display.running)
        GTEST_SKIP() << "Xvfb and openbox are needed (Debian packages xvfb and openbox)";
    test::TempDir dir("placement");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Child child("place-companions", dir.path(), env);
    ASSERT_TRUE(child.waitForLine(QStringLiteral("done"), 120000)) << child.output.toStdString() << child.errors();
    child.process.waitForFinished(30000);
    EXPECT_EQ(child.process.exitCode(), 0) << child.errors();
    auto first = rectanglesOf(child.output, "first-start");
    EXPECT_TRUE(first.count("framed-qso")) << "openbox framed the QSO window:\n" << child.output.toStdString();
    expectNothingCovers(first, "first start");
    // The first start's setup page stands clear of the QSO window, which would hide its top.
    ASSERT_TRUE(first.count("setup")) << child.output.toStdString();
    EXPECT_FALSE(first.at("setup").intersects(first.at("qso"))) << child.output.toStdString();
    // Saved places over the call row, from a run before: moved beside the QSO window.
    expectNothingCovers(rectanglesOf(child.output, "saved-over-call-row"), "saved places over the call row");
}

} // namespace
} // namespace vellum

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vellum::VellumApplication app(argc, argv);
    qputenv("VELLUM_DEFAULT_DATA", VELLUM_DEFAULT_DATA_DIR);
    if (!qEnvironmentVariableIsEmpty("VELLUM_STARTUP_CHILD"))
        return vellum::test::RunStartupChild(qEnvironmentVariable("VELLUM_STARTUP_CHILD"),
                                             qEnvironmentVariable("VELLUM_STARTUP_DIR").toStdString());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
