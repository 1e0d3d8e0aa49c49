#pragma once
// A small HTTP server on 127.0.0.1 for the tests of the online services: it
// reads each GET request (or POST of a form, whose fields stand for the query),
// keeps it, and answers with what the test's handler returns - or holds the
// answer back, to stand for a slow service.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <optional>

class QTcpSocket;

namespace vellum::test {

class LocalHttpServer : public QObject {
public:
    /// The body of the answer to a request (path and query); nothing: never answer.
    using Handler = std::function<std::optional<QByteArray>(const QUrlQuery &query)>;

    explicit LocalHttpServer(Handler handler);
    QString Url() const;
    /// The status line of the answers from now on (200 OK at first).
    void SetStatus(int status, const QByteArray &reason);
    /// The queries heard so far, in order.
    const QList<QUrlQuery> &Requests() const { return m_requests; }

private:
    void read(QTcpSocket *socket);

    Handler m_handler;
    int m_status = 200;
    QByteArray m_reason = "OK";
    QTcpServer m_server;
    QList<QUrlQuery> m_requests;
    std::map<QTcpSocket *, QByteArray> m_buffers;
};

/// Answers in the format of the session-key callbook service.
QByteArray QrzAnswer(const QByteArray &inner);
/// Answers in the format of the free callbook service.
QByteArray HamQthAnswer(const QByteArray &inner);

} // namespace vellum::test
