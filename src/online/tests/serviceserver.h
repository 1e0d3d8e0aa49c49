#pragma once
// A small HTTP server on 127.0.0.1 playing an online logbook in tests: it reads
// POST requests (headers and Content-Length bytes of body) and answers each with
// what the handler returns (nothing: never answers); it can go away and come back.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace vellum::test {

struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QByteArray userAgent;
    QByteArray body;
    /// The form fields of a form-encoded body.
    QString Field(const QString &name) const
    {
        QUrlQuery query(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
        return query.queryItemValue(name, QUrl::FullyDecoded);
    }
};

struct HttpAnswer {
    int status = 200;
    QByteArray body;
};

/// Reads POST requests (headers and Content-Length bytes of body) and answers
/// each with what the handler returns; nothing: never answers.
class ServiceServer : public QObject {
public:
    using Handler = std::function<std::optional<HttpAnswer>(const HttpRequest &)>;

    explicit ServiceServer(Handler handler) : m_handler(std::move(handler))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets.push_back(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        m_port = m_server.serverPort();
    }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    const QList<HttpRequest> &Requests() const { return m_requests; }

    /// Closes the port and every connection, as a server that goes away.
    void GoAway()
    {
        m_server.close();
        for (QTcpSocket *socket : m_sockets)
            socket->abort();
        m_sockets.clear();
    }
    void ComeBack() { ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, m_port)); }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        HttpRequest request;
        qsizetype length = 0;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (const QByteArray &line : lines) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
            else if (name == "user-agent")
                request.userAgent = line.mid(colon + 1).trimmed();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        m_requests.push_back(request);
        const std::optional<HttpAnswer> answer = m_handler(request);
        if (!answer)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(answer->status) + " Answer\r\nContent-Length: " +
                      QByteArray::number(answer->body.size()) + "\r\nConnection: close\r\n\r\n" + answer->body);
        socket->disconnectFromHost();
    }

    Handler m_handler;
    QTcpServer m_server;
    quint16 m_port = 0;
    QList<HttpRequest> m_requests;
    QList<QTcpSocket *> m_sockets;
    std::map<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace vellum::test
