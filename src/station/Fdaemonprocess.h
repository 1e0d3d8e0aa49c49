#pragma once
// A hamlib daemon (rigctld, rotctld) that the program runs for a device: one
// already answering at the address is used as it is; else the program starts
// it, waits until it answers, tells the user when it ends on its own and stops
// it when asked or at the end of the run. Nothing here waits on the user
// interface thread, except a short wait for the daemon's end when stopping it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QProcess;
class QTcpSocket;
class QTimer;

namespace vellum {

class UserNotifier;

class TDaemonProcess : public QObject {
    Q_OBJECT
public:
    /// what: "The radio daemon", device: "radio", for the messages.
    TDaemonProcess(QString what, QString device, UserNotifier &notifier, QObject *parent = nullptr);
    ~TDaemonProcess() override;

    /// Makes sure a daemon answers at host:port, then calls ready(true); ready(false)
    /// after telling the user why not. A later call replaces a pending ready. Before the
    /// program is started, startCheck (when given) may name what stands in its way (a
    /// device that does not exist): that is told and nothing is started.
    void Ensure(const QString &program, const QStringList &arguments, const QString &host, int port,
                std::function<void(bool)> ready, std::function<std::string()> startCheck = {});
    /// Ends the daemon the program started (one it found running stays).
    void Stop();
    /// The process id of the daemon the program started and runs; 0 when none.
    qint64 ProcessId() const;

private:
    void probe();
    void probeAnswered(bool answered);
    void startProcess();
    void processEnded();
    void dropProbe();
    void finish(bool ok);

    QString m_what;
    QString m_device;
    UserNotifier &m_notifier;
    QProcess *m_process = nullptr;
    QTcpSocket *m_probe = nullptr;
    QTimer *m_retry = nullptr;
    QString m_program, m_host;
    QStringList m_arguments;
    int m_port = 0;
    int m_probesLeft = 0;
    bool m_stopping = false;
    std::function<void(bool)> m_ready;
    std::function<std::string()> m_startCheck;
};

} // namespace vellum
