/*
 * Runs the delayed echo server on its own thread. The constructor opens a packet socket bound to
 * the loopback device, a raw ICMP socket and an eventfd, and starts serve() only if all of them
 * succeed. serve() polls the packet socket and the eventfd, turns each arriving echo request to
 * the address into an Answer due one delay later, and sends the due answers in order. The
 * destructor writes to the eventfd, joins the thread, then closes the descriptors.
 */
#include "DelayedEchoResponder.h"

#include "ping/IcmpPacket.h"

#include <QByteArray>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// An IPv4 header is at least 20 bytes, the size the header length field gives when it holds 5.
constexpr qsizetype ipv4HeaderMinimum = 20;
constexpr quint8 icmpProtocol = 1;

// One pending reply: when to send it, where to send it (network byte order, as read from the
// header), and the whole ICMP message.
struct Answer
{
    Clock::time_point due;
    quint32 destination = 0;
    QByteArray message;
};

// Copies the raw bytes without converting them, so the result is in network byte order. It is
// compared with m_address, which is stored the same way.
quint32 readAddress(const QByteArray &datagram, qsizetype offset)
{
    quint32 address = 0;
    std::memcpy(&address, datagram.constData() + offset, sizeof address);
    return address;
}

quint16 readBigEndian16(const QByteArray &bytes, qsizetype offset)
{
    return static_cast<quint16>((quint8(bytes.at(offset)) << 8) | quint8(bytes.at(offset + 1)));
}

// The echo reply to an IPv4 datagram that is an echo request to the address, or nothing.
std::optional<Answer> answerTo(const QByteArray &datagram, quint32 address)
{
    // Accepts only version 4, protocol ICMP, and a destination (header offset 16) equal to the
    // watched address.
    if (datagram.size() < ipv4HeaderMinimum || (quint8(datagram.at(0)) >> 4) != 4 ||
        quint8(datagram.at(9)) != icmpProtocol || readAddress(datagram, 16) != address)
        return std::nullopt;
    // The low nibble counts 32-bit words. For example, 0x45 gives an offset of 5 * 4 = 20.
    const qsizetype offset = (quint8(datagram.at(0)) & 0x0F) * 4;
    if (datagram.size() < offset + IcmpPacket::headerSize ||
        quint8(datagram.at(offset)) != IcmpPacket::echoRequestV4 || datagram.at(offset + 1) != 0)
        return std::nullopt;
    const QByteArray request = datagram.mid(offset);
    // The reply goes to the request's source (offset 12) and keeps its identifier, sequence number
    // and payload. serve() fills in the due time.
    return Answer{Clock::time_point{}, readAddress(datagram, 12),
                  IcmpPacket::echoRequest(IcmpPacket::echoReplyV4, readBigEndian16(request, 4),
                                          readBigEndian16(request, 6), request.mid(IcmpPacket::headerSize),
                                          true)};
}

void send(int descriptor, const Answer &answer)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = answer.destination;
    ::sendto(descriptor, answer.message.constData(), static_cast<size_t>(answer.message.size()), 0,
             reinterpret_cast<const sockaddr *>(&target), sizeof target);
}

// Rounds up so that poll never wakes before the answer is due, and clamps to 0 once it is overdue.
// For example, 2.3 ms left gives 3.
int millisecondsUntil(Clock::time_point due)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

} // namespace

DelayedEchoResponder::DelayedEchoResponder(const QHostAddress &address, std::chrono::milliseconds delay)
    : m_address(htonl(address.toIPv4Address()))
    , m_delay(delay)
    , m_watcher(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP)))
    , m_sender(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP))
    , m_stop(::eventfd(0, EFD_CLOEXEC))
{
    // On any failure the thread is not started, so isListening() is false. The destructor still
    // closes whichever descriptors opened.
    if (m_watcher < 0 || m_sender < 0 || m_stop < 0)
        return;
    sockaddr_ll loopback{};
    loopback.sll_family = AF_PACKET;
    loopback.sll_protocol = htons(ETH_P_IP);
    loopback.sll_ifindex = static_cast<int>(::if_nametoindex("lo"));
    if (loopback.sll_ifindex == 0 ||
        ::bind(m_watcher, reinterpret_cast<const sockaddr *>(&loopback), sizeof loopback) != 0)
        return;
    // The answers come back to this socket too; it never reads them.
    ::shutdown(m_sender, SHUT_RD);
    m_thread = std::thread([this] { serve(); });
}

DelayedEchoResponder::~DelayedEchoResponder()
{
    // Only a started thread is waiting in poll; the eventfd write wakes it so that join returns.
    if (m_thread.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
        m_thread.join();
    }
    for (const int descriptor : {m_watcher, m_sender, m_stop}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

void DelayedEchoResponder::serve()
{
    std::deque<Answer> waiting;
    QByteArray datagram(65535, Qt::Uninitialized);
    for (;;) {
        pollfd watched[2] = {{m_watcher, POLLIN, 0}, {m_stop, POLLIN, 0}};
        // With nothing queued, the poll waits without limit; otherwise it waits until the earliest
        // answer is due. EINTR just repeats the loop.
        if (::poll(watched, 2, waiting.empty() ? -1 : millisecondsUntil(waiting.front().due)) < 0 &&
            errno != EINTR)
            return;
        if (watched[1].revents != 0)
            return;
        if (watched[0].revents & POLLIN) {
            sockaddr_ll from{};
            socklen_t fromSize = sizeof from;
            const ssize_t size = ::recvfrom(m_watcher, datagram.data(), static_cast<size_t>(datagram.size()),
                                            MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fromSize);
            // The loopback device shows every packet twice, leaving and arriving; only arrivals count.
            if (size > 0 && from.sll_pkttype != PACKET_OUTGOING) {
                if (std::optional<Answer> answer = answerTo(datagram.left(size), m_address)) {
                    answer->due = Clock::now() + m_delay;
                    waiting.push_back(*answer);
                }
            }
        }
        // The delay is fixed, so answers are queued in due order. Checking the front alone
        // therefore finds every answer that is due.
        while (!waiting.empty() && waiting.front().due <= Clock::now()) {
            send(m_sender, waiting.front());
            waiting.pop_front();
        }
    }
}
