#pragma once
// The radio's own keyer through the rig-control daemon, over connections of its own:
// one carries the text ("\send_morse"), one waits for the keyer to finish
// ("\wait_morse", which the daemon answers only then), one stops the keyer and sets
// its speed, so that neither waits behind the other. A radio without "\wait_morse"
// has its text counted as sent after the time it takes at the keyer's speed.
// Nothing here waits; a daemon that cannot be reached or a radio without the
// function is told through Events::status, and its text counts as not sent.

#include "rigkeyer.h"
#include "keyertext.h"
#include "textkeyer.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace vellum {

/// One connection to the daemon: commands go out one at a time, each answered by one line.
class RigCommandLink : public QObject {
    Q_OBJECT
public:
    explicit RigCommandLink(QObject *parent = nullptr);

    void OnConnected(std::function<void()> handler) { m_connected = std::move(handler); }
    /// The connection failed or ended, with the reason.
    void OnFailed(std::function<void(const std::string &)> handler) { m_failed = std::move(handler); }
    void Connect(const std::string &host, int port);
    void Disconnect();
    /// Queues a command line; answered gets its answer line.
    void Command(std::string line, std::function<void(const std::string &)> answered);
    /// Forgets the commands not yet sent and the answer still due.
    void Drop();

private:
    struct Pending {
        std::string line;
        std::function<void(const std::string &)> answered;
        bool written = false;
    };
    void writeNext();
    void readAnswers();
    void fail(const std::string &why);

    QTcpSocket m_socket;
    RigAnswerLines m_lines;
    std::deque<Pending> m_pending;
    std::function<void()> m_connected;
    std::function<void(const std::string &)> m_failed;
};

class RigKeyer : public QObject, public TextKeyer {
    Q_OBJECT
public:
    RigKeyer(std::string host, int port, QObject *parent = nullptr);
    ~RigKeyer() override;

    void Open() override;
    void Close() override;
    void Send(std::string_view text) override;
    void Abort() override;
    void SetSpeed(int wpm) override;
    /// The radio's keyer keeps its own weight.
    void SetWeight(int) override {}
    bool Idle() const override { return m_messages.empty(); }
    std::string Problem() const override { return m_state.Problem(); }

private:
    using Clock = std::chrono::steady_clock;
    /// Text handed to the daemon, until it is known to be keyed.
    struct Message {
        std::uint32_t id;
        std::size_t characters; ///< of the program's text, for Events::sent
        std::size_t keyedLength;
        bool accepted = false;                ///< answered "RPRT 0"
        std::optional<Clock::time_point> end; ///< keyed by then (radios without "\wait_morse")
    };
    void queueMessage(std::string_view text);
    void textAnswered(std::uint32_t id, const std::string &answer);
    void waitAnswered(std::uint32_t id, const std::string &answer);
    void estimateEnds();
    void estimatedEnd();
    void reportSent(std::uint32_t lastId);
    /// What the keyer's problem is when the daemon answered a command with other than "RPRT 0".
    static std::string refusal(std::string_view what, const std::string &answer);
    void giveUp(const std::string &problem);
    void dropMessages();

    std::string m_host;
    int m_port;
    RigCommandLink m_text, m_wait, m_control;
    QTimer m_estimate;
    std::deque<Message> m_messages;
    std::uint32_t m_nextId = 0;
    int m_wpm = 20;
    bool m_open = false;
    bool m_waitMissing = false;
    Clock::time_point m_keyedUntil{};
    KeyerState m_state;
};

} // namespace vellum
