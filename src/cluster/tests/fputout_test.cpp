// The spot list window fed by a telnet cluster on 127.0.0.1: class colours,
// caption, keys into the QSO window, the file that keeps the list, the CSV
// export and the "/S" file of spot lines.

#include "cluster/Fcluster.h"
#include "cluster/Fputout.h"
#include "cluster/Fterminal.h"
#include "cluster/spotservice.h"

#include "app/testing/Fprogram.h"
#include "testsupport/tempdir.h"
#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "config/configfile.h"
#include "config/configrecord.h"
#include "logstore/daytime.h"
#include "logstore/paths.h"
#include "logstore/qsodata.h"
#include "logstore/qsotables.h"
#include "qso/Fqso.h"
#include "qso/qsoentry.h"
#include "station/Fstation.h" // RegisterStationWindows
#include "station/radioservice.h"
#include "station/portmap.h"
#include "station/radiocontrol.h"
#include "testsupport/radiopeers.h"
#include "testsupport/Fstationpeers.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QDir>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QLineEdit>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace vellum {
namespace {

class SpotListTest : public test::ProgramTest {
protected:
    SpotListTest() : ProgramTest(VELLUM_DEFAULT_DATA_DIR, "spotlist") {}

    void start(bool withRadio = false)
    {
        config.LASTLOG = "<none>";
        if (withRadio) {
            config.Hardware_RadioType = "ASCII Semicolon CAT";
            config.Hardware_RadioCOMPort = 2;
            config.Hardware_RadioPollRate = 100;
            config.Hardware_RadioMaxTries = 1;
            config.ReopenFreqWindow = false;
        }
        config.TNC_Type = 2;
        config.TNC_Comport = TerminalTcpPort;
        config.Packet_DXVoice = 0;
        program.Start({RegisterQsoWindows, RegisterStationWindows, RegisterClusterWindows});
        QCoreApplication::processEvents(); // the terminals open once the program runs
        cluster = main->Host().findChild<TClusterStation *>();
        ASSERT_NE(cluster, nullptr);
        list = cluster->SpotList();
        ASSERT_NE(list, nullptr) << "the packet terminal feeds a spot list";
        chooser.file = QString::fromStdString(program.SaveFile("SPOTS.VLL"));
        main->NewClick();
        ASSERT_NE(main->Host().Entry(), nullptr);
    }

    /// Runs the program's idle work until done() holds (about ten seconds at most).
    template <typename Done>
    bool idleUntil(Done done)
    {
        for (int i = 0; i < 1000 && !done(); ++i) {
            QTest::qWait(10);
            main->Host().RunIdle();
        }
        return done();
    }

    /// Counts the lines the node sends in received; the terminal's own notices of a
    /// connection made or closed, blank line included (they may come late, from the
    /// last node), are not counted.
    void countNodeLines()
    {
        cluster->SetSpotReceiver([this](const std::string &line) {
            if (!line.empty() && line.rfind("Connect", 0) != 0)
                ++received;
        });
    }

    /// Connects the packet terminal to node (listening on 127.0.0.1); the node's end, null when none came.
    QTcpSocket *connectTo(QTcpServer &node)
    {
        if (!node.listen(QHostAddress::LocalHost, 0))
            return nullptr;
        TPacketW *packet = cluster->Terminal(TerminalKind::Packet);
        packet->ConnectTo(ParseClusterAddress("127.0.0.1:" + std::to_string(node.serverPort())));
        idleUntil([&] { return node.hasPendingConnections() || node.waitForNewConnection(10); });
        return node.nextPendingConnection();
    }

    void feedFromNode(const QByteArray &lines)
    {
        QTcpServer node;
        QTcpSocket *peer = connectTo(node);
        ASSERT_NE(peer, nullptr);
        peer->write(lines);
        peer->flush();
        int expected = static_cast<int>(lines.count('\n'));
        ASSERT_TRUE(idleUntil([&] { return received >= expected; })) << received;
        ASSERT_TRUE(idleUntil([&] { return list->Intake().Waiting() == 0; }));
        peer->disconnectFromHost();
    }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> out;
        for (std::size_t row = 0; row < list->List().Count(); ++row)
            out.push_back(list->List().At(row).Call.str());
        return out;
    }

    TClusterStation *cluster = nullptr;
    TPutoutW *list = nullptr;
    int received = 0;
};

QByteArray nodeLines()
{
    return "DX de W3LPL:     14025.0  JA1ABC       CQ UP 5                        1234Z\r\n"
           "DX de EA5WU-#:    7005.5  VK9XX        CW 22 dB 28 WPM CQ             1235Z\r\n"
           "dx de k1ttt:      3502.1  zs6aa        cw 12 db 24 wpm                1236Z\r\n"
           "DX de DL1ABC:    14195.0  3B8CW        QSX 225 SSB                    1237Z\r\n"
           "To ALL de K1AA: nice opening\r\n"
           "DX de W3LPL:     14025.0  JA1ABC       CQ UP 5                        1238Z\r\n"
           "DX de ON4UN:     21295.0  PY2XYZ       big signal                     1239Z\r\n";
}

TEST_F(SpotListTest, FilledFromTheClusterWithItsClassesAndCaption)
{
    start();
    // A confirmed JA on 20 m CW makes JA1ABC "nothing special" there.
    QsoEntry &entry = *main->Host().Entry();
    entry.Edit(QsoField::Call, "JA1XYZ");
    entry.Leave(QsoField::Call);
    entry.Choose(QsoList::Band, 4);
    entry.Choose(QsoList::Mode, ModeOfName("CW") - 1);
    ASSERT_TRUE(entry.AddQso());
    countNodeLines();
    feedFromNode(nodeLines());

    EXPECT_EQ(calls(), (std::vector<std::string>{"VK9XX", "ZS6AA", "3B8CW", "JA1ABC", "PY2XYZ"}))
        << "time order; the later JA1ABC spot replaced the first";
    const SpotList &spots = list->List();
    EXPECT_EQ(spots.At(3).Class, '4') << main->Host().Context().Log()->Count();
    EXPECT_EQ(spots.At(2).Class, '1');
    EXPECT_EQ(list->Intake().TalkList().size(), 1u);
    EXPECT_EQ(list->windowTitle(), "DX spots [DXCC] sorted by Time");

    // Classes 1 and 2 on their colour, the others in it.
    QAbstractItemModel *model = list->Table()->model();
    auto colour = [](std::int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); };
    EXPECT_EQ(model->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), colour(config.SpotColors[0]));
    EXPECT_EQ(model->index(3, 1).data(Qt::ForegroundRole).value<QColor>(), colour(config.SpotColors[3]));
    EXPECT_EQ(model->index(3, 0).data().toString(), "14,025.0");
    EXPECT_EQ(model->index(3, 3).data().toString(), "14030.0");
    EXPECT_EQ(model->index(1, 3).data().toString(), "") << "no QSX";
    EXPECT_EQ(list->Table()->currentIndex().row(), 4) << "the view follows the newest spot";

    list->SetOrder(SpotOrder::Priority);
    EXPECT_EQ(calls().front(), "JA1ABC") << "the least wanted first";
    EXPECT_EQ(calls().back(), "ZS6AA") << "new countries last, by call";
    list->SetAward(AwardWAZ);
    EXPECT_EQ(list->windowTitle(), "DX spots [WAZ] sorted by Priority");
    QTest::keyClick(list->Table(), Qt::Key_Insert);
    EXPECT_EQ(list->windowTitle(), "DX spots [WAZ] sorted by Priority (HOLDING)");
    list->SetOrder(SpotOrder::Time);
    list->SetAward(AwardDXCC);
    QTest::keyClick(list->Table(), Qt::Key_Insert);

    if (const char *shots = std::getenv("VELLUM_SCREENSHOT_DIR")) {
        list->resize(list->width(), 200);
        list->grab().save(QDir(shots).filePath("spot-list.png"));
    }
}

TEST_F(SpotListTest, CommentsInUtf8OrCp1252ReachTheListAndTheTerminalAsSent)
{
    start();
    countNodeLines();
    // Three spotters: one whose client sends UTF-8, one in cp1252, one in Cyrillic (UTF-8).
    feedFromNode(
        "DX de DL1ABC:    14025.0  JA1ABC       Gr\xC3\xBC\xC3\x9F"
        "e aus M\xC3\xBCnchen      1234Z\r\n"
        "DX de OE1XYZ:    14030.0  JA2DEF       Gr\xFC\xDF"
        "e aus Wien         1235Z\r\n"
        "DX de UA3ABC:    14035.0  JA3GHI       73 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 1236Z\r\n");
    ASSERT_EQ(list->List().Count(), 3u);
    QAbstractItemModel *model = list->Table()->model();
    // The remarks as the intake takes them (ASCII letters upper-cased for matching).
    EXPECT_EQ(model->index(0, 4).data().toString(), QString::fromUtf8("GR\xC3\xBC\xC3\x9F"
                                                                      "E AUS M\xC3\xBCNCHEN"));
    EXPECT_EQ(model->index(1, 4).data().toString(), QString::fromUtf8("GR\xC3\xBC\xC3\x9F"
                                                                      "E AUS WIEN"));
    EXPECT_EQ(model->index(2, 4).data().toString(), "73 ??????") << "the spot record holds cp1252";
    EXPECT_EQ(list->List().At(0).Remarks.str(), "GR\xFC\xDF"
                                                "E AUS M\xFCNCHEN");

    // The terminal shows every line as it came, in UTF-8 (its logical lines, whatever the width).
    const std::string received = cluster->Terminal(TerminalKind::Packet)->Text().CopyText(false);
    for (const char *text : {"JA1ABC       Gr\xC3\xBC\xC3\x9F"
                             "e aus M\xC3\xBCnchen",
                             "JA2DEF       Gr\xC3\xBC\xC3\x9F"
                             "e aus Wien",
                             "JA3GHI       73 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"})
        EXPECT_NE(received.find(text), std::string::npos) << text;
}

TEST_F(SpotListTest, NewSettingsGiveTheListItsNewCapacity)
{
    start();
    countNodeLines();
    feedFromNode(nodeLines());
    ASSERT_EQ(list->List().Count(), 5u);
    ProgramContext &context = main->Host().Context();
    context.Config().Packet_max_putout = 3;
    EXPECT_EQ(list->List().Count(), 5u) << "the list follows settings once they are put in force";
    context.SettingsChanged();
    EXPECT_EQ(list->List().Count(), 3u);
    EXPECT_TRUE(list->Service().Changed()) << "the shorter list is written at exit";
}

TEST_F(SpotListTest, KeysHandTheSpotToTheQsoWindowAndEditTheList)
{
    start();
    countNodeLines();
    feedFromNode(nodeLines());
    QsoEntry &entry = *main->Host().Entry();

    list->SelectRow(1); // VK9XX: its country shows in the empty QSO window
    EXPECT_EQ(entry.Text(QsoField::Call), "");
    EXPECT_FALSE(entry.Text(QsoField::Prefix).empty());

    list->SelectRow(2);
    QTest::keyClick(list->Table(), Qt::Key_Return); // grab (no radio runs: nothing to tune)
    EXPECT_EQ(entry.Text(QsoField::Call), "3B8CW");
    EXPECT_EQ(entry.Index(QsoList::Band) + 1, 5);
    EXPECT_EQ(ModeName(entry.Index(QsoList::Mode) + 1), "SSB");
    EXPECT_EQ(entry.Mode(), QsoWindowMode::AddRealTime);

    list->SelectRow(0);
    QTest::keyClick(list->Table(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(calls().front(), "ZS6AA");

    // "Write spots to File": one line per spot, the folders made.
    std::string csv = dir.file("out/sub/spots.csv");
    ASSERT_TRUE(list->WriteSpots(csv));
    std::ifstream in(csv);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(first.find(',') + 1), "12:36,ZS6AA,3502.1,CW,K1TTT,\"CW 12 DB 24 WPM\"\r");
    EXPECT_EQ(lastMessage(), "4 Spots Written");

    list->ClearAll();
    EXPECT_EQ(list->List().Count(), 0u);
}

TEST_F(SpotListTest, HoldingKeepsTheChosenSpotWhileNewSpotsArrive)
{
    start();
    countNodeLines();
    feedFromNode(nodeLines());
    QsoEntry &entry = *main->Host().Entry();
    list->SelectRow(1);
    const std::string chosen = list->List().At(1).Call.str();
    QTest::keyClick(list->Table(), Qt::Key_Insert);
    ASSERT_TRUE(list->windowTitle().endsWith("(HOLDING)"));

    // An earlier spot goes in above the chosen one, a later one below it.
    received = 0;
    feedFromNode("DX de W3LPL:     14010.0  K1ABC        early                          1200Z\r\n"
                 "DX de W3LPL:     14011.0  K2ABC        late                           1300Z\r\n");
    ASSERT_EQ(list->List().Count(), 7u);
    ASSERT_TRUE(list->Selected().has_value()) << "the selection outlives new spots";
    EXPECT_EQ(list->Selected()->Call.str(), chosen);
    EXPECT_EQ(list->Table()->currentIndex().row(), 2);
    QTest::keyClick(list->Table(), Qt::Key_Return); // grab
    EXPECT_EQ(entry.Text(QsoField::Call), chosen);

    // Without holding the view follows the newest spot again.
    QTest::keyClick(list->Table(), Qt::Key_Insert);
    received = 0;
    feedFromNode("DX de W3LPL:     14012.0  K3ABC        later                          1301Z\r\n");
    EXPECT_EQ(list->Selected()->Call.str(), "K3ABC");
}

/// The mouse as the window system delivers it: presses and releases with their times,
/// so that two presses close together make a double click.
class WindowSystemMouse {
public:
    explicit WindowSystemMouse(QWidget *target) : m_target(target) {}
    void press(QPoint at, int atMs) { send(at, atMs, QEvent::MouseButtonPress, Qt::LeftButton); }
    void release(QPoint at, int atMs) { send(at, atMs, QEvent::MouseButtonRelease, Qt::NoButton); }

private:
    void send(QPoint at, int atMs, QEvent::Type type, Qt::MouseButtons buttons)
    {
        QWidget *window = m_target->window();
        QPoint local = m_target->mapTo(window, at);
        qt_handleMouseEvent(window->windowHandle(), local, window->mapToGlobal(local), buttons, Qt::LeftButton, type,
                            Qt::NoModifier, m_start + atMs);
        QCoreApplication::processEvents();
    }
    QWidget *m_target;
    int m_start = 50'000'000; ///< later than the times the test library gave its own events
};

TEST_F(SpotListTest, ADoubleClickGrabsTheSpotItWasAimedAtWhileSpotsArrive)
{
    start();
    countNodeLines();
    feedFromNode(nodeLines());
    QsoEntry &entry = *main->Host().Entry();
    ASSERT_EQ(calls(), (std::vector<std::string>{"VK9XX", "ZS6AA", "3B8CW", "JA1ABC", "PY2XYZ"}));
    QTableView *table = list->Table();
    const QPoint aim = table->visualRect(table->model()->index(1, 1)).center();
    WindowSystemMouse mouse(table->viewport());

    mouse.press(aim, 0); // the first click lands on ZS6AA
    mouse.release(aim, 60);
    EXPECT_EQ(list->Selected()->Call.str(), "ZS6AA");
    // Between the two clicks a spot arrives that sorts above: ZS6AA moves down a row, VK9XX
    // comes under the pointer, and the view follows the newest spot.
    received = 0;
    feedFromNode("DX de W3LPL:     14010.0  K1ABC        early                          1200Z\r\n");
    ASSERT_EQ(calls(), (std::vector<std::string>{"K1ABC", "VK9XX", "ZS6AA", "3B8CW", "JA1ABC", "PY2XYZ"}));
    mouse.press(aim, 180); // the second click makes the double click
    mouse.release(aim, 240);

    EXPECT_EQ(entry.Text(QsoField::Call), "ZS6AA") << "the spot the button went down on is grabbed";
    ASSERT_TRUE(list->Selected().has_value());
    EXPECT_EQ(list->Selected()->Call.str(), "ZS6AA") << "and shown as the chosen row";

    // A double click with no spot arriving grabs the row under the pointer.
    entry.ClearQso();
    const QPoint other = table->visualRect(table->model()->index(3, 1)).center();
    mouse.press(other, 2000);
    mouse.release(other, 2060);
    mouse.press(other, 2150);
    mouse.release(other, 2210);
    EXPECT_EQ(entry.Text(QsoField::Call), "3B8CW");
}

TEST_F(SpotListTest, AWebPageOfSpotsFillsTheList)
{
    start();
    QTcpServer web;
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&web, &QTcpServer::newConnection, [&web] {
        QTcpSocket *client = web.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client] {
            client->readAll();
            client->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body><PRE>\r\n"
                          "K1TTT     50313.0  JA1ABC       FT8 DN70<ES>QM07          1235Z 13 Dec\r\n"
                          "W3LPL:    14025.0  VK9XX        cq up 5                   1236Z 13 Dec\r\n"
                          "</PRE></body></html>\r\n");
            client->disconnectFromHost();
        });
    });
    cluster->Terminal(TerminalKind::Packet)->ConnectTo(ParseClusterAddress("http://127.0.0.1:" + std::to_string(web.serverPort()) + "/spots"));
    ASSERT_TRUE(idleUntil([&] { return list->List().Count() >= 2 && list->Intake().Waiting() == 0; })) << list->List().Count();
    const TSpotRecord &six = list->List().At(0);
    EXPECT_EQ(std::make_tuple(six.Call.str(), six.Spotter.str(), six.Time.get()), std::make_tuple(std::string("JA1ABC"), std::string("K1TTT"), std::uint16_t(12 * 60 + 35)));
    EXPECT_EQ(six.Qsx.get(), 0.0) << "a locator is no split";
    EXPECT_EQ(list->List().At(1).Qsx.get(), 14030.0);
    EXPECT_EQ(SplitDayNumber(six.Date).month, 12);
    EXPECT_EQ(SplitDayNumber(six.Date).day, 13);
}

TEST_F(SpotListTest, TheListOutlivesTheProgramAndReadsTheStartFile)
{
    start();
    countNodeLines();
    feedFromNode(nodeLines());
    std::vector<std::string> before = calls();
    cluster->CloseTerminal(TerminalKind::Packet);
    EXPECT_EQ(cluster->SpotList(), nullptr) << "no terminal feeds it";
    EXPECT_TRUE(std::filesystem::exists(program.SaveFile("VELLUM.PUT")));
    ASSERT_TRUE(cluster->ReopenTerminal(TerminalKind::Packet));
    list = cluster->SpotList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(calls(), before);
    EXPECT_EQ(list->List().LastArrival(), static_cast<std::int32_t>(before.size())) << "arrivals renumbered";

    // A file of spot lines, as "/S" names it, goes through the same patterns.
    std::string file = dir.file("spots.txt");
    std::ofstream(file) << "DX de W1AW:  28074.0  ZL2ABC  FT8 -12 dB  1300Z\r\nnot a spot\r\n";
    ASSERT_TRUE(main->Host().FeedCommandLineFile(file));
    ASSERT_TRUE(idleUntil([&] { return list->List().Count() == before.size() + 1; }));
    EXPECT_EQ(calls().back(), "ZL2ABC");
}

TEST_F(SpotListTest, ClosingTheWindowKeepsTheListAndTheWindowMenuBringsItBack)
{
    start();
    countNodeLines();
    feedFromNode(nodeLines());
    std::size_t before = list->List().Count();
    SpotService *spots = main->Host().Context().Running().Find<SpotService>();
    ASSERT_NE(spots, nullptr) << "the cluster offers the spot list to the other windows";
    EXPECT_EQ(spots->CurrentSpots().size(), before);

    list->close();
    EXPECT_FALSE(list->isVisible());
    ASSERT_EQ(cluster->SpotList(), list) << "closing the window only hides it";
    cluster->SpotLine("DX de W1AW:     28074.0  ZL2ABC       FT8 -12 dB                     1300Z");
    ASSERT_TRUE(idleUntil([&] { return spots->CurrentSpots().size() == before + 1; })) << "the list goes on unseen";

    QAction *show = main->Host().QsoWindow()->findChild<QAction *>(QStringLiteral("DXSpots1"));
    ASSERT_NE(show, nullptr);
    main->Host().QsoMenusChanged();
    EXPECT_TRUE(show->isEnabled());
    show->trigger();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->Table()->model()->rowCount(), static_cast<int>(before + 1));
    EXPECT_EQ(calls().back(), "ZL2ABC");
}

TEST_F(SpotListTest, ExitEndsTheProgramWithTheSpotsTheirOrderAndTheColumnWidthsKept)
{
    start();
    countNodeLines();
    QTcpServer node;
    QTcpSocket *peer = connectTo(node);
    ASSERT_NE(peer, nullptr);
    TPacketW *packet = cluster->Terminal(TerminalKind::Packet);
    peer->write(nodeLines());
    peer->flush();
    ASSERT_TRUE(idleUntil([&] { return received >= 7 && list->Intake().Waiting() == 0; }));
    std::vector<std::string> shown = calls();
    ASSERT_EQ(shown.size(), 5u);
    list->SetOrder(SpotOrder::Callsign);
    list->Table()->setColumnWidth(1, 123);
    list->Table()->setColumnWidth(4, 321);
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(packet->isVisible());
    ASSERT_FALSE(std::filesystem::exists(program.SaveFile("VELLUM.PUT")));

    QAction *exit = main->findChild<QAction *>(QStringLiteral("Exit1"));
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_EQ(program.programEnded, 1) << "File > Exit ends the program";
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString() << " kept the program running";
    EXPECT_EQ(cluster->Terminal(TerminalKind::Packet), nullptr);
    EXPECT_EQ(cluster->Spots(), nullptr);
    EXPECT_EQ(main->Host().Context().Running().Find<SpotService>(), cluster) << "offered until the cluster goes";
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, 10000))
        << "the link to the node is closed";

    SpotFileContents file = ReadSpotFile(program.SaveFile("VELLUM.PUT"));
    ASSERT_EQ(file.state, SpotFileState::Read);
    std::vector<std::string> kept;
    for (const TSpotRecord &spot : file.spots)
        kept.push_back(spot.Call.str());
    std::sort(kept.begin(), kept.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(kept, shown);

    TConfigRecord saved;
    ASSERT_TRUE(LoadConfig(saved, DataFileName(DataFile::Config), std::nullopt, notifier));
    EXPECT_EQ(saved.SpotSortOrder, static_cast<std::uint8_t>(SpotOrder::Callsign)) << "stored before the settings were written";
    EXPECT_EQ(saved.PACKETCOL[1].get(), 123);
    EXPECT_EQ(saved.PACKETCOL[4].get(), 321);
}

TEST_F(SpotListTest, SpotsTuneTheRadioAndTheListFollowsIt)
{
    test::PtyPair cable;
    test::AsciiRadio radio{cable.b};
    ASSERT_TRUE(cable.ok && radio.Start());
    PortMap ports;
    ports.SetDevicePath(2, cable.a);
    ports.Save();
    start(true);
    auto *radioService = main->Host().Context().Running().Find<RadioService>();
    ASSERT_NE(radioService, nullptr);
    // The start with the program came before the ports file: it fails once it tried.
    idleUntil([&] { return radioService->Status() != RadioStatus::Starting; });
    if (!radioService->Running())
        main->findChild<QAction *>("StartRadio1")->trigger();
    ASSERT_TRUE(idleUntil([&] { return radioService->Status() == RadioStatus::Answering; })) << lastMessage();
    countNodeLines();
    feedFromNode(nodeLines() + "DX de W1AW: 144300.0 K1ABC 2m meteor scatter 1240Z\r\n");

    // Grab: the radio goes to the spot (split on its QSX), the QSO window takes it.
    auto tunedTo = [&](std::int64_t a, std::int64_t b) {
        return idleUntil([&] { return radio.State().vfoA == a && (b == 0 || radio.State().vfoB == b); });
    };
    list->SelectRow(3); // JA1ABC 14025.0, QSX 14030.0
    QTest::keyClick(list->Table(), Qt::Key_Return);
    // The grab itself hands the spot's frequency to the QSO; the radio's polls follow
    // it from then on (in split the radio may report its other VFO).
    EXPECT_EQ(main->Host().Entry()->Text(QsoField::Freq), "14025") << "the QSO takes the spot's frequency";
    EXPECT_TRUE(tunedTo(14025000, 14030000));
    EXPECT_EQ(main->Host().Entry()->Text(QsoField::Call), "JA1ABC");
    // Back to where the radio was before.
    QTest::keyClick(list->Table(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(tunedTo(14250000, 0)) << radio.State().vfoA;
    // A spot beyond the radio's range is refused; "grab only" does not tune.
    list->SelectRow(5);
    QTest::keyClick(list->Table(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(main->Host().Entry()->Text(QsoField::Call), "K1ABC");
    list->Grab(true);
    EXPECT_TRUE(std::any_of(notifier.shown.begin(), notifier.shown.end(),
                            [](const auto &message) { return message.text == "Bad frequency for radio"; }));
    EXPECT_TRUE(tunedTo(14250000, 0));

    // Monitor keeps the spot in the first free scanner channel.
    list->SelectRow(1);
    QTest::keyClick(list->Table(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(config.ScanChannel[0].InUse);
    EXPECT_EQ(config.ScanChannel[0].Label.view(), "ZS6AA CW 12 DB 24 WP") << "cut to the label's 20 characters";
    EXPECT_DOUBLE_EQ(config.ScanChannel[0].Freq.get(), 3502.1);

    // In frequency order the list follows the radio: the nearest spot is selected.
    radio.SetState([] {
        test::SimulatedState state;
        state.vfoA = 21290000;
        return state;
    }());
    list->SetOrder(SpotOrder::Frequency);
    ASSERT_TRUE(idleUntil([&] { return list->Selected() && list->Selected()->Call == std::string_view("PY2XYZ"); }));
    EXPECT_TRUE(list->Holding());

    // "Announce DX" offers the frequency the radio reported last.
    QString offered;
    QTimer::singleShot(0, main.get(), [&offered] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        if (auto *frequency = dialog->findChild<QLineEdit *>("AnnounceFrequency"))
            offered = frequency->text();
        dialog->close();
    });
    cluster->AnnounceDx();
    EXPECT_EQ(offered, "21290.00");
}

} // namespace
} // namespace vellum

namespace vellum {
namespace {

QByteArray runCli(const QStringList &arguments, const QByteArray &input = {}, int *exitCode = nullptr)
{
    QProcess cli;
    cli.start(VELLUM_CLI, arguments);
    cli.write(input);
    cli.closeWriteChannel();
    EXPECT_TRUE(cli.waitForFinished(60000));
    if (exitCode)
        *exitCode = cli.exitCode();
    return cli.readAllStandardOutput();
}

TEST(SpotCli, SpotsKeptWithTheNeedTheNeedCommandGives)
{
    test::TempDir dir("spotcli");
    QString program = QString::fromStdString(dir.file("prog"));
    QString log = QString::fromStdString(dir.file("prog/SAVE/GEN.VLL"));
    runCli({"--dir", program, "log", "generate", "--qsos", "3000", "--seed", "4", log});
    QByteArray lines = "DX de W3LPL:     14025.0  JA1ABC       CQ UP 5                        1234Z\r\n"
                       "DX de W3LPL:     14025.0  JA1ABC       CQ UP 5                        1234Z\r\n"
                       "DX de EA5WU-#:    7005.5  VK9XX        CW 22 dB 28 WPM CQ             2359Z\r\n"
                       "WWV de W0MU <18>:   SFI=150, A=5, K=1\r\n";
    int exitCode = -1;
    QList<QByteArray> spots =
        runCli({"--dir", program, "spots", log, "-", "--today", "2026-12-09", "--time", "0010"}, lines, &exitCode)
            .trimmed()
            .split('\n');
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(spots.size(), 2) << "the repeat is no new spot, the talk line no spot";
    // The list as it keeps it: in time order, frequencies to 0.1 kHz.
    EXPECT_TRUE(spots[1].startsWith("{\"call\":\"JA1ABC\",\"freq_khz\":14025.0,\"band\":\"20m\",\"mode\":\"CW\","
                                    "\"spotter\":\"W3LPL\",\"time\":\"2026-12-09 12:34\",\"qsx_khz\":14030.0,"))
        << spots[1].toStdString();
    EXPECT_TRUE(spots[0].contains("\"time\":\"2026-12-08 23:59\"")) << "the day before";
    QByteArray need = runCli({"--dir", program, "need", log, "VK9XX", "40m", "CW", "2026-12-08", "--today", "2026-12-09"});
    QByteArray name = need.mid(need.indexOf("\"name\":") + 7).trimmed();
    name.chop(1);
    EXPECT_TRUE(spots[0].contains("\"need\":" + name)) << need.toStdString() << spots[0].toStdString();

    runCli({"--dir", program, "spots", "/nonexistent/log.VLL", "-"}, {}, &exitCode);
    EXPECT_EQ(exitCode, 1);
}

} // namespace
} // namespace vellum
