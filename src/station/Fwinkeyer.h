#pragma once
// A K1EL WinKeyer on a serial device (1200 baud, 8N2) as a text keyer. Everything
// runs on the owner's thread through the port's signals and timers: nothing waits
// on the device. The protocol itself is winkeyer.h's KeyerSession.

#include "textkeyer.h"
#include "winkeyer.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <string>

namespace vellum {

class WinKeyer : public QObject, public TextKeyer {
    Q_OBJECT
public:
    struct Options {
        winkeyer::Settings settings;
        int openTimeoutMs = 2000; ///< the version byte must come this soon after the host open
        /// No byte from the keyer for this long while text waits: it does not answer.
        /// 0: 2 s plus 30 dots at the speed set, the longest character with room to spare.
        int answerTimeoutMs = 0;
        std::size_t window = 64; ///< bytes in the keyer's buffer not yet echoed, at most
    };

    WinKeyer(std::string device, Options options, QObject *parent = nullptr);
    ~WinKeyer() override;

    void Open() override;
    void Close() override;
    void Send(std::string_view text) override;
    void Abort() override;
    void SetSpeed(int wpm) override;
    void SetWeight(int weight) override;
    bool Idle() const override { return m_session.Idle(); }
    std::string Problem() const override { return m_problem; }

    /// The version byte the keyer answered the host open with (0 until it did).
    int Version() const { return m_version; }
    bool Ready() const { return m_state == State::Ready; }

private:
    enum class State { Closed, Opening, Ready };

    void readKeyer();
    void takeVersion(std::uint8_t byte);
    void takeByte(std::uint8_t byte);
    void handOver();
    void write(const winkeyer::Bytes &bytes);
    void reportSent(std::size_t characters);
    void setProblem(const std::string &problem);
    void portError(QSerialPort::SerialPortError error);
    void openTimedOut();
    void keyerSilent();
    void watchAnswers();
    int answerTimeoutMs() const;

    std::string m_device;
    Options m_options;
    QSerialPort m_port;
    QTimer m_openTimer;
    QTimer m_answerTimer;
    winkeyer::KeyerSession m_session;
    State m_state = State::Closed;
    int m_version = 0;
    bool m_busy = false;
    std::string m_problem;
    bool m_silent = false; ///< the keyer stopped answering while text waited
};

} // namespace vellum
