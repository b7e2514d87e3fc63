#include "ping/SimplePing.h"

#include "ping/IcmpPacket.h"
#include "ping/SimplePingDelegate.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <unordered_set>

namespace {

constexpr qsizetype minimumSocketAddressSize = 16;
constexpr qsizetype receiveBufferSize = 65535;
constexpr socklen_t senderAddressSize = 128;

// Debug traces that are not part of the application log go to standard output.
void consoleLine(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The kernel writes the socket's port into the identifier of every request, and 0 would make it pick
// a port of its own, so the identifier is never 0.
quint16 randomIdentifier()
{
    quint16 identifier = 0;
    while (identifier == 0)
        identifier = static_cast<quint16>(QRandomGenerator::system()->generate() & 0xFFFF);
    return identifier;
}

// The identifiers of the pingers alive in this process. Pings run side by side, and two sockets on one
// identifier would share its replies.
struct IdentifiersInUse
{
    QMutex mutex;
    std::unordered_multiset<quint16> identifiers;
};

IdentifiersInUse &identifiersInUse()
{
    // Never destroyed: a pinger may outlive the static objects of a process that is exiting.
    static auto *const inUse = new IdentifiersInUse;
    return *inUse;
}

// A random identifier that no living pinger holds; only when all 65535 are held does one repeat.
quint16 claimIdentifier()
{
    constexpr std::size_t identifierCount = 0xFFFF;
    IdentifiersInUse &inUse = identifiersInUse();
    const QMutexLocker locker(&inUse.mutex);
    quint16 identifier = randomIdentifier();
    while (inUse.identifiers.contains(identifier) && inUse.identifiers.size() < identifierCount)
        identifier = randomIdentifier();
    inUse.identifiers.insert(identifier);
    return identifier;
}

void releaseIdentifier(quint16 identifier)
{
    IdentifiersInUse &inUse = identifiersInUse();
    const QMutexLocker locker(&inUse.mutex);
    inUse.identifiers.erase(inUse.identifiers.find(identifier));
}

std::optional<QByteArray> socketAddress(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (address.protocol() == QAbstractSocket::IPv4Protocol && isIPv4) {
        sockaddr_in ipv4Address{};
        ipv4Address.sin_family = AF_INET;
        ipv4Address.sin_addr.s_addr = htonl(ipv4);
        return QByteArray(reinterpret_cast<const char *>(&ipv4Address), sizeof ipv4Address);
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        sockaddr_in6 ipv6Address{};
        ipv6Address.sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        static_assert(sizeof bytes.c == sizeof ipv6Address.sin6_addr);
        std::memcpy(&ipv6Address.sin6_addr, bytes.c, sizeof bytes.c);
        ipv6Address.sin6_scope_id = address.scopeId().toUInt();
        return QByteArray(reinterpret_cast<const char *>(&ipv6Address), sizeof ipv6Address);
    }
    return std::nullopt;
}

quint8 familyOf(const QByteArray &address)
{
    if (address.size() < minimumSocketAddressSize)
        return AF_UNSPEC;
    sa_family_t family = AF_UNSPEC;
    std::memcpy(&family, address.constData() + offsetof(sockaddr, sa_family), sizeof family);
    return static_cast<quint8>(family);
}

bool isAcceptable(quint8 family, SimplePing::AddressStyle style)
{
    switch (family) {
    case AF_INET:
        return style != SimplePing::AddressStyle::icmpV6;
    case AF_INET6:
        return style != SimplePing::AddressStyle::icmpV4;
    default:
        return false;
    }
}

// Binding puts the identifier into the socket's port, which the kernel uses as the echo identifier.
// Ping sockets may share a port unless one of them refuses, and the kernel hands each reply to just one
// of the sharers, not necessarily the one that asked. Refusing makes the identifier this socket's
// alone in the network namespace: a reply always reaches the pinger that sent the request, and an
// identifier already taken, by another program too, fails the bind instead of mixing two servers up.
int bindToIdentifier(int descriptor, quint8 family, quint16 identifier)
{
    const int shared = 0;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &shared, sizeof shared) != 0)
        return -1;
    if (family == AF_INET) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(identifier);
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        return ::bind(descriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local);
    }
    sockaddr_in6 local{};
    local.sin6_family = AF_INET6;
    local.sin6_port = htons(identifier);
    local.sin6_addr = in6addr_any;
    return ::bind(descriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local);
}

// Asks the kernel to stamp every datagram with its time of arrival. Without the stamps a round trip
// ends when the event loop reads the reply.
void requestArrivalTimes(int descriptor)
{
    const int enabled = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_TIMESTAMPNS, &enabled, sizeof enabled);
}

// The kernel's arrival stamp of a received message, carried over from the wall clock, which the
// kernel stamps with, to the steady clock by its age.
std::optional<std::chrono::steady_clock::time_point> arrivalTime(msghdr &message)
{
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
        const auto steadyNow = std::chrono::steady_clock::now();
        const auto stamped = std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec);
        const auto age = std::chrono::system_clock::now().time_since_epoch() - stamped;
        return steadyNow - std::max(std::chrono::duration_cast<std::chrono::steady_clock::duration>(age),
                                    std::chrono::steady_clock::duration::zero());
    }
    return std::nullopt;
}

// Handles of address literals, which need no lookup: negative, so never one of QHostInfo's, which
// counts up from 1.
int nextLiteralLookupId()
{
    static std::atomic<uint> handedOut{0};
    return -static_cast<int>(handedOut.fetch_add(1) % static_cast<uint>(std::numeric_limits<int>::max())) - 1;
}

} // namespace

// The open ping socket: owns the descriptor and its readability watcher; closes the descriptor when
// destroyed.
class SimplePing::Socket final
{
    Q_DISABLE_COPY_MOVE(Socket)

public:
    Socket(int descriptor, SimplePing *pinger)
        : m_descriptor(descriptor)
        , m_notifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, pinger))
    {
        QObject::connect(m_notifier, &QSocketNotifier::activated, pinger, &SimplePing::readData);
    }

    ~Socket()
    {
        // The watcher may be the sender of the signal being handled right now, so it is switched off
        // and deleted once control is back in the event loop.
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier->deleteLater();
        }
        ::close(m_descriptor);
    }

    int descriptor() const { return m_descriptor; }
    void setWatched(bool watched) { m_notifier->setEnabled(watched); }

private:
    const int m_descriptor;
    QPointer<QSocketNotifier> m_notifier;
};

SimplePing::SimplePing(const QString &hostName, QObject *parent)
    : QObject(parent)
    , m_identifier(claimIdentifier())
    , m_hostName(hostName)
{
    consoleLine(QStringLiteral("Host on class init: %1").arg(m_hostName));
}

SimplePing::~SimplePing()
{
    stop();
    releaseIdentifier(m_identifier);
}

quint8 SimplePing::hostAddressFamily() const
{
    return m_hostAddress ? familyOf(*m_hostAddress) : quint8{AF_UNSPEC};
}

qint64 SimplePing::icmpHeaderOffsetInIPv4Packet(const QByteArray &packet)
{
    return IcmpPacket::icmpHeaderOffsetInIPv4Packet(packet);
}

template <typename Call>
void SimplePing::tellDelegate(Call call)
{
    if (const std::shared_ptr<SimplePingDelegate> delegate = m_delegate.lock())
        call(*delegate);
}

void SimplePing::start()
{
    Q_ASSERT_X(!m_host && !m_hostAddress, "SimplePing::start", "the pinger is already running");
    QHostAddress address;
    const int lookupId = address.setAddress(m_hostName)
                             ? resolveAddressLiteral(address)
                             : QHostInfo::lookupHost(m_hostName, this, &SimplePing::hostResolutionDone);
    m_host = lookupId;
    consoleLine(QStringLiteral("Host: %1\nHost addr: 0x%2")
                    .arg(m_hostName, QString::number(static_cast<uint>(lookupId), 16)));
}

// An address needs no resolver, and QHostInfo would look up its name as well: a reverse DNS query,
// which takes the resolver's full timeout of seconds where the name server does not answer (DNS
// filtered, a network still coming up), far beyond the bound of a ping. The address is handed over
// as the resolver's result would be, from the event loop.
int SimplePing::resolveAddressLiteral(const QHostAddress &address)
{
    const int lookupId = nextLiteralLookupId();
    QHostInfo info(lookupId);
    info.setHostName(m_hostName);
    info.setAddresses({address});
    QMetaObject::invokeMethod(
        this, [this, info] { hostResolutionDone(info); }, Qt::QueuedConnection);
    return lookupId;
}

void SimplePing::hostResolutionDone(const QHostInfo &info)
{
    // A lookup that stop() has abandoned may still report; it is no longer this pinger's business.
    if (!m_host || info.lookupId() != *m_host)
        return;
    const std::shared_ptr<SimplePing> keepAlive = weak_from_this().lock();
    if (info.error() != QHostInfo::NoError) {
        m_host.reset();
        didFailWithHostStreamError(std::nullopt);
        return;
    }
    // The lookup has ended; there is nothing left to abort.
    m_host.reset();
    for (const QHostAddress &address : info.addresses()) {
        const std::optional<QByteArray> candidate = socketAddress(address);
        if (candidate && isAcceptable(familyOf(*candidate), m_addressStyle)) {
            m_hostAddress = candidate;
            break;
        }
    }
    if (m_hostAddress)
        startWithHostAddress();
    else
        didFailWithError(SimplePingError::hostResolution(SimplePingError::hostNotFound));
}

void SimplePing::startWithHostAddress()
{
    const quint8 family = hostAddressFamily();
    int protocol = 0;
    if (family == AF_INET) {
        protocol = IPPROTO_ICMP;
    } else if (family == AF_INET6) {
        protocol = IPPROTO_ICMPV6;
    } else {
        didFailWithError(SimplePingError::posix(EPROTONOSUPPORT));
        return;
    }
    const int descriptor = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (descriptor < 0) {
        didFailWithError(SimplePingError::posix(errno));
        return;
    }
    if (bindToIdentifier(descriptor, family, m_identifier) != 0) {
        const int bindError = errno;
        ::close(descriptor);
        didFailWithError(SimplePingError::posix(bindError));
        return;
    }
    requestArrivalTimes(descriptor);
    m_socket = std::make_unique<Socket>(descriptor, this);
    m_socket->setWatched(m_reportsOnArrival);
    const QByteArray address = *m_hostAddress;
    tellDelegate([&](SimplePingDelegate &delegate) { delegate.didStartWithAddress(*this, address); });
}

void SimplePing::sendPingWithData(const std::optional<QByteArray> &data)
{
    const quint8 family = hostAddressFamily();
    Q_ASSERT_X(family == AF_INET || family == AF_INET6, "SimplePing::sendPingWithData",
               "no host address of a known family");
    if (family != AF_INET && family != AF_INET6)
        return;
    const QByteArray payload = data ? *data : IcmpPacket::defaultPayload(m_nextSequenceNumber);
    const bool isIPv4 = family == AF_INET;
    const QByteArray packet =
        IcmpPacket::echoRequest(isIPv4 ? IcmpPacket::echoRequestV4 : IcmpPacket::echoRequestV6, m_identifier,
                                m_nextSequenceNumber, payload, isIPv4);
    const quint16 sequenceNumber = m_nextSequenceNumber;

    ssize_t bytesSent = -1;
    int sendError = EBADF;
    if (m_socket) {
        errno = 0;
        bytesSent = ::sendto(m_socket->descriptor(), packet.constData(), static_cast<size_t>(packet.size()),
                             0, reinterpret_cast<const sockaddr *>(m_hostAddress->constData()),
                             static_cast<socklen_t>(m_hostAddress->size()));
        sendError = errno;
    }
    const std::shared_ptr<SimplePing> keepAlive = weak_from_this().lock();
    if (bytesSent < 1 || bytesSent != packet.size()) {
        const SimplePingError error = SimplePingError::posix(sendError != 0 ? sendError : ENOBUFS);
        tellDelegate([&](SimplePingDelegate &delegate) {
            delegate.didFailToSendPacket(*this, packet, sequenceNumber, error);
        });
    } else {
        tellDelegate(
            [&](SimplePingDelegate &delegate) { delegate.didSendPacket(*this, packet, sequenceNumber); });
    }
    ++m_nextSequenceNumber;
    if (m_nextSequenceNumber == 0)
        m_nextSequenceNumberHasWrapped = true;
}

void SimplePing::setReportsOnArrival(bool onArrival)
{
    m_reportsOnArrival = onArrival;
    if (m_socket)
        m_socket->setWatched(onArrival);
}

void SimplePing::readPendingDatagrams()
{
    const std::shared_ptr<SimplePing> keepAlive = weak_from_this().lock();
    while (readDatagram()) {
    }
}

void SimplePing::readData()
{
    readDatagram();
}

bool SimplePing::readDatagram()
{
    if (!m_socket)
        return false;
    const std::shared_ptr<SimplePing> keepAlive = weak_from_this().lock();
    QByteArray packet(receiveBufferSize, Qt::Uninitialized);
    sockaddr_storage sender{};
    iovec buffer{packet.data(), static_cast<size_t>(packet.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = senderAddressSize;
    message.msg_iov = &buffer;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    errno = 0;
    const ssize_t bytesRead = ::recvmsg(m_socket->descriptor(), &message, MSG_DONTWAIT);
    const int readError = errno;
    if (bytesRead < 0 && (readError == EAGAIN || readError == EWOULDBLOCK || readError == EINTR))
        return false; // nothing waiting: the watcher, if on, fires again when something arrives
    if (bytesRead < 0) {
        didFailWithError(SimplePingError::posix(readError != 0 ? readError : EPIPE));
        return false;
    }
    if (bytesRead == 0) {
        didFailWithError(SimplePingError::posix(EPIPE));
        return false;
    }
    packet.truncate(bytesRead);
    m_datagramArrival = arrivalTime(message);

    const IcmpPacket::SequenceState sequence{m_nextSequenceNumber, m_nextSequenceNumberHasWrapped};
    const std::optional<IcmpPacket::EchoReply> reply =
        hostAddressFamily() == AF_INET6
            ? IcmpPacket::validatePing6ResponsePacket(packet, m_identifier, sequence)
            : IcmpPacket::validatePing4ResponsePacket(packet, m_identifier, sequence);
    if (reply) {
        tellDelegate([&](SimplePingDelegate &delegate) {
            delegate.didReceivePingResponsePacket(*this, reply->icmpMessage, reply->sequenceNumber);
        });
    } else {
        tellDelegate(
            [&](SimplePingDelegate &delegate) { delegate.didReceiveUnexpectedPacket(*this, packet); });
    }
    return true;
}

void SimplePing::didFailWithHostStreamError(std::optional<int> addrInfoFailure)
{
    didFailWithError(
        SimplePingError::hostResolution(SimplePingError::unknownResolverFailure, addrInfoFailure));
}

void SimplePing::didFailWithError(const SimplePingError &error)
{
    const std::shared_ptr<SimplePing> keepAlive = weak_from_this().lock();
    stop();
    tellDelegate([&](SimplePingDelegate &delegate) { delegate.didFailWithError(*this, error); });
}

void SimplePing::stop()
{
    stopHostResolution();
    stopSocket();
    m_hostAddress.reset();
}

void SimplePing::stopHostResolution()
{
    if (!m_host)
        return;
    // The handover of an address literal cannot be aborted; it is ignored once the handle is gone.
    if (*m_host > 0)
        QHostInfo::abortHostLookup(*m_host);
    m_host.reset();
}

void SimplePing::stopSocket()
{
    m_socket.reset();
}
