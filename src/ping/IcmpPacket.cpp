/*
 * Builds ICMP echo requests and checks echo replies for IPv4 and ICMPv6 as plain byte work on
 * QByteArray, with no sockets. Replies pass the same chain: the IPv4 header is found and skipped
 * when present, the checksum is recomputed, then type, code, identifier and sequence number are
 * compared with the pinger's own. The sequence check depends on the caller's SequenceState, which
 * the functions only read.
 */
#include "ping/IcmpPacket.h"

#include <QtEndian>

namespace IcmpPacket {

namespace {

constexpr qsizetype minimumIPv4HeaderSize = 20;
constexpr quint8 ipProtocolIcmp = 1;
constexpr int ipVersion4 = 4;
constexpr int checksumOffset = 2;
constexpr int identifierOffset = 4;
constexpr int sequenceOffset = 6;
// Only after wrapping: a reply is accepted when the counter has moved fewer than this many numbers
// past it.
constexpr quint16 wrappedSequenceWindow = 120;

// Cast to unsigned so that shifts and comparisons of bytes at or above 0x80 see no sign.
quint8 byteAt(const QByteArray &bytes, qsizetype index)
{
    return static_cast<quint8>(bytes.at(index));
}

// No bounds check: callers make sure index + 2 lies inside bytes.
quint16 readBigEndian16(const QByteArray &bytes, qsizetype index)
{
    return qFromBigEndian<quint16>(bytes.constData() + index);
}

void writeBigEndian16(QByteArray &bytes, qsizetype index, quint16 value)
{
    qToBigEndian(value, bytes.data() + index);
}

bool startsWithIPv4Header(const QByteArray &packet)
{
    return !packet.isEmpty() && (byteAt(packet, 0) >> 4) == ipVersion4;
}

// Checks the ICMP echo reply that starts at offset, which lies at least headerSize bytes before the
// end of the datagram.
std::optional<EchoReply> validateIcmpV4Reply(const QByteArray &packet, qsizetype offset, quint16 identifier,
                                             const SequenceState &state)
{
    // A copy, so the checksum field can be zeroed for the sum and then put back; the returned
    // message keeps the checksum it arrived with.
    QByteArray message = packet.mid(offset);
    const quint16 storedChecksum = readBigEndian16(message, checksumOffset);
    writeBigEndian16(message, checksumOffset, 0);
    const quint16 computedChecksum = checksum(message);
    writeBigEndian16(message, checksumOffset, storedChecksum);
    if (storedChecksum != computedChecksum)
        return std::nullopt;
    if (byteAt(message, 0) != echoReplyV4 || byteAt(message, 1) != 0)
        return std::nullopt;
    if (readBigEndian16(message, identifierOffset) != identifier)
        return std::nullopt;
    const quint16 sequenceNumber = readBigEndian16(message, sequenceOffset);
    if (!isValidSequenceNumber(state, sequenceNumber))
        return std::nullopt;
    return EchoReply{message, sequenceNumber};
}

} // namespace

quint16 checksum(const QByteArray &bytes)
{
    quint32 sum = 0;
    qsizetype index = 0;
    // Adds 16-bit big-endian words; with an odd length the last byte is taken as the high half.
    for (; index + 1 < bytes.size(); index += 2)
        sum += (quint32{byteAt(bytes, index)} << 8) | byteAt(bytes, index + 1);
    if (index < bytes.size())
        sum += quint32{byteAt(bytes, index)} << 8;
    // Two folds, because the first may carry again: 0x1FFFF folds to 0x10000, the second fold
    // gives 0x10001, whose complement in 16 bits is 0xFFFE.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<quint16>(~sum & 0xFFFF);
}

QByteArray defaultPayload(quint16 sequenceNumber)
{
    // For example, sequence 3 gives 96 and sequence 100 gives 99 again; 28 padded characters plus
    // the 28-character suffix make the 56 bytes.
    const int bottles = 99 - (sequenceNumber % 100);
    QByteArray payload = QByteArray::number(bottles).rightJustified(28, ' ');
    payload += " bottles of beer on the wall";
    Q_ASSERT(payload.size() == defaultPayloadSize);
    return payload;
}

QByteArray echoRequest(quint8 type, quint16 identifier, quint16 sequenceNumber, const QByteArray &payload,
                       bool requiresChecksum)
{
    // Code and checksum stay zero from this fill, so the checksum below is summed with its own
    // field at 0.
    QByteArray packet(headerSize, '\0');
    packet[0] = static_cast<char>(type);
    writeBigEndian16(packet, identifierOffset, identifier);
    writeBigEndian16(packet, sequenceOffset, sequenceNumber);
    packet += payload;
    if (requiresChecksum)
        writeBigEndian16(packet, checksumOffset, checksum(packet));
    return packet;
}

qint64 icmpHeaderOffsetInIPv4Packet(const QByteArray &packet)
{
    // Smallest IPv4 header plus an ICMP header: 28 bytes.
    if (packet.size() < minimumIPv4HeaderSize + headerSize)
        return offsetNotFound;
    if ((byteAt(packet, 0) >> 4) != ipVersion4 || byteAt(packet, 9) != ipProtocolIcmp)
        return offsetNotFound;
    // The low nibble counts header words of 4 bytes: 0x45 gives offset 20, and options make it
    // longer.
    const qint64 offset = (byteAt(packet, 0) & 0x0F) * 4;
    // Checked again because options can move the ICMP header past the first 28 bytes.
    if (packet.size() < offset + headerSize)
        return offsetNotFound;
    return offset;
}

bool isValidSequenceNumber(const SequenceState &state, quint16 sequenceNumber)
{
    // Before the first wrap, only numbers already sent, 0 up to next - 1, are accepted.
    if (!state.hasWrapped)
        return sequenceNumber < state.nextSequenceNumber;
    // Modular distance back from the next number: with next 5 and reply 65530 it is 11, inside the
    // window.
    const auto distance = static_cast<quint16>(state.nextSequenceNumber - sequenceNumber);
    return distance < wrappedSequenceWindow;
}

std::optional<EchoReply> validatePing4ResponsePacket(const QByteArray &packet, quint16 identifier,
                                                     const SequenceState &state)
{
    if (startsWithIPv4Header(packet)) {
        const qint64 offset = icmpHeaderOffsetInIPv4Packet(packet);
        if (offset == offsetNotFound)
            return std::nullopt;
        return validateIcmpV4Reply(packet, offset, identifier, state);
    }
    // An ICMP message never starts with 0x4_ when it is an echo reply, so a datagram without the
    // version nibble 4 is the bare message a Linux ping socket delivers.
    if (packet.size() < headerSize)
        return std::nullopt;
    return validateIcmpV4Reply(packet, 0, identifier, state);
}

std::optional<EchoReply> validatePing6ResponsePacket(const QByteArray &packet, quint16 identifier,
                                                     const SequenceState &state)
{
    if (packet.size() < headerSize)
        return std::nullopt;
    if (byteAt(packet, 0) != echoReplyV6 || byteAt(packet, 1) != 0)
        return std::nullopt;
    if (readBigEndian16(packet, identifierOffset) != identifier)
        return std::nullopt;
    const quint16 sequenceNumber = readBigEndian16(packet, sequenceOffset);
    if (!isValidSequenceNumber(state, sequenceNumber))
        return std::nullopt;
    return EchoReply{packet, sequenceNumber};
}

} // namespace IcmpPacket
