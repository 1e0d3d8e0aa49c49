#pragma once
// The real peers of the station tests: a pseudo-terminal pair made by socat
// (a serial cable between two device paths) and the dummy rotator daemon.

#include "testsupport/tempdir.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <string>

namespace vellum::test {

/// Waits up to twenty seconds for done(): generous, as a loaded machine running
/// sanitized builds may be slow, and a condition that holds ends the wait at once.
template <typename Done>
bool waitUntil(Done done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

/// Two linked pseudo-terminals: bytes written to one arrive at the other.
class PtyPair {
public:
    PtyPair();
    ~PtyPair() { Stop(); }
    /// Ends socat: both devices vanish.
    void Stop();

    TempDir dir{"pty"};
    std::string a, b;
    bool ok = false;

private:
    QProcess m_socat;
};

/// A port nobody listens on right now.
int freeTcpPort();

/// Starts a daemon of the rig-control tools ("rigctld", "rotctld") with arguments and
/// "-T 127.0.0.1 -t PORT" on a free port, and waits until it answers there. A port
/// another program took between the choice and the start (the daemon then ends) is
/// given up for another one, a few times. Returns whether it runs; port is its port.
bool StartDaemonOnFreePort(QProcess &process, const QString &program, QStringList arguments, int &port);

/// The dummy rotator of the rig-control tools, listening on a free port.
class RotatorDaemon {
public:
    RotatorDaemon();
    ~RotatorDaemon();
    /// The daemon's position, asked with "p" on a connection of its own.
    double Azimuth() const;

    int port = 0;
    bool ok = false;

private:
    QProcess m_process;
};

} // namespace vellum::test
