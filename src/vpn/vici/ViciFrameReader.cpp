/*
 * Buffers socket bytes and cuts them into length-prefixed segments. append() ignores input once an
 * error is set. takeSegment() sets that error on an oversized length and clears the buffer, so the
 * reader stays failed.
 */
#include "vpn/vici/ViciFrameReader.h"

#include "vpn/vici/ViciCodec.h"

#include <QtEndian>

namespace {
constexpr qsizetype lengthFieldSize = 4;
}

void ViciFrameReader::append(QByteArrayView bytes)
{
    if (!hasError()) {
        m_buffer.append(bytes);
    }
}

std::optional<QByteArray> ViciFrameReader::takeSegment()
{
    if (hasError() || m_buffer.size() < lengthFieldSize) {
        return std::nullopt;
    }
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // The length is checked before waiting for the body.
    if (length > quint32(ViciCodec::maxSegmentSize)) {
        m_error = QStringLiteral("segment of %1 bytes exceeds the 512 KiB limit").arg(length);
        m_buffer.clear();
        return std::nullopt;
    }
    // Waits for the whole body; for example, a length of 10 needs 14 buffered bytes.
    if (m_buffer.size() - lengthFieldSize < qsizetype(length)) {
        return std::nullopt;
    }
    QByteArray segment = m_buffer.mid(lengthFieldSize, qsizetype(length));
    m_buffer.remove(0, lengthFieldSize + qsizetype(length));
    return segment;
}
