/*
 * Wraps a QLocalSocket to the IKE daemon's control socket. open() replaces any earlier socket and
 * starts a connect that does not block, readSegments() feeds arriving bytes through a
 * ViciFrameReader and emits each decoded packet, and send() encodes and writes one packet. A
 * connection ends through a socket error, the peer disconnecting or undecodable data; each of
 * these paths goes through close() and then one closed() signal with a reason. close() clears
 * m_socket and cuts the socket's signals before tearing it down, so a closed connection emits
 * nothing more.
 */
#include "vpn/vici/ViciConnection.h"

#include "diagnostics/LogService.h"
#include "vpn/vici/ViciCodec.h"

ViciConnection::ViciConnection(QString role, QObject *parent)
    : QObject(parent)
    , m_role(std::move(role))
{}

void ViciConnection::open(const QString &socketPath)
{
    // Any earlier socket is dropped without a closed() signal, and the reader is reset so that
    // leftover bytes or a stuck error from the last connection don't carry over.
    close();
    m_reader = ViciFrameReader();
    m_socket = new QLocalSocket(this);
    connect(m_socket, &QLocalSocket::connected, this, &ViciConnection::opened);
    connect(m_socket, &QLocalSocket::readyRead, this, &ViciConnection::readSegments);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &ViciConnection::onSocketError);
    connect(m_socket, &QLocalSocket::disconnected, this, &ViciConnection::onDisconnected);
    // Returns at once: success arrives as opened(), failure as errorOccurred and then closed().
    m_socket->connectToServer(socketPath);
}

void ViciConnection::close()
{
    if (!m_socket) {
        return;
    }
    // m_socket is cleared first, so that any handler still running sees no socket and returns
    // early.
    QLocalSocket *socket = m_socket;
    m_socket = nullptr;
    // Cut before abort(), so the abort's own disconnected or error signals cannot reach this
    // object and emit a second closed().
    socket->disconnect(this);
    socket->abort();
    // Deferred, because close() can run inside one of this socket's own signal handlers.
    socket->deleteLater();
}

bool ViciConnection::isOpen() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool ViciConnection::send(const ViciPacket &packet, QString *error)
{
    if (!isOpen()) {
        *error = QStringLiteral("the %1 connection to the IKE daemon is not open").arg(m_role);
        return false;
    }
    const auto segment = ViciCodec::encodeSegment(packet);
    if (!segment) {
        *error = segment.error;
        return false;
    }
    // true means the bytes went to the socket's write buffer; the event loop flushes them.
    m_socket->write(*segment.value);
    return true;
}

void ViciConnection::readSegments()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        m_reader.append(m_socket->readAll());
        // m_socket is checked again because a slot on packetReceived may call close().
        while (m_socket) {
            const auto segment = m_reader.takeSegment();
            // Checked before the empty result, because an oversized length also yields nothing,
            // and that must close the connection rather than wait for more data.
            if (m_reader.hasError()) {
                fail(m_reader.error());
                return;
            }
            if (!segment) {
                break;
            }
            auto packet = ViciCodec::decodePacket(*segment);
            if (!packet) {
                fail(packet.error);
                return;
            }
            Q_EMIT packetReceived(*packet.value);
        }
    }
}

void ViciConnection::fail(const QString &reason)
{
    log(QStringLiteral("VICI %1 connection: malformed data from the IKE daemon - %2; closing the connection")
            .arg(m_role, reason));
    close();
    // Emitted after close(), so a slot that reopens starts from no socket.
    Q_EMIT closed(QStringLiteral("malformed data from the IKE daemon (%1)").arg(reason));
}

void ViciConnection::onSocketError(QLocalSocket::LocalSocketError error)
{
    if (!m_socket) {
        return;
    }
    QString reason;
    switch (error) {
    case QLocalSocket::ServerNotFoundError:
        reason = QStringLiteral("no control socket there (is the IKE daemon running?)");
        break;
    case QLocalSocket::ConnectionRefusedError:
        reason = QStringLiteral("connection refused (the IKE daemon is not running)");
        break;
    case QLocalSocket::SocketAccessError:
        reason = QStringLiteral("permission denied (the control socket is only for root)");
        break;
    case QLocalSocket::PeerClosedError:
        reason = QStringLiteral("the IKE daemon closed the connection");
        break;
    default:
        // Other errors fall back to Qt's own description.
        reason = m_socket->errorString();
        break;
    }
    close();
    Q_EMIT closed(reason);
}

void ViciConnection::onDisconnected()
{
    // Null once close() has already run for this connection.
    if (!m_socket) {
        return;
    }
    close();
    Q_EMIT closed(QStringLiteral("the IKE daemon closed the connection"));
}
