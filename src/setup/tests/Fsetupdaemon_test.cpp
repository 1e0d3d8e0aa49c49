// The radio and the rotator set up from the program's own windows: the serial
// devices present in "Communication Ports" and beside the setup's COM ports, the
// rig-control daemon chosen on the Radio page (its model found by typing), started
// by the program, used by the radio and stopped at the end; a daemon already
// answering used as it is; the radio's address in hexadecimal; what restarts.

#include "app/testing/Fprogram.h"

#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "program/setupchanges.h"
#include "setup/Fsetup.h"
#include "setup/tests/setupwidgets.h"
#include "setup/Fsetupactions.h"
#include "station/Fdaemonchooser.h"
#include "station/Fdaemonprocess.h"
#include "station/Fportchooser.h"
#include "station/Fports.h"
#include "qso/Fqso.h"
#include "station/Fstation.h"
#include "station/rotator.h"
#include "station/daemonsetup.h"
#include "station/portmap.h"
#include "station/radiocontrol.h"
#include "testsupport/tempdir.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace vellum {
namespace {

namespace fs = std::filesystem;

constexpr int WaitMs = 20000; // generous: sanitized builds on a loaded machine

int freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool answers(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return probe.waitForConnected(200);
}

/// A process's command line, the program's name without its folder and the
/// arguments joined by blanks; empty when it is gone.
QString commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words = QString::fromLocal8Bit(file.readAll()).split(QChar(0), Qt::SkipEmptyParts);
    if (!words.isEmpty())
        words.front() = words.front().section(QLatin1Char('/'), -1);
    return words.join(QLatin1Char(' '));
}

/// Saves a picture of dialog with the open list of box over it as `name` in the
/// folder named by VELLUM_SCREENSHOT_DIR; nothing when that variable is not set.
void saveWithOpenList(QWidget &dialog, QComboBox *box, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELLUM_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    box->showPopup();
    QWidget *list = box->view()->window();
    QImage picture = dialog.grab().toImage();
    QPainter painter(&picture);
    painter.drawPixmap(list->mapToGlobal(QPoint()) - dialog.mapToGlobal(QPoint()), list->grab());
    painter.end();
    box->hidePopup();
    EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
}

bool processGone(qint64 pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

/// A device directory as udev makes it: a pseudo-terminal pair by socat, one end
/// named in serial/by-id.
class DeviceDirectory {
public:
    DeviceDirectory()
        : byId(fs::path(dir.path()) / "serial" / "by-id"), device((byId / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string()),
          other((byId / "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_0001-if00-port0").string())
    {
        fs::create_directories(byId);
        const QString end = QString::fromStdString(dir.file("pts-a"));
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + end,
                                                 QStringLiteral("pty,raw,echo=0,link=") + QString::fromStdString(dir.file("pts-b"))});
        ok = m_socat.waitForStarted(5000) && QTest::qWaitFor([&] { return fs::exists(end.toStdString()); }, WaitMs);
        fs::create_symlink(end.toStdString(), device);
        fs::create_symlink(dir.file("pts-b"), other);
        SetSerialDeviceRoot(dir.path());
    }
    ~DeviceDirectory()
    {
        SetSerialDeviceRoot("/dev");
        m_socat.terminate();
        m_socat.waitForFinished(3000);
    }

    /// The name the device is listed by.
    QString Name() const { return QString::fromStdString(fs::path(device).filename().string()); }

    test::TempDir dir{"dev"};
    fs::path byId;
    std::string device, other;
    bool ok = false;

private:
    QProcess m_socat;
};

class SetupDaemonTest : public test::ProgramTest {
protected:
    SetupDaemonTest() : ProgramTest(VELLUM_DEFAULT_DATA_DIR, "setup-daemon") {}
    void SetUp() override
    {
        ASSERT_TRUE(devices.ok) << "socat";
        config.LASTLOG = "<none>";
        config.Personal_Callsign = "DL1ABC";
    }
    void start() { program.Start({RegisterQsoWindows, RegisterStationWindows, RegisterSetupWindows}); }

    template <typename Widget = QWidget>
    Widget *control(QWidget &parent, const char *name)
    {
        return test::NamedControl<Widget>(parent, name);
    }
    static void type(QLineEdit *edit, const QString &text) { test::TypeInto(edit, text); }
    /// Picks the item with text in the open list of box with the arrow keys and Return.
    static void pickItem(QComboBox *box, const QString &text)
    {
        box->setFocus();
        box->showPopup();
        const int item = box->findText(text);
        ASSERT_GE(item, 0) << text.toStdString();
        QAbstractItemView *view = box->view();
        QTest::keyClick(view, Qt::Key_Home);
        for (int row = 0; row < item; ++row)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(box->currentText(), text);
    }
    /// The model rows a daemon chooser's list shows: their model numbers.
    static std::vector<int> listedModels(QListWidget *list)
    {
        std::vector<int> models;
        for (int row = 0; row < list->count(); ++row)
            models.push_back(list->item(row)->data(Qt::UserRole).toInt());
        return models;
    }
    static void clickModel(QListWidget *list, int model)
    {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toInt() == model) {
                list->scrollToItem(list->item(row));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
                return;
            }
        ADD_FAILURE() << "model " << model << " is not listed";
    }
    RadioControl &radio() { return StationOf(main->Host())->Radio(); }
    TDaemonProcess &radioDaemon() { return *StationOf(main->Host())->findChild<TDaemonProcess *>(QStringLiteral("RadioDaemon")); }

    DeviceDirectory devices;
};

TEST_F(SetupDaemonTest, CommunicationPortsListsTheDevicesPresentAndMapsTheChosenOne)
{
    start();
    TPortsDialog dialog(notifier, main.get());
    dialog.show();
    auto *com2 = control<TPortChooser>(dialog, "Port_COM2");
    ASSERT_EQ(com2->count(), 2) << "the names under serial/by-id, not the tty devices";
    EXPECT_EQ(com2->itemText(0), QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    EXPECT_EQ(com2->itemData(1).toString().toStdString(), devices.other);
    EXPECT_EQ(com2->Device(), QStringLiteral("/dev/ttyS1")) << "the stored device stays shown";
    pickItem(com2, devices.Name());
    QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    std::vector<std::string> problems;
    const PortMap saved = PortMap::Load(problems);
    EXPECT_EQ(saved.DevicePath(2), devices.device);
    EXPECT_EQ(saved.DevicePath(1), "/dev/ttyS0");

    // Without names by id, the tty devices of the directory.
    fs::remove_all(devices.byId);
    for (const char *name : {"ttyUSB0", "ttyACM3", "ttyX"})
        test::WriteFile(devices.dir.file(name), "");
    TPortChooser chooser;
    std::vector<std::string> listed;
    for (int i = 0; i < chooser.count(); ++i)
        listed.push_back(chooser.itemData(i).toString().toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{devices.dir.file("ttyACM3"), devices.dir.file("ttyUSB0")}));
}

TEST_F(SetupDaemonTest, RigDaemonChosenOnTheRadioPageIsStartedUsedAndStoppedAtTheEnd)
{
    start();
    const int port = freeTcpPort();
    qint64 pid = 0;
    {
        TSetupDialog dialog(main->Host(), nullptr, main.get());
        dialog.resize(760, 900);
        dialog.show();
        dialog.ShowPage(QStringLiteral("Radio"));
        auto *group = control<QGroupBox>(dialog, "RigDaemonGroup");
        EXPECT_FALSE(group->isVisible()) << "no radio chosen yet";
        pickItem(control<QComboBox>(dialog, "Hardware_RadioType"), QStringLiteral("Rig Daemon"));
        EXPECT_TRUE(group->isVisible());

        auto *chooser = dialog.findChild<TDaemonChooser *>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->ModelsRead(); }, WaitMs));
        auto *models = control<QListWidget>(dialog, "RigModel");
        EXPECT_GT(models->count(), 100) << "every model rigctl -l lists";
        type(control<QLineEdit>(dialog, "RigModelFilter"), QStringLiteral("Dummy"));
        const std::vector<int> shown = listedModels(models);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_LT(shown.size(), 10u) << "only the dummies are left";
        for (int row = 1; row < models->count(); ++row)
            EXPECT_TRUE(models->item(row)->text().contains(QStringLiteral("Dummy"), Qt::CaseInsensitive))
                << models->item(row)->text().toStdString();
        clickModel(models, 1);

        pickItem(control<QComboBox>(dialog, "Hardware_RadioCOMPort"), QStringLiteral("COM3"));
        pickItem(control<QComboBox>(dialog, "RigSpeed"), QStringLiteral("19200"));
        type(control<QLineEdit>(dialog, "RigAddress"), QStringLiteral("127.0.0.1:%1").arg(port));
        pickItem(control<QComboBox>(dialog, "RadioDevice"), devices.Name());
        saveWithOpenList(dialog, control<QComboBox>(dialog, "RadioDevice"), QStringLiteral("setup-radio-daemon.png"));
        QTest::mouseClick(control<QPushButton>(dialog, "SaveExit"), Qt::LeftButton);
    }
    // The program starts the daemon and the radio once it answers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return radio().Running(); }, WaitMs)) << lastMessage();
    pid = radioDaemon().ProcessId();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(commandLineOf(pid), QStringLiteral("rigctld -m 1 -r %1 -s 19200 -T 127.0.0.1 -t %2")
                                      .arg(QString::fromStdString(devices.device))
                                      .arg(port));
    EXPECT_TRUE(QTest::qWaitFor([&] { return radio().FrequencyText() == "145,000KHz"; }, WaitMs)) << "the dummy radio's frequency, read through the daemon";
    const DaemonSettingsFile saved = LoadDaemonSettings(DaemonSettingsFileName());
    EXPECT_EQ(saved.radio, (DaemonSettings{1, 19200, "127.0.0.1:" + std::to_string(port)}));
    std::vector<std::string> problems;
    EXPECT_EQ(PortMap::Load(problems).DevicePath(3), devices.device);
    EXPECT_EQ(config.Hardware_RadioType.str(), "Rig Daemon");
    EXPECT_EQ(config.Hardware_RadioCOMPort, 3);

    // The daemon ending on its own is told; the next start of the radio starts it again.
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastMessage().find("rigctld ended") != std::string::npos; }, WaitMs));
    EXPECT_NE(lastMessage().find("The radio daemon"), std::string::npos) << lastMessage();
    radio().Stop();
    SetupChanges radioChanged;
    radioChanged.radio = true;
    main->Host().RunSetupSteps(SetupPhase::Start, radioChanged, main->Host().Context().Config());
    ASSERT_TRUE(QTest::qWaitFor([&] { return radio().Running(); }, WaitMs)) << lastMessage();
    pid = radioDaemon().ProcessId();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return radio().FrequencyText() == "145,000KHz"; }, WaitMs));

    main.reset(); // the end of the run
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(answers(port));
}

TEST_F(SetupDaemonTest, RotatorDaemonChosenOnTheStationPageRunsWhileTheQsoWindowIsOpen)
{
    for (auto &band : config.RotatorBands)
        band = static_cast<std::uint8_t>(BandTurn::Normal);
    start();
    chooser.file = QString::fromStdString(program.SaveFile("A.VLL"));
    main->NewClick();
    const int port = freeTcpPort();
    {
        TSetupDialog dialog(main->Host(), nullptr, main.get());
        dialog.resize(760, 900);
        dialog.show();
        dialog.ShowPage(QStringLiteral("Station"));
        auto *group = control<QGroupBox>(dialog, "RotatorDaemonGroup");
        EXPECT_FALSE(group->isVisible());
        pickItem(control<QComboBox>(dialog, "Rotator_type"), QStringLiteral("Rotator daemon (rotctld)"));
        EXPECT_TRUE(group->isVisible());
        auto *chooser = group->findChild<TDaemonChooser *>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->ModelsRead(); }, WaitMs));
        type(control<QLineEdit>(dialog, "RotModelFilter"), QStringLiteral("hamlib dummy"));
        clickModel(control<QListWidget>(dialog, "RotModel"), 1);
        pickItem(control<QComboBox>(dialog, "Rotator_port"), QStringLiteral("COM2"));
        pickItem(control<QComboBox>(dialog, "RotatorDevice"), devices.Name());
        type(control<QLineEdit>(dialog, "Rotator_Message"), QStringLiteral("127.0.0.1:%1").arg(port));
        QTest::mouseClick(control<QPushButton>(dialog, "SaveExit"), Qt::LeftButton);
    }
    Rotator &rotator = StationOf(main->Host())->RotatorUnit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rotator.Active(); }, WaitMs)) << lastMessage();
    auto &daemon = *StationOf(main->Host())->findChild<TDaemonProcess *>(QStringLiteral("RotatorDaemon"));
    const qint64 pid = daemon.ProcessId();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(commandLineOf(pid),
              QStringLiteral("rotctld -m 1 -r %1 -T 127.0.0.1 -t %2").arg(QString::fromStdString(devices.device)).arg(port));
    EXPECT_EQ(rotator.Turn(90, 5), "Turning to 90") << "the dummy rotator obeyed";
    EXPECT_EQ(LoadDaemonSettings(DaemonSettingsFileName()).rotator.model, 1);

    main->Host().CloseQsoWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, WaitMs)) << "the rotator stops with the QSO window";
    EXPECT_FALSE(rotator.Active());
}

/// rigctld's dummy radio started by the test, as a user may have it running.
class OwnDaemon {
public:
    OwnDaemon() : port(freeTcpPort())
    {
        process.start(QStringLiteral("rigctld"), {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                                                  QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(port)});
        ok = process.waitForStarted(5000) && QTest::qWaitFor([this] { return answers(port); }, WaitMs);
    }
    ~OwnDaemon()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
    int port;
    bool ok = false;
    QProcess process;
};

TEST_F(SetupDaemonTest, ADaemonAlreadyAnsweringIsUsedAndLeftRunning)
{
    OwnDaemon daemon;
    ASSERT_TRUE(daemon.ok);
    SaveDaemonSettings({{1, 0, "127.0.0.1:" + std::to_string(daemon.port)}, {}}, DaemonSettingsFileName());
    config.Hardware_RadioType = "Rig Daemon";
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return radio().Running(); }, WaitMs)) << lastMessage();
    EXPECT_EQ(radioDaemon().ProcessId(), 0) << "nothing started";
    EXPECT_TRUE(QTest::qWaitFor([&] { return radio().FrequencyText() == "145,000KHz"; }, WaitMs));
    main.reset();
    EXPECT_EQ(daemon.process.state(), QProcess::Running);
    EXPECT_TRUE(answers(daemon.port));
}

TEST_F(SetupDaemonTest, TheRadioAddressIsHexAndTriesOrAddressRestartTheRadio)
{
    OwnDaemon daemon;
    ASSERT_TRUE(daemon.ok);
    // Model 1 at an address that answers: the daemon is looked for (not waited for) on every start.
    SaveDaemonSettings({{1, 0, "127.0.0.1:" + std::to_string(daemon.port)}, {}}, DaemonSettingsFileName());
    config.Hardware_RadioType = "Rig Daemon";
    config.Hardware_RadioID = 0x94;
    config.Hardware_RadioMaxTries = 6;
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return radio().Running(); }, WaitMs)) << lastMessage();

    auto edit = [&](const char *name, const QString &text, bool expectRestart) {
        TSetupDialog dialog(main->Host(), nullptr, main.get());
        dialog.show();
        dialog.ShowPage(QStringLiteral("Radio"));
        auto *field = control<QLineEdit>(dialog, name);
        type(field, text);
        const std::size_t told = notifier.shown.size();
        QTest::keyClick(field, Qt::Key_Return); // saves, unless the field refuses what it holds
        EXPECT_EQ(dialog.isVisible(), notifier.shown.size() > told) << name;
        // A restarted radio is stopped now and runs again once the daemon answered.
        EXPECT_EQ(radio().Running(), !expectRestart) << name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return radio().Running(); }, WaitMs)) << lastMessage();
    };
    {
        TSetupDialog dialog(main->Host(), nullptr, main.get());
        dialog.ShowPage(QStringLiteral("Radio"));
        EXPECT_EQ(control<QLineEdit>(dialog, "Hardware_RadioID")->text(), QStringLiteral("94h"));
    }
    edit("Hardware_RadioID", QStringLiteral("0x95"), true);
    EXPECT_EQ(config.Hardware_RadioID, 0x95);
    edit("Hardware_RadioID", QStringLiteral("a0H"), true);
    EXPECT_EQ(config.Hardware_RadioID, 0xA0);
    // 148 was the decimal way to say 94h: as hex it is out of range, told, and the address stays.
    edit("Hardware_RadioID", QStringLiteral("148"), false);
    EXPECT_EQ(lastMessage(), "Value in range 00h to FFh expected");
    EXPECT_EQ(config.Hardware_RadioID, 0xA0);
    edit("Hardware_RadioMaxTries", QStringLiteral("3"), true);
    EXPECT_EQ(config.Hardware_RadioMaxTries, 3);
    edit("Hardware_RadioPollRate", QString::number(config.Hardware_RadioPollRate), false);
}

} // namespace
} // namespace vellum
