#include "testsupport/Flocalhttpserver.h"

#include <QTcpSocket>

namespace vellum::test {

LocalHttpServer::LocalHttpServer(Handler handler) : m_handler(std::move(handler))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    });
}

QString LocalHttpServer::Url() const { return QStringLiteral("http://127.0.0.1:%1/xml").arg(m_server.serverPort()); }

void LocalHttpServer::SetStatus(int status, const QByteArray &reason)
{
    m_status = status;
    m_reason = reason;
}

void LocalHttpServer::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    qsizetype length = 0;
    for (const QByteArray &line : buffer.left(end).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    if (buffer.size() < end + 4 + length)
        return; // the rest of a POST's body is still on its way
    QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
    // A form posted: its fields stand where a GET has its query ("+" is a space there).
    QByteArray form =
        length > 0 ? buffer.mid(end + 4, length).replace('+', "%20") : target.mid(target.indexOf('?') + 1);
    buffer.clear();
    QUrlQuery query(QString::fromLatin1(form));
    m_requests.append(query);
    std::optional<QByteArray> body = m_handler(query);
    if (!body)
        return; // the slow service: the client's time limit has to end it
    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " " + m_reason +
                  "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body->size()) + "\r\n\r\n" +
                  *body);
}

QByteArray QrzAnswer(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QRZDatabase version=\"1.34\" xmlns=\"http://xmldata.qrz.com\">\n" +
           inner + "\n</QRZDatabase>\n";
}

QByteArray HamQthAnswer(const QByteArray &inner)
{
    return "<?xml version=\"1.0\"?>\n<HamQTH version=\"2.8\" xmlns=\"https://www.hamqth.com\">\n" + inner +
           "\n</HamQTH>\n";
}

} // namespace vellum::test
