#include "Frigkeyer.h"

#include "keyertext.h"

#include <algorithm>

namespace vellum {

// --- one connection to the daemon -------------------------------------------------------------

RigCommandLink::RigCommandLink(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        if (m_connected)
            m_connected();
        writeNext();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &RigCommandLink::readAnswers);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        fail(error == QAbstractSocket::RemoteHostClosedError ? std::string("closed the connection")
                                                             : m_socket.errorString().toStdString());
    });
}

void RigCommandLink::Connect(const std::string &host, int port)
{
    Disconnect();
    m_socket.connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
}

void RigCommandLink::Disconnect()
{
    m_pending.clear();
    m_lines = {};
    m_socket.abort();
}

void RigCommandLink::Command(std::string line, std::function<void(const std::string &)> answered)
{
    m_pending.push_back({std::move(line), std::move(answered)});
    writeNext();
}

void RigCommandLink::Drop()
{
    std::erase_if(m_pending, [](const Pending &pending) { return !pending.written; });
    for (Pending &pending : m_pending)
        pending.answered = nullptr; // its answer is still read, and goes nowhere
}

void RigCommandLink::writeNext()
{
    if (m_pending.empty() || m_pending.front().written || m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    m_pending.front().written = true;
    m_socket.write(m_pending.front().line.data(), static_cast<qint64>(m_pending.front().line.size()));
}

void RigCommandLink::readAnswers()
{
    const QByteArray bytes = m_socket.readAll();
    for (const std::string &line :
         m_lines.Add(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        if (m_pending.empty() || !m_pending.front().written)
            continue; // nothing asked: no answer of ours
        std::function<void(const std::string &)> answered = std::move(m_pending.front().answered);
        m_pending.pop_front();
        writeNext();
        if (answered)
            answered(line);
    }
}

void RigCommandLink::fail(const std::string &why)
{
    m_pending.clear();
    if (m_failed)
        m_failed(why);
}

// --- the radio's keyer -------------------------------------------------------------------------

RigKeyer::RigKeyer(std::string host, int port, QObject *parent) : QObject(parent), m_host(std::move(host)), m_port(port)
{
    m_estimate.setSingleShot(true);
    connect(&m_estimate, &QTimer::timeout, this, &RigKeyer::estimatedEnd);
    m_text.OnConnected([this] { m_state.SetProblem(events(), {}); });
    const std::string where = "The radio's keyer: the rig daemon at " + m_host + ":" + std::to_string(m_port) + " ";
    for (RigCommandLink *link : {&m_text, &m_wait, &m_control})
        link->OnFailed([this, where](const std::string &why) {
            // The next text connects again.
            m_open = false;
            giveUp(where + "cannot be reached: " + why);
        });
}

RigKeyer::~RigKeyer()
{
    for (RigCommandLink *link : {&m_text, &m_wait, &m_control}) {
        link->OnFailed({});
        link->Disconnect();
    }
}

void RigKeyer::Open()
{
    if (m_open)
        return;
    m_open = true;
    for (RigCommandLink *link : {&m_text, &m_wait, &m_control})
        link->Connect(m_host, m_port);
}

void RigKeyer::Close()
{
    if (!m_open)
        return;
    dropMessages();
    m_open = false;
    m_text.Disconnect();
    m_wait.Disconnect();
    // The keyer stopped before the last connection ends.
    m_control.Command(RigStopMorseCommand(), [this](const std::string &) { m_control.Disconnect(); });
}

void RigKeyer::Send(std::string_view text)
{
    if (!m_open)
        Open();
    for (std::string_view piece : KeyerTextPieces(text, RigMorseMaxText))
        queueMessage(piece);
}

void RigKeyer::queueMessage(std::string_view text)
{
    const std::string keyed = RigMorseText(text);
    if (keyed.empty()) {
        // Nothing to key: it goes with the text before it, or is sent now.
        if (m_messages.empty()) {
            if (events().sent)
                events().sent(text.size());
        } else {
            m_messages.back().characters += text.size();
        }
        return;
    }
    const std::uint32_t id = ++m_nextId;
    m_messages.push_back({id, text.size(), keyed.size(), false, std::nullopt});
    m_state.SetBusy(events(), true);
    m_text.Command(RigSendMorseCommand(keyed), [this, id](const std::string &answer) { textAnswered(id, answer); });
}

void RigKeyer::textAnswered(std::uint32_t id, const std::string &answer)
{
    auto message = std::ranges::find(m_messages, id, &Message::id);
    if (message == m_messages.end())
        return; // aborted meanwhile
    if (RigReportCode(answer) != 0) {
        giveUp(refusal("sending Morse", answer));
        return;
    }
    message->accepted = true;
    m_state.SetProblem(events(), {});
    if (m_waitMissing)
        estimateEnds();
    else
        m_wait.Command(RigWaitMorseCommand(), [this, id](const std::string &answer) { waitAnswered(id, answer); });
}

void RigKeyer::waitAnswered(std::uint32_t id, const std::string &answer)
{
    if (RigReportCode(answer) == 0) {
        reportSent(id);
        return;
    }
    // No "\wait_morse" on this radio: the keyer's time at its speed tells instead.
    m_waitMissing = true;
    estimateEnds();
}

void RigKeyer::estimateEnds()
{
    const Clock::time_point now = Clock::now();
    for (Message &message : m_messages) {
        if (!message.accepted || message.end)
            continue;
        m_keyedUntil = std::max(m_keyedUntil, now) + RigMorseDuration(message.keyedLength, m_wpm);
        message.end = m_keyedUntil;
    }
    estimatedEnd();
}

void RigKeyer::estimatedEnd()
{
    const Clock::time_point now = Clock::now();
    std::optional<std::uint32_t> lastDone;
    for (const Message &message : m_messages) {
        if (!message.end || *message.end > now)
            break;
        lastDone = message.id;
    }
    if (lastDone)
        reportSent(*lastDone);
    if (!m_messages.empty() && m_messages.front().end) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_messages.front().end - now);
        m_estimate.start(std::max(left, std::chrono::milliseconds(1)));
    }
}

void RigKeyer::reportSent(std::uint32_t lastId)
{
    std::size_t characters = 0;
    while (!m_messages.empty() && m_messages.front().id <= lastId) {
        characters += m_messages.front().characters;
        m_messages.pop_front();
    }
    if (m_messages.empty()) {
        m_estimate.stop();
        m_state.SetBusy(events(), false);
    }
    if (characters > 0 && events().sent)
        events().sent(characters);
}

void RigKeyer::Abort()
{
    dropMessages();
    if (m_open)
        m_control.Command(RigStopMorseCommand(), [this](const std::string &answer) {
            if (RigReportCode(answer) != 0)
                m_state.SetProblem(events(), refusal("stopping its text", answer));
        });
}

void RigKeyer::SetSpeed(int wpm)
{
    m_wpm = std::clamp(wpm, 5, 60);
    if (!m_open)
        return;
    m_control.Command(RigKeyerSpeedCommand(m_wpm), [this](const std::string &answer) {
        if (RigReportCode(answer) != 0)
            m_state.SetProblem(events(), refusal("setting its speed", answer));
    });
}

std::string RigKeyer::refusal(std::string_view what, const std::string &answer)
{
    const std::optional<int> code = RigReportCode(answer);
    return code ? RigKeyerProblem(what, *code)
                : "The radio's keyer: the rig daemon answered \"" + answer + "\" to " + std::string(what);
}

void RigKeyer::giveUp(const std::string &problem)
{
    // What the radio did not take counts as not sent; the owner keeps it.
    dropMessages();
    m_state.SetProblem(events(), problem);
}

void RigKeyer::dropMessages()
{
    m_messages.clear();
    m_estimate.stop();
    m_keyedUntil = {};
    m_text.Drop();
    m_wait.Drop();
    m_state.SetBusy(events(), false);
}

} // namespace vellum
