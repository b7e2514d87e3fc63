#pragma once

#include "vpn/vici/ViciMessage.h"
#include "vpn/vici/ViciPacket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Encoding and decoding of the daemon's control protocol as pure functions: a segment is a 4-byte
// big-endian length followed by one packet; a packet is its type, an optional name and an optional
// message; a message is a flat sequence of typed elements. Every decoder checks every length against
// the bytes present and rejects anything the daemon could not have meant, so that input from the
// socket never reads out of bounds, recurses without limit or allocates more than it was given.
namespace ViciCodec {

// Largest segment either side may send, not counting the length field.
inline constexpr qsizetype maxSegmentSize = 512 * 1024;
// Deepest nesting of sections accepted; the daemon's own messages stay below ten.
inline constexpr int maxSectionDepth = 32;

template <typename T>
struct Result
{
    std::optional<T> value;
    QString error;

    explicit operator bool() const { return value.has_value(); }
};

Result<QByteArray> encodeMessage(const ViciMessage &message);
Result<ViciMessage> decodeMessage(QByteArrayView bytes);

// The packet with its segment length in front, ready to be written to the socket.
Result<QByteArray> encodeSegment(const ViciPacket &packet);
// One packet from the bytes of one segment (without its length field).
Result<ViciPacket> decodePacket(QByteArrayView bytes);

} // namespace ViciCodec
