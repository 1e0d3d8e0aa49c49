// The terminals on real peers: a scripted telnet cluster and a web server on
// 127.0.0.1, and the local-socket hand-over; the typing area by keys.

#include "cluster/Fcluster.h"
#include "cluster/Fmsghandover.h"
#include "cluster/Freceivedview.h"
#include "cluster/Fterminal.h"
#include "cluster/Fterminaldialogs.h"
#include "station/Fbuttonframe.h"

#include "app/testing/Fprogram.h"
#include "host/Fwindowhost.h"
#include "config/configrecord.h"
#include "logstore/paths.h"
#include "testsupport/tempdir.h"
#include "qso/Fqso.h"
#include "station/Ftcpchannel.h"
#include "testsupport/Fwindowtest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenuBar>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace vellum {
namespace {

/// Lets the event loop run until done() holds (at most about ten seconds).
template <typename Done>
bool runUntil(Done done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

class TerminalTest : public test::ProgramTest {
protected:
    TerminalTest() : ProgramTest(VELLUM_DEFAULT_DATA_DIR, "terminal") {}
    void start(std::uint8_t port)
    {
        config.LASTLOG = "<none>";
        config.TNC_Type = 2;
        config.TNC_Comport = port;
        config.RTTY_Type = 1;
        config.Packet_max_lines = 300;
        config.Packet_MsgHandshake = "vellum-test-target|Logger";
        program.Start({RegisterQsoWindows, RegisterClusterWindows});
        QCoreApplication::processEvents(); // the terminals open once the program runs
        cluster = main->Host().findChild<TClusterStation *>();
        ASSERT_NE(cluster, nullptr);
        cluster->SetSpotReceiver([this](const std::string &line) { spots.push_back(line); });
        packet = cluster->Terminal(TerminalKind::Packet);
        ASSERT_NE(packet, nullptr);
    }
    std::vector<std::string> shown() const
    {
        std::vector<std::string> lines;
        for (const DisplayLine &line : packet->Text().Lines())
            lines.push_back(line.text);
        return lines;
    }
    /// Whether the received text holds text within one logical line, however it is wrapped.
    bool received(const std::string &text) const
    {
        return packet->Text().CopyText(false).find(text) != std::string::npos;
    }
    bool showing(const std::string &text) const
    {
        for (const std::string &line : shown())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    /// Connects the packet terminal to node (listening on 127.0.0.1); the node's end, null when none came.
    QTcpSocket *connectTo(QTcpServer &node, const std::string &description)
    {
        if (!node.listen(QHostAddress::LocalHost, 0))
            return nullptr;
        packet->ConnectTo(ParseClusterAddress(description + "127.0.0.1:" + std::to_string(node.serverPort())));
        runUntil([&] { return node.hasPendingConnections() || node.waitForNewConnection(10); });
        return node.nextPendingConnection();
    }

    TClusterStation *cluster = nullptr;
    TPacketW *packet = nullptr;
    std::vector<std::string> spots;
};

TEST_F(TerminalTest, ATelnetClusterSessionReachesTheScreenAndTheSpotList)
{
    start(TerminalTcpPort);
    QTcpServer node;
    QTcpSocket *peer = connectTo(node, "Test node, ");
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(runUntil([&] { return showing("Connected to 127.0.0.1"); }));
    peer->write(QByteArray("\xFF\xFB\x01\xFF\xFD\x18Please enter your call: login: ", 38));
    ASSERT_TRUE(runUntil([&] { return showing("login: "); }));
    packet->TypeText(QStringLiteral("DL1ABC\r"), false);
    ASSERT_TRUE(runUntil([&] { return peer->bytesAvailable() >= 7 || peer->waitForReadyRead(10); }));
    QByteArray answered = peer->readAll();
    EXPECT_TRUE(answered.contains("DL1ABC\n")) << "a typed line goes out with a line feed";
    EXPECT_TRUE(answered.contains(QByteArray("\xFF\xFD\x01", 3))) << "the client answers the options";
    EXPECT_TRUE(showing("DL1ABC")) << "and is echoed";

    peer->write("DX de W1AW:     14025.0  JA1XYZ       cq up                  1234Z\r\n");
    peer->write("WWV de W0MU <18>:   SFI=150, A=5, K=1, No Storms -> No Storms\r\n");
    peer->write("To ALL de K1AA: nice \xFF\xFF opening\r\nhalf a line with \xFF");
    peer->flush();
    QTest::qWait(30);
    peer->write("\xFB\x03 the rest and no end");
    peer->flush();
    ASSERT_TRUE(runUntil([&] { return showing("the rest"); }));
    peer->disconnectFromHost();
    ASSERT_TRUE(runUntil([&] { return showing("closed"); }));
    auto count = [this](const std::string &line) { return std::count(spots.begin(), spots.end(), line); };
    EXPECT_EQ(count("DX de W1AW:     14025.0  JA1XYZ       cq up                  1234Z"), 1);
    EXPECT_EQ(count("WWV de W0MU <18>:   SFI=150, A=5, K=1, No Storms -> No Storms"), 1);
    EXPECT_EQ(count("To ALL de K1AA: nice \xFF opening"), 1) << "IAC IAC is a literal 255";
    EXPECT_EQ(count("half a line with  the rest and no end"), 1) << "a line cut by the close, once";
    EXPECT_FALSE(showing("Winsock error")) << "the node closing is no error";
    for (const std::string &line : shown())
        EXPECT_EQ(line.find('\xFB'), std::string::npos) << "no telnet command on the screen";

    test::SaveScreenshot(packet, "packet-terminal.png");
}

TEST_F(TerminalTest, AFloodOfLinesKeepsTheScrollbackAndEveryLine)
{
    start(TerminalTcpPort);
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost, 0));
    packet->ConnectTo(ParseClusterAddress("127.0.0.1:" + std::to_string(node.serverPort())));
    ASSERT_TRUE(runUntil([&] { return node.hasPendingConnections() || node.waitForNewConnection(10); }));
    QTcpSocket *peer = node.nextPendingConnection();
    QByteArray flood;
    for (int i = 0; i < 100000; ++i)
        flood += "DX de K" + QByteArray::number(i) + ":  14025.0  JA1XYZ  flood line  1234Z\r\n";
    peer->write(flood);
    ASSERT_TRUE(runUntil([&] { return spots.size() >= 100001; })) << spots.size();
    EXPECT_EQ(spots.back(), "DX de K99999:  14025.0  JA1XYZ  flood line  1234Z");
    EXPECT_LE(packet->Text().Count(), 300u) << "the scrollback holds its capacity";
}

TEST_F(TerminalTest, PageModeReadsTheSpotsOfAWebPage)
{
    start(TerminalTcpPort);
    QTcpServer web;
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost, 0));
    std::string address = "127.0.0.1:" + std::to_string(web.serverPort());
    QObject::connect(&web, &QTcpServer::newConnection, [&web, address] {
        QTcpSocket *client = web.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client, address] {
            QByteArray request = client->readAll();
            if (!request.contains("\r\nHost: 127.0.0.1:"))
                client->write("HTTP/1.0 400 Bad Request\r\n\r\n"); // a server of many sites
            else if (request.startsWith("GET /old"))
                client->write(QByteArray("HTTP/1.0 301 Moved\r\nLocation: http://") + address.c_str() + "/spots\r\n\r\n");
            else if (request.startsWith("GET /secure"))
                client->write("HTTP/1.0 301 Moved\r\nLocation: https://127.0.0.1/spots\r\n\r\n");
            else if (request.startsWith("GET /spots"))
                client->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body><PRE>"
                              "DX de W1AW:     14025.0  JA1XYZ       cq up                  1234Z 09 Dec\r\n"
                              "</PRE></body></html>\r\n");
            else
                client->write("HTTP/1.0 404 Not Found\r\n\r\n");
            client->disconnectFromHost();
        });
    });
    packet->ConnectTo(ParseClusterAddress("http://" + address + "/old"));
    ASSERT_TRUE(runUntil([&] { return !spots.empty(); }));
    EXPECT_NE(spots.back().find("JA1XYZ"), std::string::npos);
    EXPECT_NE(spots.back().find("<1234 09-Dec>"), std::string::npos);
    packet->ConnectTo(ParseClusterAddress("http://" + address + "/missing"));
    ASSERT_TRUE(runUntil([&] { return packet->windowTitle().startsWith("Error:"); }));
    EXPECT_EQ(packet->windowTitle(), "Error: Unknown status code = HTTP/1.0 404 Not Found");
    packet->ConnectTo(ParseClusterAddress("http://" + address + "/secure"));
    ASSERT_TRUE(runUntil([&] { return packet->windowTitle().contains("https"); }));
    EXPECT_EQ(packet->windowTitle(), "Error: Redirected to https://127.0.0.1/spots, but https pages are not read");
}

TEST_F(TerminalTest, TheTypingAreaKeepsWhatWasSentAndPastesWithAQuestionFrom80Characters)
{
    start(TerminalTcpPort);
    TTypingArea *typing = packet->Typing();
    typing->setFocus();
    QTest::keyClicks(typing, "SH/DX");
    QTest::keyClick(typing, Qt::Key_Return);
    EXPECT_TRUE(typing->toPlainText().startsWith("SH/DX\n"));
    typing->moveCursor(QTextCursor::Start);
    QTest::keyClick(typing, Qt::Key_X);
    EXPECT_TRUE(typing->toPlainText().startsWith("SH/DX")) << "sent text cannot be changed";
    typing->moveCursor(QTextCursor::End);
    QTest::keyClick(typing, Qt::Key_Insert, Qt::AltModifier);
    EXPECT_TRUE(packet->windowTitle().contains("(IMMEDIATE MODE)"));
    QTest::keyClick(typing, Qt::Key_Insert);
    EXPECT_TRUE(packet->windowTitle().contains("(HOLDING)"));

    // F1 types key 1 expanded; the bar shows its caption; Ctrl+F1 is key 9.
    config.Personal_Callsign = "QQ0QQ";
    config.TNCKEYS[0] = "Call|SH/DX %~";
    config.TNCKEYS[8] = "Nine|BYE";
    packet->KeyBar()->Refresh();
    QTest::keyClick(typing, Qt::Key_F1);
    EXPECT_TRUE(typing->toPlainText().endsWith("SH/DX QQ0QQ")) << typing->toPlainText().toStdString();
    QTest::keyClick(typing, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_TRUE(typing->toPlainText().endsWith("BYE"));
    EXPECT_TRUE(packet->KeyBar()->findChild<QPushButton *>() != nullptr);

    QApplication::clipboard()->setText(QString(79, QChar('a')));
    std::size_t asked = notifier.shown.size();
    packet->PasteFromClipboard();
    EXPECT_EQ(notifier.shown.size(), asked) << "79 characters are pasted without asking";
    QApplication::clipboard()->setText(QString(80, QChar('b')));
    notifier.answers = {Answer::Cancel};
    packet->PasteFromClipboard();
    EXPECT_EQ(notifier.shown.back().text, "Paste 80 characters");
    QApplication::clipboard()->clear();
    packet->PasteFromClipboard();
    EXPECT_EQ(notifier.shown.back().text, "ClipBoard does not contain text");
}

TEST_F(TerminalTest, CtrlInsertInTheReceivedTextCopiesTheHeldSelection)
{
    start(TerminalTcpPort);
    const std::string received = "first line\r\nsecond line\r\nthird line\r\n";
    packet->Receive(std::span(reinterpret_cast<const std::uint8_t *>(received.data()), received.size()));
    TReceivedView *view = packet->View();
    QTest::keyClick(packet->Typing(), Qt::Key_Insert); // holding: lines can be selected
    ASSERT_TRUE(packet->Holding());
    std::size_t top = static_cast<std::size_t>(view->TopLine());
    ASSERT_LT(top, packet->Text().Count());
    const std::string topLine = packet->Text().Lines()[top].text;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 2));
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), topLine);
    EXPECT_TRUE(packet->Holding()) << "copying keeps holding";
}

TEST_F(TerminalTest, HoldingCtrlSwitchesTheKeyBarToKeys9To16)
{
    start(TerminalTcpPort);
    config.TNCKEYS[0] = "One|SH/DX";
    config.TNCKEYS[8] = "Nine|BYE";
    packet->KeyBar()->Refresh();
    QPushButton *first = packet->KeyBar()->findChild<QPushButton *>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "1 One");
    for (QWidget *target : {static_cast<QWidget *>(packet->Typing()), static_cast<QWidget *>(packet->View())}) {
        QTest::keyPress(target, Qt::Key_Control, Qt::NoModifier); // the press of Ctrl itself may not carry it yet
        EXPECT_TRUE(packet->KeyBar()->Control());
        EXPECT_EQ(first->text(), "+1 Nine");
        QTest::keyRelease(target, Qt::Key_Control, Qt::ControlModifier); // nor its release drop it
        EXPECT_FALSE(packet->KeyBar()->Control()) << "keys 1 to 8 again";
        EXPECT_EQ(first->text(), "1 One");
    }
    QTest::keyPress(packet->Typing(), Qt::Key_F1, Qt::ControlModifier); // Ctrl goes down first, and stays
    EXPECT_TRUE(packet->KeyBar()->Control());
    EXPECT_TRUE(packet->Typing()->toPlainText().endsWith("BYE"));
    QTest::keyRelease(packet->Typing(), Qt::Key_F1, Qt::ControlModifier); // F1 up, then Ctrl
    EXPECT_FALSE(packet->KeyBar()->Control());
    QTest::keyPress(packet->Typing(), Qt::Key_Control);
    QTest::keyClick(packet->Typing(), Qt::Key_A); // Ctrl let go unseen: the next key comes without it
    EXPECT_FALSE(packet->KeyBar()->Control());
}

TEST_F(TerminalTest, ClosingTheWindowKeepsTheLinkAndTheWindowMenuBringsItBack)
{
    start(TerminalTcpPort);
    QTcpServer node;
    QTcpSocket *peer = connectTo(node, "");
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(runUntil([&] { return packet->Connected(); }));

    packet->close();
    EXPECT_FALSE(packet->isVisible());
    EXPECT_EQ(cluster->Terminal(TerminalKind::Packet), packet);
    peer->write("DX de W1AW:     14025.0  JA1XYZ       cq up                  1234Z\r\n");
    ASSERT_TRUE(runUntil([&] { return !spots.empty() && spots.back().find("JA1XYZ") != std::string::npos; }))
        << "lines still arrive";
    EXPECT_TRUE(packet->Connected());

    chooser.file = QString::fromStdString(program.SaveFile("TERM.VLL"));
    main->NewClick();
    ASSERT_NE(main->Host().QsoWindow(), nullptr);
    QAction *back = main->Host().QsoWindow()->findChild<QAction *>(QStringLiteral("Switchtopacket1"));
    ASSERT_NE(back, nullptr);
    back->trigger();
    EXPECT_TRUE(packet->isVisible());
    EXPECT_TRUE(showing("JA1XYZ"));
}

/// A port on 127.0.0.1 that no one listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort(); // closed again when server goes
}

/// A node that never answers: it listens with no room for another connection and
/// never accepts, so a new connection's first packet goes unanswered.
class SilentNode {
public:
    SilentNode()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(m_socket, 0) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_filler.connectToHost(QHostAddress::LocalHost, m_port); // takes the one place in the queue
        m_filler.waitForConnected(2000);
    }
    ~SilentNode()
    {
        m_filler.abort();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    quint16 Port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
    QTcpSocket m_filler;
};

TEST_F(TerminalTest, AFailedConnectionSaysWhichNodeAndWhy)
{
    start(TerminalTcpPort);
    auto *disconnect = packet->findChild<QPushButton *>(QStringLiteral("DisconnectButton"));
    ASSERT_NE(disconnect, nullptr);

    // Nothing listens on the port.
    const std::string refused = "127.0.0.1:" + std::to_string(closedPort());
    packet->ConnectTo(ParseClusterAddress("Home node," + refused));
    ASSERT_TRUE(runUntil([&] { return showing("Could not connect"); }));
    EXPECT_TRUE(
        received("Could not connect to " + refused + ": connection refused - no cluster node listens on that port"));
    EXPECT_FALSE(disconnect->isEnabled()) << "nothing left to disconnect";

    // A node that takes the connection and closes it.
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&node, &QTcpServer::newConnection, [&node] {
        QTcpSocket *peer = node.nextPendingConnection();
        peer->write("Sorry, no more users\r\n");
        peer->flush();
        peer->disconnectFromHost();
    });
    const std::string closing = "127.0.0.1:" + std::to_string(node.serverPort());
    packet->ConnectTo(ParseClusterAddress(closing));
    ASSERT_TRUE(runUntil([&] { return showing("Connection to " + closing + " closed"); }));
    EXPECT_TRUE(showing("Connected to " + closing));
    EXPECT_TRUE(showing("Sorry, no more users"));
    EXPECT_FALSE(disconnect->isEnabled());

    // A node that never answers.
    SilentNode silent;
    ASSERT_NE(silent.Port(), 0);
    packet->SetConnectTimeout(300);
    const std::string unanswered = "127.0.0.1:" + std::to_string(silent.Port());
    packet->ConnectTo(ParseClusterAddress(unanswered));
    EXPECT_TRUE(disconnect->isEnabled()) << "a connection being made can be given up";
    ASSERT_TRUE(runUntil([&] { return showing("timed out"); }));
    EXPECT_TRUE(received("Could not connect to " + unanswered + ": timed out - the node did not answer"));
    EXPECT_FALSE(packet->Linked());
    EXPECT_FALSE(disconnect->isEnabled());

    EXPECT_FALSE(showing("Winsock")) << "no bare error numbers";
    test::SaveScreenshot(packet, "packet-terminal-failed.png");
    EXPECT_EQ(LinkFailureText(ParseClusterAddress("nowhere.invalid:7300"), LinkFailure::HostNotFound),
              "Could not connect to nowhere.invalid:7300: host not found - check the address");
}

TEST_F(TerminalTest, TheMenuBarAndTheKeyBarConnectAndTheLastNodeComesBackAtStart)
{
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost, 0));
    const std::string line = "Home node,127.0.0.1:" + std::to_string(node.serverPort());
    start(TerminalTcpPort);
    {
        std::ofstream(DataFileName(DataFile::TelnetAddresses), std::ios::binary)
            << AddressListText({"Far node,127.0.0.1:1", line});
    }
    auto *connectButton = packet->findChild<QPushButton *>(QStringLiteral("ConnectButton"));
    auto *disconnectButton = packet->findChild<QPushButton *>(QStringLiteral("DisconnectButton"));
    ASSERT_NE(connectButton, nullptr);
    ASSERT_NE(disconnectButton, nullptr);
    EXPECT_TRUE(connectButton->isVisible());
    EXPECT_TRUE(connectButton->isEnabled());
    EXPECT_FALSE(disconnectButton->isEnabled());
    QMenuBar *bar = packet->MenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    QStringList menus;
    for (QAction *menu : bar->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&Connection", "&Terminal"}));

    // "Connect..." opens the address list; the user picks the home node.
    QString title;
    QTimer chooser; // local: never fires after the test
    chooser.setInterval(10);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<TAddressDialog *>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->List()->setCurrentRow(1);
            for (QDialogButtonBox *buttons : dialog->findChildren<QDialogButtonBox *>())
                if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
                    ok->click();
        }
    });
    chooser.start();
    QTest::mouseClick(connectButton, Qt::LeftButton);
    chooser.stop();
    EXPECT_EQ(title, "Select Internet address");
    ASSERT_TRUE(runUntil([&] { return node.hasPendingConnections() || node.waitForNewConnection(10); }));
    QTcpSocket *peer = node.nextPendingConnection();
    ASSERT_TRUE(runUntil([&] { return packet->Connected(); }));
    EXPECT_TRUE(disconnectButton->isEnabled());
    EXPECT_EQ(packet->Session().lastNode, line) << "the node chosen is remembered";
    EXPECT_FALSE(packet->Session().reconnect) << "connecting at start is the user's choice";

    // The menu bar's item: connect again at start; the key bar's Disconnect ends the session.
    QAction *reconnect = bar->findChild<QAction *>(QStringLiteral("ReconnectAtStart"));
    ASSERT_NE(reconnect, nullptr);
    reconnect->trigger();
    EXPECT_TRUE(reconnect->isChecked());
    QTest::mouseClick(disconnectButton, Qt::LeftButton);
    EXPECT_FALSE(packet->Linked());
    EXPECT_FALSE(disconnectButton->isEnabled());
    ASSERT_TRUE(runUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }))
        << "the node sees the end";
    EXPECT_EQ(LoadTerminalSession(TerminalSessionFileName(), TerminalKind::Packet).lastNode, line);
    EXPECT_TRUE(LoadTerminalSession(TerminalSessionFileName(), TerminalKind::Packet).reconnect);
    EXPECT_EQ(LoadTerminalSession(TerminalSessionFileName(), TerminalKind::Rtty).lastNode, "")
        << "each terminal its own";

    // The next start connects to the home node by itself.
    main.reset();
    start(TerminalTcpPort);
    ASSERT_TRUE(runUntil([&] { return node.hasPendingConnections() || node.waitForNewConnection(10); }));
    ASSERT_NE(node.nextPendingConnection(), nullptr);
    ASSERT_TRUE(runUntil([&] { return packet->Connected(); }));
    EXPECT_TRUE(showing("Connected to 127.0.0.1:" + std::to_string(node.serverPort())));
    EXPECT_TRUE(packet->MenuBar()->findChild<QAction *>(QStringLiteral("ReconnectAtStart"))->isChecked());

    // Switched off, the start after connects nowhere.
    packet->MenuBar()->findChild<QAction *>(QStringLiteral("ReconnectAtStart"))->trigger();
    main.reset();
    start(TerminalTcpPort);
    QTest::qWait(200);
    EXPECT_FALSE(packet->Linked());
    EXPECT_FALSE(node.hasPendingConnections());
}

TEST_F(TerminalTest, ANewUserHasTheShippedNodesAndEditsTheList)
{
    start(TerminalTcpPort);
    const std::string file = DataFileName(DataFile::TelnetAddresses);
    ASSERT_TRUE(std::filesystem::exists(file)) << "installed with the default data";
    std::vector<std::uint8_t> bytes = test::ReadFile(file);
    std::vector<std::string> lines = AddressListLines(std::string(bytes.begin(), bytes.end()));
    ASSERT_GE(lines.size(), 4u);
    std::vector<std::string> addresses;
    for (const std::string &line : lines) {
        ClusterAddress address = ParseClusterAddress(line);
        EXPECT_NE(line.find(','), std::string::npos) << "a description first: " << line;
        EXPECT_FALSE(address.IsPage()) << line;
        EXPECT_FALSE(address.host.empty()) << line;
        EXPECT_GT(std::stoi(address.port), 0) << line;
        addresses.push_back(address.Text());
    }
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "telnet.reversebeacon.net:7000"), addresses.end());
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "telnet.reversebeacon.net:7001"), addresses.end());
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "dxc.nc7j.com:7373"), addresses.end());

    // Add, edit by keys, delete: each change is in the file at once, in its own layout.
    TAddressDialog dialog(file, notifier);
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("AddAddress"))->click();
    QLineEdit *editor = dialog.List()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "the new line is being edited";
    editor->selectAll();
    QTest::keyClicks(editor, "Home node,127.0.0.1:7300");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return dialog.ChosenLine() == "Home node,127.0.0.1:7300"; })) << dialog.ChosenLine();
    dialog.List()->setCurrentRow(0);
    dialog.findChild<QPushButton *>(QStringLiteral("DeleteAddress"))->click();

    bytes = test::ReadFile(file);
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> expected(lines.begin() + 1, lines.end());
    expected.push_back("Home node,127.0.0.1:7300");
    EXPECT_EQ(AddressListLines(text), expected);
    EXPECT_EQ(text, AddressListText(expected)) << "one line each, ended by CR LF";

    TAddressDialog again(file, notifier);
    ASSERT_EQ(again.List()->count(), static_cast<int>(expected.size()));
    again.List()->setCurrentRow(again.List()->count() - 1);
    ClusterAddress chosen = ParseClusterAddress(again.ChosenLine());
    EXPECT_EQ(chosen.Text(), "127.0.0.1:7300");
    EXPECT_FALSE(chosen.IsPage());
}

TEST_F(TerminalTest, TheKeyEditorIsTitledOnce)
{
    start(TerminalTcpPort);
    QString title;
    QTimer closer; // local: never fires after the test
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&title] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            title = dialog->windowTitle();
            dialog->close();
        }
    });
    closer.start();
    QAction *edit = packet->findChild<QAction *>(QStringLiteral("EditFunctionKeys1"));
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    EXPECT_EQ(title, "Packet function keys");
}

TEST_F(TerminalTest, TheMessageHandOverTakesTextAndSaysWhenTheTargetIsMissing)
{
    start(TerminalMsgPort);
    // Another program hands a line to the packet terminal.
    QLocalSocket other;
    other.connectToServer(MsgHandOverName);
    ASSERT_TRUE(other.waitForConnected(2000));
    other.write(QByteArray("\x64" "DX de W9XX: 7010.0 K1ZZ cw\r", 28) + QByteArray(1, '\0'));
    ASSERT_TRUE(runUntil([&] { return other.bytesAvailable() > 0; }));
    EXPECT_EQ(other.readAll(), QByteArray("\x01", 1));
    EXPECT_EQ(spots.back(), "DX de W9XX: 7010.0 K1ZZ cw");
    other.write(QByteArray("\x05x", 2) + QByteArray(1, '\0'));
    ASSERT_TRUE(runUntil([&] { return other.bytesAvailable() > 0; }));
    EXPECT_EQ(other.readAll(), QByteArray("\x02", 1)) << "an unknown data code";

    // Typed text goes to the target program, which is not running here.
    packet->TypeText(QStringLiteral("SH/DX\r"), false);
    EXPECT_EQ(lastMessage(), "Packet target Application Window not found: \rClass: VELLUM-TEST-TARGET\t, Title: LOGGER");
}

} // namespace
} // namespace vellum

namespace vellum {
namespace {

TEST(ClusterCli, LogsInPrintsTheNodeAndFetchesAPage)
{
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost, 0));
    QByteArray heard;
    QObject::connect(&node, &QTcpServer::newConnection, [&] {
        QTcpSocket *peer = node.nextPendingConnection();
        peer->write(QByteArray("\xFF\xFB\x01login: ", 10));
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer, &heard] {
            heard += peer->readAll();
            if (heard.contains("sh/dx\n")) {
                peer->write("DX de W1AW: 14025.0 JA1XYZ cq 1234Z\r\nBye\r\n");
                peer->disconnectFromHost();
            }
        });
    });
    QProcess cli;
    cli.start(VELLUM_CLI, {"cluster", "127.0.0.1", QString::number(node.serverPort()), "--login", "DL1ABC", "--send",
                           "sh/dx", "--seconds", "20"});
    ASSERT_TRUE(runUntil([&] { return cli.state() == QProcess::NotRunning; }));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QByteArray out = cli.readAllStandardOutput();
    EXPECT_TRUE(out.contains("login: ") && out.contains("JA1XYZ")) << out.toStdString();
    EXPECT_FALSE(out.contains('\xFF')) << "telnet commands removed";
    EXPECT_TRUE(heard.contains("DL1ABC\n"));

    QTcpServer web;
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&web, &QTcpServer::newConnection, [&web] {
        QTcpSocket *client = web.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client] {
            client->readAll();
            client->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<PRE>\r\n"
                          "DX de W1AW:     14025.0  JA1XYZ       cq up                  1234Z 09 Dec\r\n</PRE>\r\n");
            client->disconnectFromHost();
        });
    });
    QProcess http;
    http.start(VELLUM_CLI, {"http", QStringLiteral("http://127.0.0.1:%1/spots").arg(web.serverPort())});
    ASSERT_TRUE(runUntil([&] { return http.state() == QProcess::NotRunning; }));
    EXPECT_EQ(http.exitCode(), 0) << http.readAllStandardError().toStdString();
    EXPECT_TRUE(http.readAllStandardOutput().contains("<1234 09-Dec>"));
}

} // namespace
} // namespace vellum
