#pragma once
// The network and process side of the QSL services: the downloads of the LoTW
// report and of the eQSL inbox (its answer page first, then the .adi file it
// links) with QNetworkAccessManager, and tqsl run in batch mode with QProcess.
// Everything is asynchronous and can be cancelled; the downloads have a time
// limit; failures come back as one sentence that never holds the request's query
// (it carries the password).

#include "qslquery.h"
#include "qslreport.h"
#include "qslsettings.h"
#include "lotwupload.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QTimer;

namespace vellum {

class QslDownloader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QslDownload &result)>;
    explicit QslDownloader(QObject *parent = nullptr);
    ~QslDownloader() override;

    /// Fetches what the service confirmed since the settings' last download; done
    /// is called once, later. A download still running is dropped without an answer.
    void Download(QslService service, const QslServiceSettings &settings, Done done);
    bool Busy() const { return m_reply != nullptr; }
    /// Ends the download: done is called with cancelled set.
    void Cancel();

private:
    void get(const std::string &address, const std::vector<std::pair<std::string, std::string>> &items,
             void (QslDownloader::*handler)());
    /// The body of the finished reply; nothing (after failing) when it failed.
    std::optional<std::string> body();
    void lotwAnswered();
    void eqslPageAnswered();
    void eqslFileAnswered();
    void finish(QslDownload result);
    std::string failure(const QNetworkReply &reply) const;

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QslService m_service = QslService::Lotw;
    int m_timeoutSeconds = 120;
    Done m_done;
};

/// Runs tqsl (or any program) with an argument list, without a shell, in the
/// background and without a time limit: tqsl may wait for the certificate's
/// password in a dialog of its own for as long as the user takes. Cancel ends it.
/// Its messages are read in English (LC_ALL C.UTF-8) so that they can be understood.
class TqslRunner : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const TqslRun &run)>;
    explicit TqslRunner(QObject *parent = nullptr);
    ~TqslRunner() override;
    /// done is called once, later (also after Cancel).
    void Run(const std::string &program, const std::vector<std::string> &arguments, Done done);
    bool Busy() const { return m_process != nullptr; }
    /// Ends the program (SIGTERM, then SIGKILL after a few seconds); done then says cancelled.
    void Cancel();

private:
    void finish(TqslRun run);
    void collectOutput();

    QPointer<QProcess> m_process;
    QTimer *m_killTimer;
    std::string m_output;
    bool m_cancelled = false;
    Done m_done;
};

} // namespace vellum
