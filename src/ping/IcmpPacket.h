#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <limits>
#include <optional>

// The ICMP echo format of the pinger as pure functions over bytes, so every check can be exercised
// with fixed datagrams. Multi-byte fields are big-endian on the wire.
namespace IcmpPacket {

inline constexpr quint8 echoRequestV4 = 8;
inline constexpr quint8 echoReplyV4 = 0;
inline constexpr quint8 echoRequestV6 = 128;
inline constexpr quint8 echoReplyV6 = 129;
inline constexpr qsizetype headerSize = 8;
inline constexpr qsizetype defaultPayloadSize = 56;
inline constexpr qint64 offsetNotFound = std::numeric_limits<qint64>::max();

// RFC 1071 Internet checksum of the bytes, in host order; an odd last byte counts as followed by 0.
quint16 checksum(const QByteArray &bytes);

// The 56-byte default payload for a sequence number: 99 - (sequence mod 100) right-aligned in 28
// characters, then " bottles of beer on the wall".
QByteArray defaultPayload(quint16 sequenceNumber);

// One echo request: type, code 0, checksum (computed over the whole message when asked, else 0),
// identifier, sequence number, payload.
QByteArray echoRequest(quint8 type, quint16 identifier, quint16 sequenceNumber, const QByteArray &payload,
                       bool requiresChecksum);

// Where the ICMP header starts inside a datagram that begins with an IPv4 header, or offsetNotFound.
qint64 icmpHeaderOffsetInIPv4Packet(const QByteArray &packet);

// The pinger's sequence counter: the number the next request carries and whether it has rolled over.
struct SequenceState
{
    quint16 nextSequenceNumber = 0;
    bool hasWrapped = false;
};

// Whether a reply's sequence number belongs to a request this pinger has sent (or, after the counter
// wrapped, to one of the last 119 it sent).
bool isValidSequenceNumber(const SequenceState &state, quint16 sequenceNumber);

struct EchoReply
{
    QByteArray icmpMessage;
    quint16 sequenceNumber = 0;
};

// Checks an IPv4 datagram as an echo reply to this pinger. A datagram that starts with an IPv4 header
// is checked and stripped of it; one that does not (a Linux ping socket hands over the ICMP message
// alone) is checked from its first byte. Empty when the datagram is not such a reply.
std::optional<EchoReply> validatePing4ResponsePacket(const QByteArray &packet, quint16 identifier,
                                                     const SequenceState &state);

// Checks an ICMPv6 message as an echo reply to this pinger; the kernel has verified its checksum.
std::optional<EchoReply> validatePing6ResponsePacket(const QByteArray &packet, quint16 identifier,
                                                     const SequenceState &state);

} // namespace IcmpPacket
