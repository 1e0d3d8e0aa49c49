#include "Fwinkeyer.h"

#include <algorithm>
#include <utility>

namespace vellum {

WinKeyer::WinKeyer(std::string device, Options options, QObject *parent)
    : QObject(parent), m_device(std::move(device)), m_options(options), m_session(options.window)
{
    m_openTimer.setSingleShot(true);
    m_answerTimer.setSingleShot(true);
    connect(&m_port, &QSerialPort::readyRead, this, &WinKeyer::readKeyer);
    connect(&m_port, &QSerialPort::errorOccurred, this, &WinKeyer::portError);
    connect(&m_openTimer, &QTimer::timeout, this, &WinKeyer::openTimedOut);
    connect(&m_answerTimer, &QTimer::timeout, this, &WinKeyer::keyerSilent);
}

WinKeyer::~WinKeyer()
{
    disconnect(&m_port, nullptr, this, nullptr);
    SetEvents({}); // the owner may be half gone: the host close goes out unannounced
    Close();
}

void WinKeyer::Open()
{
    if (m_state != State::Closed)
        return;
    m_port.setPortName(QString::fromStdString(m_device));
    m_port.setBaudRate(winkeyer::BaudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::TwoStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        setProblem("WinKeyer on " + m_device + " cannot be opened: " + m_port.errorString().toStdString());
        return;
    }
    m_port.clear(QSerialPort::Input); // whatever the keyer said before the host open
    m_state = State::Opening;
    m_version = 0;
    write(winkeyer::HostOpen());
    m_openTimer.start(m_options.openTimeoutMs);
}

void WinKeyer::Close()
{
    m_openTimer.stop();
    m_answerTimer.stop();
    if (m_port.isOpen()) {
        // Text not yet written is dropped and the keyer's buffer cleared, so the close
        // waits only for these few bytes to drain (the device's close lets them out).
        m_port.clear(QSerialPort::Output);
        if (m_state == State::Ready)
            write(winkeyer::ClearBuffer());
        write(winkeyer::HostClose());
        m_port.flush();
        m_port.close();
    }
    m_state = State::Closed;
    m_session.Clear();
    if (std::exchange(m_busy, false) && events().busy)
        events().busy(false);
}

void WinKeyer::Send(std::string_view text)
{
    m_session.Queue(text);
    handOver();
}

void WinKeyer::Abort()
{
    m_session.Clear();
    m_answerTimer.stop();
    if (m_state != State::Ready)
        return;
    // Text still on its way to the keyer is thrown away here, so the clear goes out at
    // once. That may cut a command after its first byte, and the keyer then takes the
    // next bytes as its parameters: four clears are more than the most parameters (three)
    // any command here has, so at least one is read as the clear, and the settings a cut
    // command could have changed are set again.
    m_port.clear(QSerialPort::Output);
    winkeyer::Bytes bytes(4, winkeyer::ClearBuffer().front());
    winkeyer::Bytes settings = winkeyer::SetupCommands(m_options.settings);
    bytes.insert(bytes.end(), settings.begin(), settings.end());
    write(bytes);
}

void WinKeyer::SetSpeed(int wpm)
{
    m_options.settings.speed = std::clamp(wpm, winkeyer::MinWpm, winkeyer::MaxWpm);
    if (m_state == State::Ready)
        write(winkeyer::SetSpeed(m_options.settings.speed));
}

void WinKeyer::SetWeight(int weight)
{
    m_options.settings.weight = std::clamp(weight, winkeyer::MinWeight, winkeyer::MaxWeight);
    if (m_state == State::Ready)
        write(winkeyer::SetWeight(m_options.settings.weight));
}

void WinKeyer::readKeyer()
{
    QByteArray bytes = m_port.readAll();
    for (char byte : bytes) {
        if (m_state == State::Opening)
            takeVersion(static_cast<std::uint8_t>(byte));
        else if (m_state == State::Ready)
            takeByte(static_cast<std::uint8_t>(byte));
    }
    handOver();
}

void WinKeyer::takeVersion(std::uint8_t byte)
{
    if (!winkeyer::IsVersion(byte))
        return; // a status or speed-pot byte ahead of the answer, or line noise
    m_openTimer.stop();
    m_version = byte;
    m_state = State::Ready;
    m_silent = false;
    m_session.Requeue(); // what went to a keyer that is gone goes to this one
    write(winkeyer::SetupCommands(m_options.settings));
    m_problem.clear();
    if (events().status)
        events().status(""); // open: said even when nothing was wrong before
}

void WinKeyer::takeByte(std::uint8_t byte)
{
    winkeyer::KeyerSession::Effects effects = m_session.Receive(byte);
    if (std::exchange(m_silent, false))
        setProblem(""); // it answers again
    reportSent(effects.sent);
    if (effects.busyChanged && effects.busy != m_busy) {
        m_busy = effects.busy;
        if (events().busy)
            events().busy(m_busy);
    }
    if (effects.potMoved) {
        int wpm = std::clamp(m_options.settings.potMinWpm + effects.potValue, winkeyer::MinWpm, winkeyer::MaxWpm);
        if (wpm != m_options.settings.speed) {
            SetSpeed(wpm);
            if (events().speedControl)
                events().speedControl(wpm);
        }
    }
    if (!effects.paddleEcho.empty() && events().paddleEcho)
        events().paddleEcho(effects.paddleEcho);
    m_answerTimer.stop();
    watchAnswers();
}

void WinKeyer::handOver()
{
    if (m_state != State::Ready)
        return;
    write(m_session.TakeBytesToSend());
    reportSent(m_session.TakeSent());
    watchAnswers();
}

void WinKeyer::watchAnswers()
{
    if (m_session.Idle())
        m_answerTimer.stop();
    else if (!m_answerTimer.isActive() && !m_silent)
        m_answerTimer.start(answerTimeoutMs());
}

int WinKeyer::answerTimeoutMs() const
{
    if (m_options.answerTimeoutMs > 0)
        return m_options.answerTimeoutMs;
    const winkeyer::Settings &s = m_options.settings;
    return 2000 + 30 * 1200 / std::max(s.speed, 1) + s.leadInMs + s.tailMs;
}

void WinKeyer::write(const winkeyer::Bytes &bytes)
{
    if (!bytes.empty() && m_port.isOpen())
        m_port.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void WinKeyer::reportSent(std::size_t characters)
{
    if (characters > 0 && events().sent)
        events().sent(characters);
}

void WinKeyer::setProblem(const std::string &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    if (events().status)
        events().status(problem);
}

void WinKeyer::portError(QSerialPort::SerialPortError error)
{
    if (!m_port.isOpen() || (error != QSerialPort::ResourceError && error != QSerialPort::PermissionError))
        return;
    // The device is gone (a USB keyer pulled): the text not yet keyed stays queued.
    std::string reason = m_port.errorString().toStdString();
    m_openTimer.stop();
    m_answerTimer.stop();
    m_port.close();
    m_state = State::Closed;
    setProblem("WinKeyer on " + m_device + " is gone: " + reason);
}

void WinKeyer::openTimedOut()
{
    m_port.close();
    m_state = State::Closed;
    setProblem("WinKeyer on " + m_device + " does not answer (no version after the host open)");
}

void WinKeyer::keyerSilent()
{
    if (m_session.Idle())
        return;
    m_silent = true;
    setProblem("WinKeyer on " + m_device + " does not answer");
    // Asked for its status, a keyer that is there answers (and the problem goes); writing
    // to a device that is gone, which reading alone does not always reveal, fails.
    write(winkeyer::RequestStatus());
}

} // namespace vellum
