#include "PingTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PingTestSupport {

bool inPrivateNetworkNamespace()
{
    return qEnvironmentVariableIntValue("ULVEX_PING_NETNS") == 1;
}

bool canOpenPingSocket(int family)
{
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
    return sent == message.size();
}

} // namespace PingTestSupport
