#include "ArrivalStamps.h"

#include <QDeadlineTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// How long a probe lies unread: stamped on arrival, it is at least this old when read.
constexpr std::chrono::milliseconds probeAge{5};

std::chrono::nanoseconds wallClockNow()
{
    return std::chrono::system_clock::now().time_since_epoch();
}

} // namespace

ArrivalStamps::ArrivalStamps()
    : m_descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
{
    const int enabled = 1;
    ::setsockopt(m_descriptor, SOL_SOCKET, SO_TIMESTAMPNS, &enabled, sizeof enabled);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_descriptor, reinterpret_cast<const sockaddr *>(&loopback), sizeof loopback);
}

ArrivalStamps::~ArrivalStamps()
{
    ::close(m_descriptor);
}

bool ArrivalStamps::waitUntilOn(std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    while (!stampsOnArrival()) {
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

// Sends a datagram to itself, reads it a little later and compares its stamp with the time of reading.
bool ArrivalStamps::stampsOnArrival()
{
    sockaddr_in self{};
    socklen_t selfSize = sizeof self;
    if (::getsockname(m_descriptor, reinterpret_cast<sockaddr *>(&self), &selfSize) != 0)
        return false;
    const char probe = 'p';
    if (::sendto(m_descriptor, &probe, sizeof probe, 0, reinterpret_cast<const sockaddr *>(&self),
                 selfSize) != 1)
        return false;
    // The probe's age is the measurement itself, not a wait for an event: the datagram is already there.
    QThread::msleep(static_cast<unsigned long>(probeAge.count()));

    char received = 0;
    iovec buffer{&received, sizeof received};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &buffer;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (::recvmsg(m_descriptor, &message, 0) != 1)
        return false;
    const auto readAt = wallClockNow();
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
            const auto stamped = std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec);
            return readAt - stamped >= probeAge / 2;
        }
    }
    return false;
}
