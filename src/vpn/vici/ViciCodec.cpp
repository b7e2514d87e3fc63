/*
 * Implements the codec with two private helpers. Writer appends elements to a growing byte array
 * and records the first limit that is broken; Reader walks a byte view and returns nothing rather
 * than read past its end. decodeMessage rebuilds nested messages from the flat element stream
 * using an explicit stack of open sections instead of recursion, and allows one open list at a
 * time, holding only items. encodeSegment and decodePacket wrap these with the packet's type byte,
 * its length-prefixed name and the segment's 4-byte length.
 */
#include "vpn/vici/ViciCodec.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

namespace {

// Element type bytes as they appear on the wire; decodeMessage rejects any other value.
enum class Element : std::uint8_t {
    sectionStart = 1,
    sectionEnd = 2,
    keyValue = 3,
    listStart = 4,
    listItem = 5,
    listEnd = 6,
};

// These caps come from the width of the length fields: one byte before a name and two before a
// value.
constexpr qsizetype maxNameLength = 0xff;
constexpr qsizetype maxValueLength = 0xffff;

template <typename T>
ViciCodec::Result<T> failure(const QString &error)
{
    return {std::nullopt, error};
}

QString quoted(const QByteArray &name)
{
    return QLatin1Char('"') + QString::fromLatin1(name) + QLatin1Char('"');
}

// Appends elements to a byte array, checking the limits of each length field.
class Writer
{
public:
    // Empty names are refused too, so every name written has 1 to 255 bytes. The error shows at
    // most the first 32 bytes of an overlong name.
    bool name(Element type, const QByteArray &text)
    {
        if (text.isEmpty() || text.size() > maxNameLength) {
            m_error = QStringLiteral("name %1 must have 1 to 255 bytes").arg(quoted(text.left(32)));
            return false;
        }
        m_bytes.append(char(type));
        // After the check the length fits in one byte; for example, a 200-byte name writes 0xC8.
        m_bytes.append(char(text.size()));
        m_bytes.append(text);
        return true;
    }

    // An empty value is allowed and writes only the length bytes 0x00 0x00; owner names the entry
    // in the error message.
    bool value(const QByteArray &data, const QByteArray &owner)
    {
        if (data.size() > maxValueLength) {
            m_error = QStringLiteral("value of %1 is longer than 65535 bytes").arg(quoted(owner));
            return false;
        }
        char length[2];
        // The length is big-endian: a 300-byte value is preceded by 0x01 0x2C.
        qToBigEndian(quint16(data.size()), length);
        m_bytes.append(length, 2);
        m_bytes.append(data);
        return true;
    }

    void marker(Element type) { m_bytes.append(char(type)); }

    // Depth counts the enclosing sections, starting at 0 for the top level, so 32 nested sections
    // pass and a 33rd fails. On failure the bytes already appended stay behind, and encodeMessage
    // discards them.
    bool message(const ViciMessage &message, int depth)
    {
        if (depth > ViciCodec::maxSectionDepth) {
            m_error = QStringLiteral("sections nested deeper than %1").arg(ViciCodec::maxSectionDepth);
            return false;
        }
        for (const ViciMessage::Entry &entry : message.entries()) {
            if (!this->entry(entry, depth)) {
                return false;
            }
        }
        return true;
    }

    QByteArray bytes() const { return m_bytes; }
    QString error() const { return m_error; }

private:
    bool entry(const ViciMessage::Entry &entry, int depth)
    {
        switch (entry.kind) {
        case ViciMessage::Kind::value:
            return name(Element::keyValue, entry.name) && value(entry.value, entry.name);
        case ViciMessage::Kind::list:
            if (!name(Element::listStart, entry.name)) {
                return false;
            }
            for (const QByteArray &item : entry.items) {
                // Each item is its own listItem marker followed by a length-prefixed value, so a
                // list carries no item count.
                marker(Element::listItem);
                if (!value(item, entry.name)) {
                    return false;
                }
            }
            marker(Element::listEnd);
            return true;
        case ViciMessage::Kind::section:
            if (!name(Element::sectionStart, entry.name) || !message(entry.section, depth + 1)) {
                return false;
            }
            marker(Element::sectionEnd);
            return true;
        }
        return false;
    }

    QByteArray m_bytes;
    QString m_error;
};

// Reads fields from a byte view; every read checks that the bytes are there.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
    {}

    bool atEnd() const { return m_position >= m_bytes.size(); }
    qsizetype position() const { return m_position; }

    std::optional<std::uint8_t> byte()
    {
        if (atEnd()) {
            return std::nullopt;
        }
        return std::uint8_t(m_bytes[m_position++]);
    }

    std::optional<QByteArray> name()
    {
        const auto length = byte();
        if (!length) {
            return std::nullopt;
        }
        // A length byte of zero yields an empty name, which the decoder accepts even though Writer
        // would never write one.
        return take(*length);
    }

    std::optional<QByteArray> value()
    {
        if (m_bytes.size() - m_position < 2) {
            return std::nullopt;
        }
        const quint16 length = qFromBigEndian<quint16>(m_bytes.data() + m_position);
        m_position += 2;
        return take(length);
    }

    QByteArrayView rest() const { return m_bytes.sliced(std::min(m_position, m_bytes.size())); }

private:
    std::optional<QByteArray> take(qsizetype length)
    {
        // The check subtracts rather than adds position and length, so a large length cannot
        // overflow the comparison. The slice is copied into an owned QByteArray.
        if (m_bytes.size() - m_position < length) {
            return std::nullopt;
        }
        QByteArray result = m_bytes.sliced(m_position, length).toByteArray();
        m_position += length;
        return result;
    }

    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// A section being decoded: its name and the entries read so far, attached to its parent when its
// end marker arrives.
struct OpenSection
{
    QByteArray name;
    ViciMessage message;
};

} // namespace

namespace ViciCodec {

Result<QByteArray> encodeMessage(const ViciMessage &message)
{
    Writer writer;
    if (!writer.message(message, 0)) {
        return failure<QByteArray>(writer.error());
    }
    return {writer.bytes(), {}};
}

Result<ViciMessage> decodeMessage(QByteArrayView bytes)
{
    Reader reader(bytes);
    // Stack of open sections; element 0 is the root message and is never popped.
    std::vector<OpenSection> sections(1);
    // The list being filled, if any. Lists cannot nest or contain sections, so one slot is enough.
    std::optional<ViciMessage::Entry> openList;

    const auto truncated = [&reader]() {
        return failure<ViciMessage>(QStringLiteral("truncated element at byte %1").arg(reader.position()));
    };

    while (!reader.atEnd()) {
        const qsizetype elementStart = reader.position();
        // Dereferencing is safe because the loop has just checked atEnd. Any byte is cast, and
        // unknown values reach the default branch.
        const auto type = Element(*reader.byte());
        if (openList && type != Element::listItem && type != Element::listEnd) {
            return failure<ViciMessage>(
                QStringLiteral("element type %1 inside list at byte %2").arg(int(type)).arg(elementStart));
        }
        switch (type) {
        case Element::sectionStart: {
            const auto name = reader.name();
            if (!name) {
                return truncated();
            }
            // The stack holds the root plus one entry per open section. With 32 sections open its
            // size is 33, so the next section start fails.
            if (int(sections.size()) > maxSectionDepth) {
                return failure<ViciMessage>(
                    QStringLiteral("sections nested deeper than %1").arg(maxSectionDepth));
            }
            sections.push_back({*name, {}});
            break;
        }
        case Element::sectionEnd: {
            if (sections.size() == 1) {
                return failure<ViciMessage>(
                    QStringLiteral("section end without section at byte %1").arg(elementStart));
            }
            OpenSection closed = std::move(sections.back());
            sections.pop_back();
            // After the pop, the enclosing section is on top and receives the finished section as
            // an entry.
            sections.back().message.setSection(closed.name, closed.message);
            break;
        }
        case Element::keyValue: {
            const auto name = reader.name();
            const auto value = name ? reader.value() : std::nullopt;
            if (!value) {
                return truncated();
            }
            sections.back().message.setValue(*name, *value);
            break;
        }
        case Element::listStart: {
            const auto name = reader.name();
            if (!name) {
                return truncated();
            }
            openList.emplace();
            openList->kind = ViciMessage::Kind::list;
            openList->name = *name;
            break;
        }
        case Element::listItem: {
            if (!openList) {
                return failure<ViciMessage>(
                    QStringLiteral("list item outside a list at byte %1").arg(elementStart));
            }
            const auto value = reader.value();
            if (!value) {
                return truncated();
            }
            openList->items.append(*value);
            break;
        }
        case Element::listEnd:
            if (!openList) {
                return failure<ViciMessage>(
                    QStringLiteral("list end outside a list at byte %1").arg(elementStart));
            }
            // The list goes to the section that was on top when the list started, since nothing
            // else can open before its end.
            sections.back().message.setList(openList->name, openList->items);
            openList.reset();
            break;
        default:
            return failure<ViciMessage>(
                QStringLiteral("unknown element type %1 at byte %2").arg(int(type)).arg(elementStart));
        }
    }
    // Every section must be closed and no list may be left open. An empty byte view passes this
    // check and yields an empty message.
    if (openList || sections.size() != 1) {
        return failure<ViciMessage>(QStringLiteral("message ends inside an open list or section"));
    }
    return {std::move(sections.front().message), {}};
}

Result<QByteArray> encodeSegment(const ViciPacket &packet)
{
    QByteArray payload;
    // The type byte comes first, then the name if the type has one, then the message if it has
    // one.
    payload.append(char(packet.type));
    if (ViciPacket::hasName(packet.type)) {
        if (packet.name.isEmpty() || packet.name.size() > maxNameLength) {
            return failure<QByteArray>(QStringLiteral("packet name must have 1 to 255 bytes"));
        }
        payload.append(char(packet.name.size()));
        payload.append(packet.name);
    }
    if (ViciPacket::hasMessage(packet.type)) {
        const auto message = encodeMessage(packet.message);
        if (!message) {
            return failure<QByteArray>(message.error);
        }
        payload.append(*message.value);
    }
    // The limit covers the payload only, so the largest segment written is 524288 bytes plus the
    // 4-byte length.
    if (payload.size() > maxSegmentSize) {
        return failure<QByteArray>(
            QStringLiteral("packet of %1 bytes exceeds the 512 KiB limit").arg(payload.size()));
    }
    char length[4];
    // For example, a 10-byte payload is prefixed with 0x00 0x00 0x00 0x0A.
    qToBigEndian(quint32(payload.size()), length);
    return {QByteArray(length, 4) + payload, {}};
}

Result<ViciPacket> decodePacket(QByteArrayView bytes)
{
    Reader reader(bytes);
    const auto type = reader.byte();
    if (!type) {
        return failure<ViciPacket>(QStringLiteral("empty packet"));
    }
    // Any value above that of the event type is rejected before the cast to the enum.
    if (*type > std::uint8_t(ViciPacketType::event)) {
        return failure<ViciPacket>(QStringLiteral("unknown packet type %1").arg(*type));
    }
    ViciPacket packet;
    packet.type = ViciPacketType(*type);
    if (ViciPacket::hasName(packet.type)) {
        const auto name = reader.name();
        if (!name) {
            return failure<ViciPacket>(QStringLiteral("packet name is truncated"));
        }
        packet.name = *name;
    }
    if (ViciPacket::hasMessage(packet.type)) {
        // The message takes all remaining bytes of the segment, since a message carries no length
        // of its own.
        auto message = decodeMessage(reader.rest());
        if (!message) {
            return failure<ViciPacket>(message.error);
        }
        packet.message = std::move(*message.value);
    } else if (!reader.atEnd()) {
        return failure<ViciPacket>(QStringLiteral("unexpected data after packet of type %1").arg(*type));
    }
    return {std::move(packet), {}};
}

} // namespace ViciCodec
