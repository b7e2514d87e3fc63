/*
 * Opens a packet socket bound to one interface. Each takeLeaks() call drains what has queued since
 * the last one and keeps outgoing IPv4 and IPv6 packets whose destination is not expected. If
 * opening fails, m_socket stays -1 and takeLeaks() returns an empty list.
 */
#include "ClearTrafficCapture.h"

#include <arpa/inet.h>
#include <array>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ClearTrafficCapture::ClearTrafficCapture(const QString &interface, const QHostAddress &server)
    : m_server(server)
{
    // SOCK_DGRAM strips the link-layer header, so each packet read starts at its IP header.
    const int socket = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL));
    if (socket < 0) {
        return;
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    // if_nametoindex gives 0 for an unknown interface name, which counts as a failure here.
    address.sll_ifindex = static_cast<int>(if_nametoindex(interface.toUtf8().constData()));
    if (address.sll_ifindex == 0 ||
        ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(socket);
        return;
    }
    m_socket = socket;
}

ClearTrafficCapture::~ClearTrafficCapture()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

QStringList ClearTrafficCapture::takeLeaks()
{
    QStringList leaks;
    std::array<quint8, 2048> packet{};
    sockaddr_ll from{};
    socklen_t fromLength = sizeof(from);
    for (;;) {
        const ssize_t size = ::recvfrom(m_socket, packet.data(), packet.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr *>(&from), &fromLength);
        // With MSG_DONTWAIT the read fails as soon as the queue is empty, and that ends the drain.
        if (size < 0) {
            return leaks;
        }
        if (from.sll_pkttype != PACKET_OUTGOING) {
            continue;
        }
        QHostAddress destination;
        int protocol = -1;
        if (ntohs(from.sll_protocol) == ETH_P_IP && size >= 20) {
            // The IPv4 destination is at header bytes 16 to 19: bytes 10 0 0 1 give 10.0.0.1. The
            // protocol is byte 9.
            destination.setAddress(quint32(packet[16]) << 24 | quint32(packet[17]) << 16 |
                                   quint32(packet[18]) << 8 | quint32(packet[19]));
            protocol = packet[9];
        } else if (ntohs(from.sll_protocol) == ETH_P_IPV6 && size >= 40) {
            // The IPv6 destination is the 16 bytes from offset 24, and the next-header field is
            // byte 6. The ICMPv6 type is read at byte 40, just after the fixed header.
            destination.setAddress(packet.data() + 24);
            protocol = packet[6];
            // Neighbour discovery (router and neighbour solicitations and adverts, redirects) keeps
            // the link itself working, also towards global addresses.
            if (protocol == IPPROTO_ICMPV6 && size > 40 && packet[40] >= 133 && packet[40] <= 137) {
                continue;
            }
        } else {
            // Neither IPv4 nor IPv6, or too short to hold its header.
            continue;
        }
        if (!expected(destination)) {
            leaks.append(destination.toString() + QLatin1Char(' ') + QString::number(protocol));
        }
    }
}

bool ClearTrafficCapture::expected(const QHostAddress &destination) const
{
    return destination == m_server || destination.isLinkLocal() || destination.isMulticast();
}
