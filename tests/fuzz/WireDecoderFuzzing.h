#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as a body for the wire decoders, which take any bytes at all.
inline QByteArrayView fuzzBody(const std::uint8_t *data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}
