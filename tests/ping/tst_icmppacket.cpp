/*
 * Table-driven tests of the ICMP byte work: building echo requests with the default 56-byte
 * payload, the Internet checksum, finding the ICMP header behind an IPv4 header, the
 * sequence-number window, and validating IPv4 and IPv6 echo replies. Every reply check uses
 * identifier 0xBEEF and a counter whose next sequence number is 10 without wrap, so a reply with
 * sequence 3 passes and one with 10 fails. The helpers build messages through echoRequest itself,
 * then patch the code byte and checksum and prepend a minimal IPv4 header whose length, version
 * and protocol each row varies.
 */
#include "ping/IcmpPacket.h"

#include <QTest>

namespace {

// Bytes 0xBE and 0xEF, which the layout test expects in order at offsets 4 and 5.
constexpr quint16 ourIdentifier = 0xBEEF;

// Each value is truncated to one byte, so 0xBE is written as the char with that bit pattern.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(static_cast<char>(value));
    return result;
}

// An echo message with a correct checksum unless told otherwise.
QByteArray echoMessage(quint8 type, quint8 code, quint16 identifier, quint16 sequence,
                       bool validChecksum = true)
{
    QByteArray message = IcmpPacket::echoRequest(type, identifier, sequence,
                                                 IcmpPacket::defaultPayload(sequence), validChecksum);
    // Changing the code after echoRequest made the checksum invalidates it, hence the
    // recomputation below: the field is zeroed, summed, then stored high byte first.
    message[1] = static_cast<char>(code);
    if (validChecksum) {
        message[2] = 0;
        message[3] = 0;
        const quint16 sum = IcmpPacket::checksum(message);
        message[2] = static_cast<char>(sum >> 8);
        message[3] = static_cast<char>(sum & 0xFF);
    } else {
        // A fixed wrong checksum, so a row that expects rejection for it differs from a good
        // message only in these two bytes.
        message[2] = 0x12;
        message[3] = 0x34;
    }
    return message;
}

// The message behind an IPv4 header of headerWords 32-bit words.
QByteArray withIPv4Header(const QByteArray &message, int headerWords = 5, quint8 protocol = 1)
{
    // Only version, header length, TTL and protocol are set; the rest of the header, its options
    // included, stays zero.
    QByteArray header(headerWords * 4, '\0');
    // Version 4 in the high nibble and the header length in words in the low one: 5 words give
    // 0x45, 20 bytes.
    header[0] = static_cast<char>(0x40 | headerWords);
    header[8] = 64;
    header[9] = static_cast<char>(protocol);
    return header + message;
}

} // namespace

// Each test slot reads its rows from the matching _data slot.
class TestIcmpPacket final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultRequestLayout_data();
    void defaultRequestLayout();
    void checksumOfKnownBytes_data();
    void checksumOfKnownBytes();
    void headerOffset_data();
    void headerOffset();
    void sequenceCheck_data();
    void sequenceCheck();
    void ipv4ReplyValidation_data();
    void ipv4ReplyValidation();
    void ipv6ReplyValidation_data();
    void ipv6ReplyValidation();
};

void TestIcmpPacket::defaultRequestLayout_data()
{
    QTest::addColumn<quint16>("sequence");
    QTest::addColumn<QByteArray>("bottles");
    // The count field is 99 minus the sequence modulo 100: 123 gives 76, 99 gives 0, and 65535 (35
    // modulo 100) gives 64.
    QTest::newRow("first request") << quint16{0} << QByteArray("99");
    QTest::newRow("sequence 123") << quint16{123} << QByteArray("76");
    QTest::newRow("sequence 99") << quint16{99} << QByteArray("0");
    QTest::newRow("last before wrap") << quint16{65535} << QByteArray("64");
}

void TestIcmpPacket::defaultRequestLayout()
{
    QFETCH(quint16, sequence);
    QFETCH(QByteArray, bottles);

    const QByteArray request = IcmpPacket::echoRequest(IcmpPacket::echoRequestV4, ourIdentifier, sequence,
                                                       IcmpPacket::defaultPayload(sequence), true);

    // 8 header bytes plus a 56-byte payload: a 28-byte field with the count right-aligned in
    // spaces, then the 28 characters " bottles of beer on the wall".
    QCOMPARE(request.size(), 64);
    QCOMPARE(request.left(2), bytes({8, 0}));
    // Identifier and sequence are both stored high byte first: sequence 123 gives bytes 0 and 123.
    QCOMPARE(request.mid(4, 4), bytes({0xBE, 0xEF, sequence >> 8, sequence & 0xFF}));
    const QByteArray expectedPayload =
        QByteArray(28 - bottles.size(), ' ') + bottles + QByteArray(" bottles of beer on the wall");
    QCOMPARE(request.mid(8), expectedPayload);
    // The checksum of a message that carries its own checksum folds to 0xFFFF, whose complement is 0.
    QCOMPARE(IcmpPacket::checksum(request), quint16{0});

    // Built without a checksum, the IPv6 request keeps two zero checksum bytes after type 128 and
    // code 0, and from byte 4 on matches the IPv4 request.
    const QByteArray ipv6Request = IcmpPacket::echoRequest(IcmpPacket::echoRequestV6, ourIdentifier, sequence,
                                                           IcmpPacket::defaultPayload(sequence), false);
    QCOMPARE(ipv6Request.left(4), bytes({128, 0, 0, 0}));
    QCOMPARE(ipv6Request.mid(4), request.mid(4));
}

void TestIcmpPacket::checksumOfKnownBytes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<quint16>("expected");
    // The worked example of RFC 1071: the sum 0x2DDF0 folds to 0xDDF2.
    QTest::newRow("RFC 1071 example")
        << bytes({0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}) << quint16{0x220D};
    // The trailing 0x03 counts as the high byte of a last word 0x0300, so the sum is 0x0102 +
    // 0x0300 = 0x0402.
    QTest::newRow("odd length pads with zero") << bytes({0x01, 0x02, 0x03}) << quint16{~0x0402 & 0xFFFF};
    // The sum of nothing is 0, whose complement is 0xFFFF.
    QTest::newRow("empty") << QByteArray() << quint16{0xFFFF};
    // 0xFFFF + 0xFFFF = 0x1FFFE folds to 0xFFFE + 1 = 0xFFFF, whose complement is 0.
    QTest::newRow("carry folded twice") << QByteArray(4, char(0xFF)) << quint16{0};
}

void TestIcmpPacket::checksumOfKnownBytes()
{
    QFETCH(QByteArray, input);
    QFETCH(quint16, expected);
    QCOMPARE(IcmpPacket::checksum(input), expected);
}

void TestIcmpPacket::headerOffset_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<qint64>("offset");
    // Offsets count from the start of the datagram; notFound stands for every rejection.
    const QByteArray reply = echoMessage(IcmpPacket::echoReplyV4, 0, ourIdentifier, 0);
    const qint64 notFound = IcmpPacket::offsetNotFound;
    QTest::newRow("plain header") << withIPv4Header(reply) << qint64{20};
    QTest::newRow("header with options") << withIPv4Header(reply, 6) << qint64{24};
    // 20 header bytes plus the 8-byte ICMP header is the shortest accepted datagram; a 60-byte
    // header needs 68 in the same way.
    QTest::newRow("28 bytes is enough") << withIPv4Header(reply.left(8)) << qint64{20};
    QTest::newRow("27 bytes") << withIPv4Header(reply.left(7)) << notFound;
    QTest::newRow("protocol not ICMP") << withIPv4Header(reply, 5, 17) << notFound;
    // First byte 0x65 keeps a header length of 5 but claims version 6.
    QTest::newRow("version 6") << QByteArray(1, char(0x65)) + withIPv4Header(reply).mid(1) << notFound;
    QTest::newRow("60-byte header, 67 bytes") << withIPv4Header(reply.left(7), 15) << notFound;
    QTest::newRow("60-byte header, 68 bytes") << withIPv4Header(reply.left(8), 15) << qint64{60};
    // Without an IPv4 header, the first byte is the reply type 0, which reads as version 0.
    QTest::newRow("bare ICMP message") << reply << notFound;
}

void TestIcmpPacket::headerOffset()
{
    QFETCH(QByteArray, datagram);
    QFETCH(qint64, offset);
    QCOMPARE(IcmpPacket::icmpHeaderOffsetInIPv4Packet(datagram), offset);
}

void TestIcmpPacket::sequenceCheck_data()
{
    QTest::addColumn<quint16>("next");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<quint16>("received");
    QTest::addColumn<bool>("valid");
    // With the counter at 0 and no wrap, nothing has been sent, so even sequence 0 fails.
    QTest::newRow("nothing sent yet") << quint16{0} << false << quint16{0} << false;
    QTest::newRow("last sent") << quint16{1} << false << quint16{0} << true;
    // The counter holds the next number to send, so a reply equal to it is for a request not yet
    // made.
    QTest::newRow("equal to next") << quint16{5} << false << quint16{5} << false;
    QTest::newRow("old request before wrap") << quint16{500} << false << quint16{3} << true;
    // After a wrap, the rows accept a reply 1 to 119 numbers behind the counter modulo 65536:
    // counter 83 against 65500 is 83 + 65536 - 65500 = 119 back and passes, counter 84 is 120 back
    // and fails.
    QTest::newRow("wrapped, counter 0") << quint16{0} << true << quint16{65500} << true;
    QTest::newRow("wrapped, counter 83") << quint16{83} << true << quint16{65500} << true;
    QTest::newRow("wrapped, counter 84") << quint16{84} << true << quint16{65500} << false;
    QTest::newRow("wrapped, 119 back") << quint16{10} << true << quint16{65427} << true;
    QTest::newRow("wrapped, 120 back") << quint16{10} << true << quint16{65426} << false;
    // 11 against counter 10 is 65535 back, far outside the window.
    QTest::newRow("wrapped, not yet sent") << quint16{10} << true << quint16{11} << false;
}

void TestIcmpPacket::sequenceCheck()
{
    QFETCH(quint16, next);
    QFETCH(bool, wrapped);
    QFETCH(quint16, received);
    QFETCH(bool, valid);
    // The counter is built in place from the next number and the wrap flag.
    QCOMPARE(IcmpPacket::isValidSequenceNumber({next, wrapped}, received), valid);
}

void TestIcmpPacket::ipv4ReplyValidation_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("message");

    // Sequence 3 lies below the counter's 10, so this reply passes the window check in every row
    // that keeps it.
    const QByteArray reply = echoMessage(IcmpPacket::echoReplyV4, 0, ourIdentifier, 3);
    QTest::newRow("with IPv4 header") << withIPv4Header(reply) << true << reply;
    QTest::newRow("with IPv4 options") << withIPv4Header(reply, 7) << true << reply;
    // A ping socket hands over the ICMP message without its IPv4 header, and validation must
    // accept both forms.
    QTest::newRow("bare, as a ping socket delivers") << reply << true << reply;
    QTest::newRow("other identifier")
        << withIPv4Header(echoMessage(IcmpPacket::echoReplyV4, 0, 0xBEEE, 3)) << false << QByteArray();
    QTest::newRow("non-zero code") << withIPv4Header(
                                          echoMessage(IcmpPacket::echoReplyV4, 1, ourIdentifier, 3))
                                   << false << QByteArray();
    QTest::newRow("corrupted checksum")
        << withIPv4Header(echoMessage(IcmpPacket::echoReplyV4, 0, ourIdentifier, 3, false)) << false
        << QByteArray();
    QTest::newRow("bare, corrupted checksum")
        << echoMessage(IcmpPacket::echoReplyV4, 0, ourIdentifier, 3, false) << false << QByteArray();
    QTest::newRow("echo request") << withIPv4Header(
                                         echoMessage(IcmpPacket::echoRequestV4, 0, ourIdentifier, 3))
                                  << false << QByteArray();
    // Sequence 10 equals the counter's next number, so it was never sent.
    QTest::newRow("sequence not sent yet")
        << withIPv4Header(echoMessage(IcmpPacket::echoReplyV4, 0, ourIdentifier, 10)) << false
        << QByteArray();
    QTest::newRow("27 bytes") << withIPv4Header(reply.left(7)) << false << QByteArray();
    QTest::newRow("protocol not ICMP") << withIPv4Header(reply, 5, 6) << false << QByteArray();
    QTest::newRow("60-byte header, 67 bytes") << withIPv4Header(reply.left(7), 15) << false << QByteArray();
    QTest::newRow("bare, 7 bytes") << reply.left(7) << false << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
}

void TestIcmpPacket::ipv4ReplyValidation()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, valid);
    QFETCH(QByteArray, message);

    // Identifier 0xBEEF, next sequence 10, no wrap.
    const std::optional<IcmpPacket::EchoReply> reply =
        IcmpPacket::validatePing4ResponsePacket(datagram, ourIdentifier, {10, false});

    QCOMPARE(reply.has_value(), valid);
    if (reply) {
        // The returned message is the ICMP part alone, with any IPv4 header and options stripped.
        QCOMPARE(reply->icmpMessage, message);
        QCOMPARE(reply->sequenceNumber, quint16{3});
    }
}

void TestIcmpPacket::ipv6ReplyValidation_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("valid");

    // Every IPv6 row carries the wrong checksum 0x1234, yet the echo reply row passes, so these
    // rows expect no checksum check for IPv6.
    const QByteArray reply = echoMessage(IcmpPacket::echoReplyV6, 0, ourIdentifier, 3, false);
    QTest::newRow("echo reply") << reply << true;
    // The 8-byte ICMP header alone is enough; the payload is not needed.
    QTest::newRow("header only") << reply.left(8) << true;
    QTest::newRow("7 bytes") << reply.left(7) << false;
    QTest::newRow("echo request") << echoMessage(IcmpPacket::echoRequestV6, 0, ourIdentifier, 3, false)
                                  << false;
    QTest::newRow("non-zero code") << echoMessage(IcmpPacket::echoReplyV6, 2, ourIdentifier, 3, false)
                                   << false;
    QTest::newRow("other identifier") << echoMessage(IcmpPacket::echoReplyV6, 0, 1, 3, false) << false;
    QTest::newRow("sequence not sent yet")
        << echoMessage(IcmpPacket::echoReplyV6, 0, ourIdentifier, 10, false) << false;
    // Type 0 is the IPv4 echo reply, not the IPv6 one, so it fails here.
    QTest::newRow("IPv4 reply type") << echoMessage(IcmpPacket::echoReplyV4, 0, ourIdentifier, 3, false)
                                     << false;
}

void TestIcmpPacket::ipv6ReplyValidation()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, valid);

    const std::optional<IcmpPacket::EchoReply> reply =
        IcmpPacket::validatePing6ResponsePacket(datagram, ourIdentifier, {10, false});

    QCOMPARE(reply.has_value(), valid);
    if (reply) {
        // With no header to strip, the returned message is the whole datagram.
        QCOMPARE(reply->icmpMessage, datagram);
        QCOMPARE(reply->sequenceNumber, quint16{3});
    }
}

QTEST_GUILESS_MAIN(TestIcmpPacket)
#include "tst_icmppacket.moc"
