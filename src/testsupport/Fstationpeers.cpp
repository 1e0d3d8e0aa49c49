#include "testsupport/Fstationpeers.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <filesystem>

namespace vellum::test {

PtyPair::PtyPair() : a(dir.file("ttyA")), b(dir.file("ttyB"))
{
    m_socat.start("socat", {"pty,raw,echo=0,link=" + QString::fromStdString(a),
                            "pty,raw,echo=0,link=" + QString::fromStdString(b)});
    ok = m_socat.waitForStarted(5000) &&
         waitUntil([this] { return std::filesystem::exists(a) && std::filesystem::exists(b); });
}

void PtyPair::Stop()
{
    m_socat.terminate();
    m_socat.waitForFinished(3000);
}

int freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool StartDaemonOnFreePort(QProcess &process, const QString &program, QStringList arguments, int &port)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = freeTcpPort();
        process.start(program, arguments + QStringList{"-T", "127.0.0.1", "-t", QString::number(port)});
        if (!process.waitForStarted(5000))
            return false;
        const bool answers = waitUntil([&] {
            QTcpSocket probe;
            probe.connectToHost("127.0.0.1", static_cast<quint16>(port));
            return probe.waitForConnected(100) || process.state() == QProcess::NotRunning;
        });
        // Still running a moment after the port answered: it is this daemon that answers.
        if (answers && process.state() == QProcess::Running && !process.waitForFinished(100))
            return true;
        process.kill();
        process.waitForFinished(3000);
    }
    return false;
}

RotatorDaemon::RotatorDaemon() { ok = StartDaemonOnFreePort(m_process, "rotctld", {"-m", "1"}, port); }

RotatorDaemon::~RotatorDaemon()
{
    m_process.terminate();
    m_process.waitForFinished(3000);
}

double RotatorDaemon::Azimuth() const
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
    if (!socket.waitForConnected(2000))
        return -1;
    socket.write("p\n");
    QByteArray answer;
    while (answer.count('\n') < 2 && socket.waitForReadyRead(2000))
        answer += socket.readAll();
    return answer.split('\n').value(0).toDouble();
}

} // namespace vellum::test
