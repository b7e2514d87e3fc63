// Feeds arbitrary datagrams to the echo-reply checks of the pinger. Layout of an input: identifier
// (2 bytes), next sequence number (2 bytes), wrap flag (1 byte), then the datagram as received.
#include "ping/IcmpPacket.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t prefixSize = 5;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkAccepted(const std::optional<IcmpPacket::EchoReply> &reply, const QByteArray &datagram,
                   quint16 identifier, const IcmpPacket::SequenceState &state, quint8 replyType)
{
    if (!reply)
        return;
    const QByteArray &message = reply->icmpMessage;
    require(message.size() >= IcmpPacket::headerSize);
    require(datagram.endsWith(message));
    require(static_cast<quint8>(message.at(0)) == replyType && message.at(1) == 0);
    require(qFromBigEndian<quint16>(message.constData() + 4) == identifier);
    require(qFromBigEndian<quint16>(message.constData() + 6) == reply->sequenceNumber);
    require(IcmpPacket::isValidSequenceNumber(state, reply->sequenceNumber));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < prefixSize)
        return 0;
    const quint16 identifier = qFromBigEndian<quint16>(data);
    const IcmpPacket::SequenceState state{qFromBigEndian<quint16>(data + 2), (data[4] & 1) != 0};
    const QByteArray datagram(reinterpret_cast<const char *>(data + prefixSize),
                              static_cast<qsizetype>(size - prefixSize));

    const std::optional<IcmpPacket::EchoReply> ipv4 =
        IcmpPacket::validatePing4ResponsePacket(datagram, identifier, state);
    checkAccepted(ipv4, datagram, identifier, state, IcmpPacket::echoReplyV4);
    if (ipv4)
        require(IcmpPacket::checksum(ipv4->icmpMessage) == 0);

    checkAccepted(IcmpPacket::validatePing6ResponsePacket(datagram, identifier, state), datagram, identifier,
                  state, IcmpPacket::echoReplyV6);

    const qint64 offset = IcmpPacket::icmpHeaderOffsetInIPv4Packet(datagram);
    // The header length field is taken as it stands (0 to 60 bytes); only the bounds are guaranteed.
    require(offset == IcmpPacket::offsetNotFound || (offset <= 60 && offset + 8 <= datagram.size()));
    return 0;
}
