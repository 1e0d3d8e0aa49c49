#include "Fwsreceiver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace vellum {

std::string WeakSignalReceiver::PortHeldText(const WeakSignalAddress &where)
{
    std::string at = where.address + ":" + std::to_string(where.port);
    return "another program already receives on " + at +
           " (another copy of this program, or a second logger). Only one of them would get each message. "
           "Let the weak-signal program send to a multicast address such as " + MulticastSuggestion + ":" +
           std::to_string(where.port) + " and enter it here and in every program that listens.";
}

WeakSignalReceiver::WeakSignalReceiver(WeakSignalLog target, QObject *parent) : QObject(parent), m_session(target) {}

WeakSignalReceiver::~WeakSignalReceiver() = default;

bool WeakSignalReceiver::Start(const WeakSignalAddress &where)
{
    Stop();
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(where.address))) {
        m_error = "not an IP address: " + where.address;
        return false;
    }
    auto socket = std::make_unique<QUdpSocket>();
    bool multicast = address.isMulticast();
    QHostAddress bindTo = !multicast ? address
                          : address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(QHostAddress::AnyIPv6)
                                                                                : QHostAddress(QHostAddress::AnyIPv4);
    // Every member of a multicast group gets each datagram: the port is shared. A
    // unicast datagram reaches one of the sockets sharing its port, so a second
    // listener there would take datagrams away unseen: the port is not shared.
    QUdpSocket::BindMode mode = multicast ? QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint
                                          : QUdpSocket::DontShareAddress;
    if (!socket->bind(bindTo, where.port, mode)) {
        m_error = socket->error() == QAbstractSocket::AddressInUseError && !multicast ? PortHeldText(where)
                                                                                      : socket->errorString().toStdString();
        return false;
    }
    if (multicast && !socket->joinMulticastGroup(address)) {
        m_error = socket->errorString().toStdString();
        return false;
    }
    connect(socket.get(), &QUdpSocket::readyRead, this, &WeakSignalReceiver::readPending);
    m_socket = std::move(socket);
    m_error.clear();
    return true;
}

void WeakSignalReceiver::Stop() { m_socket.reset(); }

bool WeakSignalReceiver::Listening() const { return m_socket != nullptr; }

std::uint16_t WeakSignalReceiver::Port() const { return m_socket ? m_socket->localPort() : 0; }

WeakSignalListened ListenToWeakSignalPrograms(WeakSignalLog target, const WeakSignalListening &how)
{
    std::unique_ptr<QCoreApplication> app;
    static int argc = 1;
    static char name[] = "vellum";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    WeakSignalListened result;
    WeakSignalReceiver receiver(target);
    receiver.SetLoggedSink(how.logged);
    receiver.SetDecodeSink(how.decoded);
    result.started = receiver.Start(how.where);
    result.error = receiver.Error();
    if (!result.started)
        return result;
    if (how.listening)
        how.listening(how.where.address + ":" + std::to_string(receiver.Port()));
    QEventLoop loop;
    receiver.SetClosedSink([&loop] { loop.quit(); });
    if (how.seconds > 0)
        QTimer::singleShot(how.seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    result.counters = receiver.Counters();
    return result;
}

void WeakSignalReceiver::readPending()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        QNetworkDatagram datagram = m_socket->receiveDatagram();
        QByteArray bytes = datagram.data();
        m_session.Handle(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
}

} // namespace vellum
