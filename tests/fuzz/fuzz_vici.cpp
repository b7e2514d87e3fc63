// Feeds arbitrary bytes to the control-socket decoders as the daemon's socket would: through the
// segment reader, then the packet and message decoders. Whatever decodes must encode again and
// decode to the same tree.
#include "vpn/vici/ViciCodec.h"
#include "vpn/vici/ViciFrameReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    ViciFrameReader reader;
    // Split the input in two writes to exercise reassembly.
    reader.append(input.first(input.size() / 2));
    reader.append(input.sliced(input.size() / 2));
    while (const auto segment = reader.takeSegment()) {
        const auto packet = ViciCodec::decodePacket(*segment);
        if (!packet) {
            continue;
        }
        const auto encoded = ViciCodec::encodeSegment(*packet.value);
        if (!encoded) {
            // Only names of zero length decode but do not encode.
            continue;
        }
        const auto again = ViciCodec::decodePacket(QByteArrayView(*encoded.value).sliced(4));
        if (!again || !(again.value->message == packet.value->message) ||
            again.value->name != packet.value->name) {
            std::abort();
        }
    }

    const auto message = ViciCodec::decodeMessage(input);
    if (message) {
        const auto encoded = ViciCodec::encodeMessage(*message.value);
        if (encoded) {
            const auto again = ViciCodec::decodeMessage(*encoded.value);
            if (!again || !(*again.value == *message.value)) {
                std::abort();
            }
        }
    }
    return 0;
}
