#include "NetlinkPathMonitor.h"

#include "diagnostics/LogService.h"

#include <QScopeGuard>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Links, because the kernel drops the IPv4 routes of a link that goes down without reporting them;
// IPv4 addresses, because it does the same when a link loses its last one.
constexpr std::uint32_t watchedGroups =
    RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;

// Room for the burst of a VPN or a link bringing up its routes while the monitor's thread is busy
// reporting; past it the kernel drops reports and the tables are loaded again.
constexpr int socketBufferSize = 1024 * 1024;

// The kernel cuts the parts of a dump to the reader's buffer, up to 32 KiB.
using Datagram = std::array<char, 32 * 1024>;

using Address = std::array<std::uint8_t, 16>;

// A route socket that hears the given groups; -1, with errno set, on failure.
int openRouteSocket(std::uint32_t groups)
{
    const int descriptor = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (descriptor < 0)
        return -1;
    // A smaller buffer than asked for only overruns sooner, which is recovered from.
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &socketBufferSize, sizeof socketBufferSize);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = groups;
    if (bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

// Asks for every entry of one kind and family. The body is read as the kind's own header (rtmsg,
// ifaddrmsg), whose first field is the family; the rest stays zero, which filters nothing.
bool requestDump(int socket, std::uint16_t type, std::uint8_t family, std::uint32_t sequence)
{
    struct
    {
        nlmsghdr header;
        rtmsg body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.body.rtm_family = family;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return sendto(socket, &request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&kernel),
                  sizeof kernel) == static_cast<ssize_t>(sizeof request);
}

// Reads one datagram: its length, 0 for one that does not come from the kernel (anyone may send to
// a netlink socket), or -1 with errno set. A datagram cut short has lost messages, as an overrun has.
ssize_t receive(int socket, Datagram &buffer, int flags)
{
    sockaddr_nl sender{};
    iovec part{buffer.data(), buffer.size()};
    msghdr header{};
    header.msg_name = &sender;
    header.msg_namelen = sizeof sender;
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    const ssize_t length = recvmsg(socket, &header, flags);
    if (length < 0)
        return -1;
    if ((header.msg_flags & MSG_TRUNC) != 0) {
        errno = ENOBUFS;
        return -1;
    }
    return sender.nl_pid == 0 ? length : 0;
}

template <typename Handle>
void forEachMessage(const Datagram &buffer, ssize_t length, Handle handle)
{
    auto remaining = static_cast<unsigned int>(length);
    for (auto message = reinterpret_cast<const nlmsghdr *>(buffer.data()); NLMSG_OK(message, remaining);
         message = NLMSG_NEXT(message, remaining))
        handle(*message);
}

// The message's body, or null when the message is too short to hold it.
template <typename Body>
const Body *bodyOf(const nlmsghdr &message)
{
    if (message.nlmsg_len < NLMSG_LENGTH(sizeof(Body)))
        return nullptr;
    return static_cast<const Body *>(NLMSG_DATA(&message));
}

template <typename Handle>
void forEachAttribute(const rtattr *first, int length, Handle handle)
{
    for (auto attribute = first; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length))
        handle(*attribute);
}

// The attributes that follow the body of a message.
template <typename Body, typename Handle>
void forEachAttribute(const nlmsghdr &message, Handle handle)
{
    const auto *attributes = reinterpret_cast<const rtattr *>(
        static_cast<const char *>(NLMSG_DATA(&message)) + NLMSG_ALIGN(sizeof(Body)));
    forEachAttribute(attributes, static_cast<int>(NLMSG_PAYLOAD(&message, sizeof(Body))), handle);
}

std::uint32_t numberIn(const rtattr &attribute)
{
    std::uint32_t number = 0;
    if (RTA_PAYLOAD(&attribute) >= static_cast<int>(sizeof number))
        std::memcpy(&number, RTA_DATA(&attribute), sizeof number);
    return number;
}

Address addressIn(const rtattr &attribute, std::size_t offset = 0)
{
    Address address{};
    const auto payload = static_cast<std::size_t>(RTA_PAYLOAD(&attribute));
    if (payload > offset)
        std::memcpy(address.data(), static_cast<const char *>(RTA_DATA(&attribute)) + offset,
                    std::min(payload - offset, address.size()));
    return address;
}

// RTA_GATEWAY holds an address of the route's own family, RTA_VIA one of another family after it.
Address gatewayIn(const rtattr &attribute)
{
    return addressIn(attribute, attribute.rta_type == RTA_VIA ? offsetof(rtvia, rtvia_addr) : 0);
}

} // namespace

NetlinkPathMonitor::~NetlinkPathMonitor()
{
    if (m_thread.joinable()) {
        if (m_stop >= 0)
            eventfd_write(m_stop, 1);
        m_thread.join();
    }
    for (const int descriptor : {m_stop, m_changes}) {
        if (descriptor >= 0)
            close(descriptor);
    }
}

void NetlinkPathMonitor::start(UpdateHandler handler)
{
    if (m_thread.joinable())
        return;
    m_handler = std::move(handler);
    m_stop = eventfd(0, EFD_CLOEXEC);
    const int stopError = m_stop < 0 ? errno : 0;
    m_thread = std::thread([this, stopError] { run(stopError); });
}

void NetlinkPathMonitor::run(int stopError)
{
    pthread_setname_np(pthread_self(), "Monitor");
    // Without its stop event the thread could never be woken to end, so it must not wait.
    if (stopError != 0) {
        stopWatching(stopError);
        return;
    }
    if (!follow()) {
        stopWatching(errno);
        return;
    }
    do {
        if (!readChanges()) {
            stopWatching(errno);
            return;
        }
        report(!m_defaultRoutes.empty());
    } while (waitForChanges());
}

// Subscribes to the kernel's reports first and loads the tables after, on a socket of their own: the
// reports that arrive meanwhile wait on the subscription and are applied on top of what was loaded.
// Each report tells how something is now, so no change is lost, and a part of the dump that was
// taken before a change cannot undo it. False, with errno set, on failure.
bool NetlinkPathMonitor::follow()
{
    if (m_changes >= 0)
        close(m_changes);
    m_changes = openRouteSocket(watchedGroups);
    return m_changes >= 0 && loadTables();
}

bool NetlinkPathMonitor::loadTables()
{
    const int socket = openRouteSocket(0);
    if (socket < 0)
        return false;
    const auto closeSocket = qScopeGuard([socket] { close(socket); });
    m_defaultRoutes.clear();
    m_ipv4Addresses.clear();
    return load(socket, RTM_GETROUTE, AF_INET, 1) && load(socket, RTM_GETROUTE, AF_INET6, 2) &&
           load(socket, RTM_GETADDR, AF_INET, 3);
}

// A dump ends with NLMSG_DONE, or with NLMSG_ERROR for a family the kernel cannot list (IPv6 switched
// off), which then simply has nothing.
bool NetlinkPathMonitor::load(int socket, std::uint16_t type, std::uint8_t family, std::uint32_t sequence)
{
    if (!requestDump(socket, type, family, sequence))
        return false;
    alignas(nlmsghdr) Datagram buffer;
    bool done = false;
    while (!done) {
        const ssize_t length = receive(socket, buffer, 0);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        forEachMessage(buffer, length, [this, sequence, &done](const nlmsghdr &message) {
            if (message.nlmsg_seq != sequence)
                return;
            if (message.nlmsg_type == NLMSG_DONE || message.nlmsg_type == NLMSG_ERROR)
                done = true;
            else
                apply(message);
        });
    }
    return true;
}

// Applies everything the kernel has reported since the last read. After an overrun, reports were
// lost and the view is built anew. False, with errno set, when the tables can no longer be followed.
bool NetlinkPathMonitor::readChanges()
{
    alignas(nlmsghdr) Datagram buffer;
    while (true) {
        const ssize_t length = receive(m_changes, buffer, MSG_DONTWAIT);
        if (length >= 0) {
            forEachMessage(buffer, length, [this](const nlmsghdr &message) { apply(message); });
            continue;
        }
        if (errno == EAGAIN)
            return true;
        if (errno == ENOBUFS) {
            if (!follow())
                return false;
            continue;
        }
        if (errno != EINTR)
            return false;
    }
}

// Waits with no timeout, so the thread costs no wake-up while nothing changes. True when the kernel
// has reported something, false when the monitor is to stop.
bool NetlinkPathMonitor::waitForChanges()
{
    std::array<pollfd, 2> sources{{{m_changes, POLLIN, 0}, {m_stop, POLLIN, 0}}};
    while (poll(sources.data(), sources.size(), -1) < 0) {
        if (errno != EINTR) {
            stopWatching(errno);
            return false;
        }
    }
    return sources[1].revents == 0;
}

void NetlinkPathMonitor::apply(const nlmsghdr &message)
{
    switch (message.nlmsg_type) {
    case RTM_NEWROUTE:
    case RTM_DELROUTE:
        applyRoute(message);
        break;
    case RTM_NEWADDR:
    case RTM_DELADDR:
        applyAddress(message);
        break;
    case RTM_NEWLINK:
    case RTM_DELLINK:
        applyLink(message);
        break;
    default:
        break;
    }
}

// Only the main table holds the machine's own way out: a VPN keeps its default route in a table of
// its own (strongSwan's 220, wg-quick's 51820), which stays while the network under it is gone. A
// route that replaces another takes the place of everything at its place, also when it is no longer
// a unicast route itself (a blackhole put over the default route).
void NetlinkPathMonitor::applyRoute(const nlmsghdr &message)
{
    const auto *header = bodyOf<rtmsg>(message);
    if (!header || (header->rtm_family != AF_INET && header->rtm_family != AF_INET6) ||
        header->rtm_dst_len != 0)
        return;
    const rtattr *multipath = nullptr;
    const DefaultRoute route = parseDefaultRoute(message, multipath);
    if (route.table != RT_TABLE_MAIN)
        return;
    if (message.nlmsg_type == RTM_NEWROUTE && (message.nlmsg_flags & NLM_F_REPLACE) != 0)
        std::erase_if(m_defaultRoutes,
                      [&route](const DefaultRoute &known) { return known.samePlace(route); });
    if (header->rtm_type != RTN_UNICAST)
        return;
    for (const DefaultRoute &hop : hopsOf(route, multipath)) {
        if (message.nlmsg_type == RTM_NEWROUTE)
            m_defaultRoutes.insert(hop);
        else
            m_defaultRoutes.erase(hop);
    }
}

// Tables above 255 are named only in RTA_TABLE.
NetlinkPathMonitor::DefaultRoute NetlinkPathMonitor::parseDefaultRoute(const nlmsghdr &message,
                                                                       const rtattr *&multipath)
{
    const auto &header = *bodyOf<rtmsg>(message);
    DefaultRoute route;
    route.family = header.rtm_family;
    route.table = header.rtm_table;
    route.tos = header.rtm_tos;
    forEachAttribute<rtmsg>(message, [&route, &multipath](const rtattr &attribute) {
        switch (attribute.rta_type) {
        case RTA_TABLE:
            route.table = numberIn(attribute);
            break;
        case RTA_PRIORITY:
            route.priority = numberIn(attribute);
            break;
        case RTA_NH_ID:
            route.nexthopId = numberIn(attribute);
            break;
        case RTA_OIF:
            route.device = static_cast<int>(numberIn(attribute));
            break;
        case RTA_GATEWAY:
        case RTA_VIA:
            route.gateway = gatewayIn(attribute);
            break;
        case RTA_PREFSRC:
            route.preferredSource = addressIn(attribute);
            break;
        case RTA_MULTIPATH:
            multipath = &attribute;
            break;
        default:
            break;
        }
    });
    return route;
}

std::vector<NetlinkPathMonitor::DefaultRoute> NetlinkPathMonitor::hopsOf(const DefaultRoute &route,
                                                                         const rtattr *multipath)
{
    if (!multipath)
        return {route};
    std::vector<DefaultRoute> hops;
    int length = RTA_PAYLOAD(multipath);
    for (auto nexthop = static_cast<const rtnexthop *>(RTA_DATA(multipath)); RTNH_OK(nexthop, length);
         length -= static_cast<int>(RTNH_ALIGN(nexthop->rtnh_len)), nexthop = RTNH_NEXT(nexthop)) {
        DefaultRoute hop = route;
        hop.device = nexthop->rtnh_ifindex;
        forEachAttribute(RTNH_DATA(nexthop), nexthop->rtnh_len - static_cast<int>(RTNH_LENGTH(0)),
                         [&hop](const rtattr &attribute) {
                             if (attribute.rta_type == RTA_GATEWAY || attribute.rta_type == RTA_VIA)
                                 hop.gateway = gatewayIn(attribute);
                         });
        hops.push_back(hop);
    }
    return hops;
}

bool NetlinkPathMonitor::DefaultRoute::samePlace(const DefaultRoute &other) const
{
    return family == other.family && table == other.table && tos == other.tos && priority == other.priority;
}

// The kernel drops, without reporting it, every IPv4 route over a link that loses its last IPv4
// address, and every IPv4 route of the main table whose preferred source is no longer an address of
// the machine.
void NetlinkPathMonitor::applyAddress(const nlmsghdr &message)
{
    const auto *header = bodyOf<ifaddrmsg>(message);
    if (!header || header->ifa_family != AF_INET)
        return;
    Ipv4Address address;
    address.device = static_cast<int>(header->ifa_index);
    address.prefixLength = header->ifa_prefixlen;
    forEachAttribute<ifaddrmsg>(message, [&address](const rtattr &attribute) {
        if (attribute.rta_type == IFA_LOCAL)
            address.local = addressIn(attribute);
    });
    if (address.local == Address{})
        return;
    if (message.nlmsg_type == RTM_NEWADDR) {
        m_ipv4Addresses.insert(address);
        return;
    }
    m_ipv4Addresses.erase(address);
    const auto onSameLink = [&address](const Ipv4Address &known) {
        return known.device == address.device;
    };
    if (std::none_of(m_ipv4Addresses.begin(), m_ipv4Addresses.end(), onSameLink))
        forgetIpv4RoutesOver(address.device);
    const auto sameLocal = [&address](const Ipv4Address &known) {
        return known.local == address.local;
    };
    if (std::none_of(m_ipv4Addresses.begin(), m_ipv4Addresses.end(), sameLocal))
        forgetIpv4RoutesFrom(address.local);
}

// Bridge ports are reported in links of the bridge family: a port leaving its bridge is no link
// going away.
void NetlinkPathMonitor::applyLink(const nlmsghdr &message)
{
    const auto *header = bodyOf<ifinfomsg>(message);
    if (!header || header->ifi_family != AF_UNSPEC)
        return;
    if (message.nlmsg_type == RTM_DELLINK || (header->ifi_flags & IFF_UP) == 0)
        forgetIpv4RoutesOver(header->ifi_index);
}

// IPv6 reports the routes it drops; only IPv4's silent drops are followed here. A route over several
// links keeps its hops over the others.
void NetlinkPathMonitor::forgetIpv4RoutesOver(int device)
{
    std::erase_if(m_defaultRoutes, [device](const DefaultRoute &route) {
        return route.family == AF_INET && route.device == device;
    });
}

void NetlinkPathMonitor::forgetIpv4RoutesFrom(const Address &source)
{
    std::erase_if(m_defaultRoutes, [&source](const DefaultRoute &route) {
        return route.family == AF_INET && route.preferredSource == source;
    });
}

// A path that cannot be watched counts as usable: the client cannot tell it from a working network,
// and claiming the network gone would show the connection-error alert on every start.
void NetlinkPathMonitor::stopWatching(int error)
{
    log(QStringLiteral("Network path monitor cannot follow the routing table (%1); the path counts as usable")
            .arg(qt_error_string(error)));
    report(true);
}

// The kernel reports every change of the routing table, also while the network stays away (a link
// coming back gets its routes one by one). Only a change of usability is a new path: anything else
// would show the connection-error alert again for a loss the user has already dismissed.
void NetlinkPathMonitor::report(bool usable)
{
    if (m_lastReported == usable)
        return;
    m_lastReported = usable;
    m_handler(usable);
}
