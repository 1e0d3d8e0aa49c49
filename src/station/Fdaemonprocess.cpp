#include "Fdaemonprocess.h"

#include "Fprocessend.h"

#include "logstore/services.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

namespace vellum {

namespace {

/// How long a started daemon may take to answer: probes every ProbeGapMs.
constexpr int ProbeGapMs = 100;
constexpr int ProbesAfterStart = 80;
constexpr int ProbeTimeoutMs = 1000;

} // namespace

TDaemonProcess::TDaemonProcess(QString what, QString device, UserNotifier &notifier, QObject *parent)
    : QObject(parent), m_what(std::move(what)), m_device(std::move(device)), m_notifier(notifier), m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &TDaemonProcess::probe);
}

TDaemonProcess::~TDaemonProcess() { Stop(); }

void TDaemonProcess::Ensure(const QString &program, const QStringList &arguments, const QString &host, int port,
                            std::function<void(bool)> ready, std::function<std::string()> startCheck)
{
    const bool waiting = static_cast<bool>(m_ready);
    m_ready = std::move(ready);
    if (waiting)
        return; // the running probe answers the new caller
    m_startCheck = std::move(startCheck);
    m_program = program;
    m_arguments = arguments;
    m_host = host;
    m_port = port;
    // One probe: a daemon that answers now is used; a started one gets its time.
    m_probesLeft = m_process ? ProbesAfterStart : 1;
    probe();
}

void TDaemonProcess::probe()
{
    auto *socket = new QTcpSocket(this);
    m_probe = socket;
    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    // Only the probe of the moment counts: one dropped may still report.
    auto answered = [this, socket](bool yes) {
        if (m_probe == socket)
            probeAnswered(yes);
    };
    connect(timeout, &QTimer::timeout, this, [answered] { answered(false); });
    connect(socket, &QTcpSocket::connected, this, [answered] { answered(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [answered] { answered(false); });
    timeout->start(ProbeTimeoutMs);
    socket->connectToHost(m_host, static_cast<quint16>(m_port));
}

void TDaemonProcess::probeAnswered(bool answered)
{
    dropProbe();
    if (answered) {
        finish(true);
        return;
    }
    if (--m_probesLeft > 0) {
        m_retry->start(ProbeGapMs);
        return;
    }
    if (m_process) {
        m_notifier.error((m_what + QStringLiteral(" does not answer at %1:%2").arg(m_host).arg(m_port)).toStdString());
        Stop();
        finish(false);
        return;
    }
    startProcess();
}

void TDaemonProcess::startProcess()
{
    if (const std::string problem = m_startCheck ? m_startCheck() : std::string(); !problem.empty()) {
        m_notifier.error((m_what + QStringLiteral(": ") + QString::fromStdString(problem) + QStringLiteral("\r") +
                          m_program + QStringLiteral(" is not started."))
                             .toStdString());
        finish(false);
        return;
    }
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::finished, this, &TDaemonProcess::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    m_stopping = false;
    m_probesLeft = ProbesAfterStart;
    m_process->start(m_program, m_arguments);
    m_retry->start(ProbeGapMs);
}

void TDaemonProcess::processEnded()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->deleteLater();
    if (m_stopping)
        return;
    const QString output = QString::fromLocal8Bit(process->readAll()).trimmed().section(QLatin1Char('\n'), -1);
    const QString why = process->error() == QProcess::FailedToStart
                            ? QStringLiteral("%1 could not be started: %2").arg(m_program, process->errorString())
                            : QStringLiteral("%1 ended (exit code %2)").arg(m_program).arg(process->exitCode());
    m_notifier.error((m_what + QStringLiteral(": ") + why + (output.isEmpty() ? QString() : QStringLiteral("\r") + output) +
                      QStringLiteral("\rIt is started again with the next start of the ") + m_device + QStringLiteral("."))
                         .toStdString());
    if (m_ready) {
        dropProbe();
        finish(false);
    }
}

void TDaemonProcess::dropProbe()
{
    m_retry->stop();
    if (m_probe) {
        m_probe->disconnect(this);
        m_probe->abort();
        m_probe->deleteLater();
        m_probe = nullptr;
    }
}

void TDaemonProcess::Stop()
{
    dropProbe();
    m_ready = nullptr;
    if (!m_process)
        return;
    m_stopping = true;
    EndProcess(*m_process);
    processEnded();
}

qint64 TDaemonProcess::ProcessId() const
{
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

void TDaemonProcess::finish(bool ok)
{
    std::function<void(bool)> ready = std::move(m_ready);
    m_ready = nullptr;
    if (ready)
        ready(ok);
}

} // namespace vellum
