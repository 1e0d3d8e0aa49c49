#pragma once
// The text keyer of cwdaemon over UDP, and the cwdaemon the program may start for a
// device. Each message goes out as an echo request and a datagram of text; the daemon's
// echo tells that the message and all before it have been keyed. A daemon that does not
// echo in the time the text takes (at the slowest, with a second to spare) is told as
// the keyer's problem and its messages count as not sent. Nothing here waits.

#include "keyertext.h"
#include "textkeyer.h"

#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QUdpSocket>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vellum {

class CwDaemonKeyer : public QObject, public TextKeyer {
    Q_OBJECT
public:
    CwDaemonKeyer(std::string host, int port, QObject *parent = nullptr);
    ~CwDaemonKeyer() override;

    /// Connects the socket to the daemon, sends the speed and asks for an echo of a blank:
    /// the daemon answering makes the status "". Send opens a keyer not yet open.
    void Open() override;
    void Close() override;
    void Send(std::string_view text) override;
    void Abort() override;
    void SetSpeed(int wpm) override;
    /// cwdaemon's weight: -50..50, 0 normal.
    void SetWeight(int weight) override;
    /// The daemon's sidetone in Hz; 0 silences it.
    void SetTone(int hz);
    bool Idle() const override { return m_messages.empty(); }
    std::string Problem() const override { return m_state.Problem(); }

private:
    /// A message handed to the daemon, waiting for its echo.
    struct Message {
        std::uint32_t sequence;
        std::size_t characters;  ///< of the program's text, for Events::sent
        std::size_t keyedLength; ///< of the daemon's text, for the time limit
    };
    void queueMessage(std::string_view text);
    void write(const std::string &datagram);
    void flushOutbox();
    void readReplies();
    void echoed(std::uint32_t sequence);
    void restartLimit();
    void giveUp(const std::string &why);
    std::string where() const;

    std::string m_host;
    int m_port;
    QUdpSocket m_socket;
    QTimer m_limit;
    std::vector<std::string> m_outbox; ///< requests until the socket is connected
    std::deque<Message> m_messages;
    std::uint32_t m_sequence = 0;
    int m_wpm = 24; ///< the daemon's default until the program sets one
    bool m_open = false;
    KeyerState m_state;
};

/// cwdaemon run by the program: started for a device and port, stopped when asked or
/// when the object goes (SIGTERM, SIGKILL after a second). A daemon that ends on its own
/// or cannot start is told through OnMessage, with its last output line, and so are the
/// errors it prints while it runs ("no valid device found, setting cwdevice to null device").
class CwDaemonProcess : public QObject {
    Q_OBJECT
public:
    explicit CwDaemonProcess(QObject *parent = nullptr);
    ~CwDaemonProcess() override;

    /// The program, "cwdaemon" unless a test names another.
    void SetProgram(QString program) { m_program = std::move(program); }
    void OnMessage(std::function<void(const std::string &)> message) { m_message = std::move(message); }
    /// Starts the daemon unless one of the program runs; false (told through OnMessage)
    /// when the device is missing.
    bool Start(const std::string &device, int port, int wpm);
    void Stop();
    /// The process id of the running daemon; 0 when none.
    qint64 ProcessId() const;

private:
    void readOutput();
    void processEnded();
    void tell(const std::string &message);

    QString m_program = QStringLiteral("cwdaemon");
    QProcess *m_process = nullptr;
    bool m_stopping = false;
    QString m_lastLine;
    std::function<void(const std::string &)> m_message;
};

} // namespace vellum
