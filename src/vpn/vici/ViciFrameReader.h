#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Cuts the byte stream of a control socket into segments (4-byte big-endian length, then the
// packet). A length beyond the protocol's 512 KiB limit is an error at once, before any of that
// data is buffered; after an error the reader stays failed.
class ViciFrameReader final
{
public:
    void append(QByteArrayView bytes);

    // The next complete segment, without its length field; nothing while one is incomplete or
    // after an error.
    std::optional<QByteArray> takeSegment();

    bool hasError() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    QString m_error;
};
