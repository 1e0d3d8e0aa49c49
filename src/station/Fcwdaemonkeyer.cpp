#include "Fcwdaemonkeyer.h"

#include "Fprocessend.h"

#include "cwdaemonprotocol.h"
#include "daemonsetup.h"
#include "keyertext.h"

#include <QNetworkDatagram>

namespace vellum {

CwDaemonKeyer::CwDaemonKeyer(std::string host, int port, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_port(port)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { giveUp("does not answer"); });
    connect(&m_socket, &QUdpSocket::connected, this, &CwDaemonKeyer::flushOutbox);
    connect(&m_socket, &QUdpSocket::readyRead, this, &CwDaemonKeyer::readReplies);
    connect(&m_socket, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::ConnectionRefusedError)
            giveUp("does not answer (nothing listens at its port)");
        else
            giveUp("cannot be reached: " + m_socket.errorString().toStdString());
    });
}

CwDaemonKeyer::~CwDaemonKeyer() { m_socket.disconnect(this); }

std::string CwDaemonKeyer::where() const { return "cwdaemon at " + m_host + ":" + std::to_string(m_port); }

void CwDaemonKeyer::Open()
{
    if (m_open)
        return;
    m_open = true;
    m_socket.connectToHost(QString::fromStdString(m_host), static_cast<quint16>(m_port));
    write(CwDaemonSpeedRequest(m_wpm));
    // A blank with its echo: the answer shows the daemon is there.
    queueMessage({});
}

void CwDaemonKeyer::Close()
{
    if (!m_open)
        return;
    if (!Idle())
        Abort();
    m_open = false;
    m_outbox.clear();
    m_socket.abort();
}

void CwDaemonKeyer::Send(std::string_view text)
{
    if (!m_open)
        Open();
    for (std::string_view piece : KeyerTextPieces(text, CwDaemonMaxText))
        queueMessage(piece);
}

void CwDaemonKeyer::queueMessage(std::string_view text)
{
    const std::string keyed = CwDaemonText(text);
    const std::uint32_t sequence = ++m_sequence;
    write(CwDaemonEchoRequest(sequence));
    write(keyed);
    m_messages.push_back({sequence, text.size(), keyed.size()});
    restartLimit();
    m_state.SetBusy(events(), true);
}

void CwDaemonKeyer::Abort()
{
    m_messages.clear();
    m_limit.stop();
    write(CwDaemonAbortRequest());
    m_state.SetBusy(events(), false);
}

void CwDaemonKeyer::SetSpeed(int wpm)
{
    m_wpm = wpm;
    write(CwDaemonSpeedRequest(wpm));
}

void CwDaemonKeyer::SetWeight(int weight) { write(CwDaemonWeightRequest(weight)); }

void CwDaemonKeyer::SetTone(int hz) { write(CwDaemonToneRequest(hz)); }

void CwDaemonKeyer::write(const std::string &datagram)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        m_outbox.push_back(datagram);
        return;
    }
    m_socket.write(datagram.data(), static_cast<qint64>(datagram.size()));
}

void CwDaemonKeyer::flushOutbox()
{
    std::vector<std::string> outbox = std::exchange(m_outbox, {});
    for (const std::string &datagram : outbox)
        write(datagram);
}

void CwDaemonKeyer::readReplies()
{
    while (m_socket.hasPendingDatagrams()) {
        const QByteArray data = m_socket.receiveDatagram().data();
        const CwDaemonReply reply =
            ReadCwDaemonReply(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        if (reply.kind == CwDaemonReply::Kind::Echo)
            echoed(reply.sequence);
    }
}

void CwDaemonKeyer::echoed(std::uint32_t sequence)
{
    m_state.SetProblem(events(), {});
    // The daemon answers only its latest echo request: an echo covers every message before it.
    std::size_t characters = 0;
    while (!m_messages.empty() && m_messages.front().sequence <= sequence) {
        characters += m_messages.front().characters;
        m_messages.pop_front();
    }
    if (m_messages.empty()) {
        m_limit.stop();
        m_state.SetBusy(events(), false);
    } else {
        restartLimit();
    }
    if (characters > 0 && events().sent)
        events().sent(characters);
}

void CwDaemonKeyer::restartLimit()
{
    std::size_t length = 0;
    for (const Message &message : m_messages)
        length += message.keyedLength;
    m_limit.start(CwDaemonKeyingLimit(length, m_wpm));
}

void CwDaemonKeyer::giveUp(const std::string &why)
{
    // What was not echoed counts as not sent; the owner keeps it.
    m_messages.clear();
    m_limit.stop();
    m_state.SetBusy(events(), false);
    m_state.SetProblem(events(), where() + " " + why);
}

// --- cwdaemon run by the program ---------------------------------------------------------------

CwDaemonProcess::CwDaemonProcess(QObject *parent) : QObject(parent) {}

CwDaemonProcess::~CwDaemonProcess() { Stop(); }

bool CwDaemonProcess::Start(const std::string &device, int port, int wpm)
{
    if (m_process)
        return true;
    if (device != "null") {
        const std::string path = device.starts_with('/') ? device : "/dev/" + device;
        if (const std::string problem = SerialDeviceProblem(path); !problem.empty()) {
            tell("cwdaemon: " + problem + "\rcwdaemon is not started.");
            return false;
        }
    }
    QStringList arguments;
    for (const std::string &argument : CwDaemonArguments(device, port, wpm))
        arguments << QString::fromStdString(argument);
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &CwDaemonProcess::readOutput);
    connect(m_process, &QProcess::finished, this, &CwDaemonProcess::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    m_stopping = false;
    m_lastLine.clear();
    m_process->start(m_program, arguments);
    return true;
}

void CwDaemonProcess::readOutput()
{
    while (m_process && m_process->canReadLine()) {
        const QString line = QString::fromLocal8Bit(m_process->readLine()).trimmed();
        if (line.isEmpty())
            continue;
        m_lastLine = line;
        // Its errors ("cwdaemon:EE: no valid device found, ...") while it keeps running.
        if (line.contains(QStringLiteral(":EE:")))
            tell("cwdaemon: " + line.section(QStringLiteral(":EE:"), 1).trimmed().toStdString());
    }
}

void CwDaemonProcess::processEnded()
{
    if (!m_process)
        return;
    readOutput();
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->deleteLater();
    if (m_stopping)
        return;
    const QString why = process->error() == QProcess::FailedToStart
                            ? QStringLiteral("%1 could not be started: %2").arg(m_program, process->errorString())
                            : QStringLiteral("%1 ended (exit code %2)").arg(m_program).arg(process->exitCode());
    tell((why + (m_lastLine.isEmpty() ? QString() : QStringLiteral("\r") + m_lastLine)).toStdString());
}

void CwDaemonProcess::Stop()
{
    if (!m_process)
        return;
    m_stopping = true;
    EndProcess(*m_process);
    processEnded();
}

qint64 CwDaemonProcess::ProcessId() const
{
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

void CwDaemonProcess::tell(const std::string &message)
{
    if (m_message)
        m_message(message);
}

} // namespace vellum
