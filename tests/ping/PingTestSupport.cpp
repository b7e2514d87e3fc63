/*
 * Lets the ping tests probe their surroundings: whether they run in the private namespace, whether
 * the kernel lets this process open an unprivileged ICMP socket, how to inject a hand-built ICMP
 * message toward loopback over a raw socket, and which ping sockets the kernel lists. The
 * socket-table readers parse /proc/net/icmp and /proc/net/icmp6 afresh on every call, so each call
 * sees the sockets open at that moment and nothing is kept between calls.
 */
#include "PingTestSupport.h"

#include <QFile>
#include <QHash>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PingTestSupport {

bool inPrivateNetworkNamespace()
{
    // Only the exact value 1 counts; an unset, empty or non-numeric variable reads as 0 and gives
    // false.
    return qEnvironmentVariableIntValue("ULVEX_PING_NETNS") == 1;
}

bool canOpenPingSocket(int family)
{
    // A datagram ICMP socket is the unprivileged ping socket; any family other than AF_INET gets
    // the ICMPv6 protocol. The socket is closed at once, since only whether it opens matters.
    const int descriptor =
        ::socket(family, SOCK_DGRAM, family == AF_INET ? int{IPPROTO_ICMP} : int{IPPROTO_ICMPV6});
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

QString pingSkipReason()
{
    return QStringLiteral("ping sockets are refused here: run as root through tests/ping/run-in-netns.sh "
                          "(private network namespace) or widen net.ipv4.ping_group_range");
}

bool sendRawIcmp(int family, const QByteArray &message)
{
    // Unlike the probe above, this is a raw socket, so the caller supplies the whole ICMP message,
    // checksum included.
    const int descriptor =
        ::socket(family, SOCK_RAW, family == AF_INET ? int{IPPROTO_ICMP} : int{IPPROTO_ICMPV6});
    if (descriptor < 0)
        return false;
    ssize_t sent = -1;
    if (family == AF_INET) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sent = ::sendto(descriptor, message.constData(), static_cast<size_t>(message.size()), 0,
                        reinterpret_cast<const sockaddr *>(&target), sizeof target);
    } else {
        sockaddr_in6 target{};
        target.sin6_family = AF_INET6;
        target.sin6_addr = in6addr_loopback;
        sent = ::sendto(descriptor, message.constData(), static_cast<size_t>(message.size()), 0,
                        reinterpret_cast<const sockaddr *>(&target), sizeof target);
    }
    ::close(descriptor);
    // A short send counts as failure, as does a failed sendto, whose -1 never equals a size.
    return sent == message.size();
}

namespace {

struct OpenPingSocket
{
    quint16 identifier = 0;
    qint64 queuedBytes = 0;
};

// A socket that shows in both lists has one inode, so the second insert overwrites the first and
// the socket is counted once.
QHash<QByteArray, OpenPingSocket> openPingSocketsByInode()
{
    // Lines as in /proc/net/udp: "sl local_address:port remote_address:port st tx_queue:rx_queue ... uid
    // timeout inode". The IPv6 list may show IPv4 sockets too, so sockets are told apart by their inode.
    QHash<QByteArray, OpenPingSocket> sockets;
    for (const char *path : {"/proc/net/icmp", "/proc/net/icmp6"}) {
        QFile list(QString::fromLatin1(path));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        list.readLine(); // the column titles
        while (!list.atEnd()) {
            const QList<QByteArray> fields = list.readLine().simplified().split(' ');
            // Lines with fewer than ten fields, such as a blank last line, are skipped.
            if (fields.size() < 10)
                continue;
            const QByteArray local = fields.at(1);
            const QByteArray queues = fields.at(4);
            // The identifier is the hex after the last colon of the local address, so
            // "0100007F:BEEF" gives 0xBEEF; the queue field "00000000:00000340" gives its receive
            // half, 0x340 = 832 bytes.
            sockets.insert(fields.at(9),
                           {static_cast<quint16>(local.mid(local.lastIndexOf(':') + 1).toUInt(nullptr, 16)),
                            queues.mid(queues.indexOf(':') + 1).toLongLong(nullptr, 16)});
        }
    }
    return sockets;
}

} // namespace

QList<quint16> openPingSocketIdentifiers()
{
    QList<quint16> identifiers;
    // QHash gives no order, so the identifiers come in no particular order.
    for (const OpenPingSocket &socket : openPingSocketsByInode())
        identifiers.append(socket.identifier);
    return identifiers;
}

qint64 queuedBytes(quint16 identifier)
{
    // The first socket with the identifier wins; -1 means no listed socket has it.
    for (const OpenPingSocket &socket : openPingSocketsByInode()) {
        if (socket.identifier == identifier)
            return socket.queuedBytes;
    }
    return -1;
}

} // namespace PingTestSupport
