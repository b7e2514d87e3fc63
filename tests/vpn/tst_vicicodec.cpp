/*
 * Checks the VICI wire format end to end. ViciCodec encodes and decodes ViciMessage trees and
 * whole packets, ViciFrameReader cuts a byte stream into segments, and ViciProfile builds the
 * connection, secret and shield messages. The round-trip path is encodeSegment, then the reader's
 * append and takeSegment, then decodePacket. Codec results are tested through their boolean
 * conversion; on failure error holds the text, and on success value points at the result.
 * Malformed input is hand-built from the byte helpers below, and each case must be refused with an
 * error rather than partly decoded.
 */
#include "vpn/VPNProfile.h"
#include "vpn/vici/ViciCodec.h"
#include "vpn/vici/ViciFrameReader.h"
#include "vpn/vici/ViciProfile.h"

#include <QHostAddress>
#include <QTest>

#include <algorithm>

namespace {

// Each int is narrowed to char, so values above 127 such as 0xff keep their bit pattern in the
// array.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values) {
        result.append(char(value));
    }
    return result;
}

QByteArray text(const char *value)
{
    // Copies the characters up to the terminating zero, not including it, so names and values
    // append exactly their text.
    return QByteArray(value);
}

// The example tree of the protocol's documentation and its documented encoding.
ViciMessage documentedMessage()
{
    ViciMessage subSection;
    subSection.setValue("key2", "value2");
    ViciMessage section;
    // setSection and setList return the message, so the calls chain. The encoding at 201 puts
    // sub-section before list1, which is not alphabetical order. The tree must therefore keep
    // insertion order, and these calls must stay in this order for the byte comparison at 245 to
    // hold.
    section.setSection("sub-section", subSection).setList("list1", {"item1", "item2"});
    ViciMessage message;
    message.setValue("key1", "value1").setSection("section1", section);
    return message;
}

QByteArray documentedEncoding()
{
    return bytes({3, 4}) + text("key1") + bytes({0, 6}) + text("value1") + bytes({1, 8}) + text("section1") +
           bytes({1, 11}) + text("sub-section") + bytes({3, 4}) + text("key2") + bytes({0, 6}) +
           text("value2") + bytes({2}) + bytes({4, 5}) + text("list1") + bytes({5, 0, 5}) + text("item1") +
           bytes({5, 0, 5}) + text("item2") + bytes({6}) + bytes({2});
}

QByteArray nested(int depth)
{
    QByteArray result;
    for (int i = 0; i < depth; ++i) {
        result += bytes({1, 1}) + text("s");
    }
    for (int i = 0; i < depth; ++i) {
        result += bytes({2});
    }
    return result;
}

} // namespace

class TestViciCodec final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentedExampleEncodesAndDecodes();
    void profileMessagesRoundTrip();
    void shieldBlocksAllButServerAndLink_data();
    void shieldBlocksAllButServerAndLink();
    void malformedMessagesAreRejected_data();
    void malformedMessagesAreRejected();
    void encodingChecksLimits();
    void packetsRoundTrip_data();
    void packetsRoundTrip();
    void malformedPacketsAreRejected_data();
    void malformedPacketsAreRejected();
    void frameReaderReassemblesSegments();
    void frameReaderRejectsOversizedSegmentAtOnce();
};

void TestViciCodec::documentedExampleEncodesAndDecodes()
{
    const auto encoded = ViciCodec::encodeMessage(documentedMessage());
    QVERIFY(encoded);
    // Encoding must reproduce the documented bytes exactly, and 246 decodes those same bytes back
    // into an equal tree, so both directions are tied to the reference.
    QCOMPARE(*encoded.value, documentedEncoding());
    const auto decoded = ViciCodec::decodeMessage(documentedEncoding());
    QVERIFY2(decoded, qPrintable(decoded.error));
    QVERIFY(*decoded.value == documentedMessage());
    QCOMPARE(decoded.value->section("section1")->list("list1"), QList<QByteArray>({"item1", "item2"}));
    QCOMPARE(decoded.value->section("section1")->section("sub-section")->value("key2"), QByteArray("value2"));
}

void TestViciCodec::profileMessagesRoundTrip()
{
    VPNProfile profile;
    profile.serverAddress = QStringLiteral("198.51.100.7");
    profile.remoteIdentifier = QStringLiteral("vpn.example.org");
    profile.localIdentifier = QStringLiteral("vpn.example.org");
    profile.username = QStringLiteral("user-ä");
    profile.onDemandEnabled = true;
    const ViciMessage message =
        ViciProfile::connectionMessage(profile, {QByteArray(3000, 'x'), QByteArray(10, 'y')});

    const auto encoded = ViciCodec::encodeMessage(message);
    QVERIFY2(encoded, qPrintable(encoded.error));
    const auto decoded = ViciCodec::decodeMessage(*encoded.value);
    // An equal tree after encoding and decoding shows the codec loses nothing that
    // connectionMessage builds.
    QVERIFY(decoded && *decoded.value == message);

    // Lists only where the daemon expects lists; numbers and booleans as text.
    const ViciMessage *connection = decoded.value->section("ulvex");
    QVERIFY(connection);
    QCOMPARE(connection->find("remote_addrs")->kind, ViciMessage::Kind::list);
    QCOMPARE(connection->list("remote_addrs"), QList<QByteArray>({"198.51.100.7"}));
    QCOMPARE(connection->list("vips"), QList<QByteArray>({"0.0.0.0", "::"}));
    QCOMPARE(connection->value("version"), QByteArray("2"));
    // keyingtries and close_action follow onDemandEnabled: "0" and "start" here, and "1" and
    // "none" once it is turned off at 284.
    QCOMPARE(connection->value("keyingtries"), QByteArray("0"));
    // The username must go out as UTF-8. The non-ASCII character makes a Latin-1 or ASCII encoding
    // fail this comparison.
    QCOMPARE(connection->section("local")->value("eap_id"), QString(QStringLiteral("user-ä")).toUtf8());
    QCOMPARE(connection->section("remote")->list("cacerts").size(), 2);
    const ViciMessage *child = connection->section("children")->section("ulvex");
    QCOMPARE(child->list("remote_ts"), QList<QByteArray>({"0.0.0.0/0", "::/0"}));
    QCOMPARE(child->value("dpd_action"), QByteArray("restart"));
    QCOMPARE(child->value("close_action"), QByteArray("start"));

    profile.onDemandEnabled = false;
    const ViciMessage off = ViciProfile::connectionMessage(profile, {});
    QCOMPARE(off.section("ulvex")->value("keyingtries"), QByteArray("1"));
    QCOMPARE(off.section("ulvex")->section("children")->section("ulvex")->value("close_action"),
             QByteArray("none"));

    // The secret is typed EAP and owned by the UTF-8 username, the same identity sent as eap_id.
    const ViciMessage secret = ViciProfile::sharedSecretMessage(profile, QStringLiteral("pässword"));
    QCOMPARE(secret.value("type"), QByteArray("EAP"));
    QCOMPARE(secret.list("owners"), QList<QByteArray>({QString(QStringLiteral("user-ä")).toUtf8()}));
}

// The shield's destinations cover every address but the exempt ones (the server's, and the
// service's while the tunnel is not wanted) and IPv6's link-local and multicast networks, each
// address once.
void TestViciCodec::shieldBlocksAllButServerAndLink_data()
{
    QTest::addColumn<QStringList>("exempt");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("blocked");
    // Rows probe each exempt address and its immediate neighbours, both ends of the IPv4 range,
    // and the IPv6 address just below fe80::, so an off-by-one in the carved ranges shows up.
    const QString v4 = QStringLiteral("198.51.100.7");
    const QString v6 = QStringLiteral("2001:db8::7");
    const QString service = QStringLiteral("203.0.113.9");
    QTest::newRow("v4 server") << QStringList{v4} << v4 << false;
    QTest::newRow("v4 neighbour above") << QStringList{v4} << QStringLiteral("198.51.100.8") << true;
    QTest::newRow("v4 neighbour below") << QStringList{v4} << QStringLiteral("198.51.100.6") << true;
    QTest::newRow("v4 lowest") << QStringList{v4} << QStringLiteral("0.0.0.0") << true;
    QTest::newRow("v4 highest") << QStringList{v4} << QStringLiteral("255.255.255.255") << true;
    QTest::newRow("v4 local resolver") << QStringList{v4} << QStringLiteral("192.168.1.1") << true;
    QTest::newRow("v6 global") << QStringList{v4} << QStringLiteral("2001:db8::1") << true;
    QTest::newRow("v6 unique local") << QStringList{v4} << QStringLiteral("fd00::1") << true;
    QTest::newRow("v6 highest before link-local")
        << QStringList{v4} << QStringLiteral("fe7f:ffff::1") << true;
    QTest::newRow("v6 link-local") << QStringList{v4} << QStringLiteral("fe80::1") << false;
    QTest::newRow("v6 multicast") << QStringList{v4} << QStringLiteral("ff02::1") << false;
    QTest::newRow("v6 server") << QStringList{v6} << v6 << false;
    QTest::newRow("v6 server's neighbour") << QStringList{v6} << QStringLiteral("2001:db8::6") << true;
    QTest::newRow("v4 with a v6 server") << QStringList{v6} << v4 << true;
    // An exempt entry that is a host name rather than an address exempts nothing, so the IPv4
    // destination stays blocked. The same holds with no exemptions at all.
    QTest::newRow("server by name") << QStringList{QStringLiteral("vpn.example.org")} << v4 << true;
    QTest::newRow("no profile") << QStringList{} << v4 << true;
    QTest::newRow("service beside the server") << QStringList{v4, service} << service << false;
    QTest::newRow("server beside the service") << QStringList{v4, service} << v4 << false;
    QTest::newRow("between server and service")
        << QStringList{v4, service} << QStringLiteral("200.1.2.3") << true;
    QTest::newRow("service's neighbour") << QStringList{v4, service} << QStringLiteral("203.0.113.8") << true;
    // An IPv6 exempt address next to an IPv4 one must be carved out of the IPv6 selectors as well.
    QTest::newRow("v6 service, v4 server") << QStringList{v4, v6} << v6 << false;
}

void TestViciCodec::shieldBlocksAllButServerAndLink()
{
    QFETCH(QStringList, exempt);
    QFETCH(QString, destination);
    QFETCH(bool, blocked);
    const ViciMessage message = ViciProfile::shieldMessage(exempt);
    const ViciMessage *child = message.section("ulvex-shield")->section("children")->section("ulvex-shield");
    QVERIFY(child);
    QCOMPARE(child->value("mode"), QByteArray("drop"));
    QCOMPARE(child->list("local_ts"), QList<QByteArray>({"0.0.0.0/0", "::/0"}));
    const QHostAddress address(destination);
    const QList<QByteArray> networks = child->list("remote_ts");
    // covering counts how many remote_ts networks contain the destination. A blocked address must
    // lie in exactly one of them, so overlapping networks fail this check just as a gap would.
    const auto covering =
        std::count_if(networks.cbegin(), networks.cend(), [&address](const QByteArray &cidr) {
            return address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(cidr)));
        });
    QCOMPARE(covering, blocked ? 1 : 0);
}

void TestViciCodec::malformedMessagesAreRejected_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("truncated name") << bytes({3, 9}) + text("key");
    QTest::newRow("truncated value length") << bytes({3, 1}) + text("k") + bytes({0});
    QTest::newRow("value longer than data") << bytes({3, 1}) + text("k") + bytes({0xff, 0xff}) + text("v");
    QTest::newRow("section end at root") << bytes({2});
    QTest::newRow("unclosed section") << bytes({1, 1}) + text("s");
    QTest::newRow("unclosed list") << bytes({4, 1}) + text("l") + bytes({5, 0, 1}) + text("x");
    QTest::newRow("key inside list") << bytes({4, 1}) + text("l") + bytes({3, 1}) + text("k") +
                                            bytes({0, 0, 6});
    QTest::newRow("section inside list")
        << bytes({4, 1}) + text("l") + bytes({1, 1}) + text("s") + bytes({2, 6});
    QTest::newRow("item outside list") << bytes({5, 0, 1}) + text("x");
    QTest::newRow("list end outside list") << bytes({6});
    QTest::newRow("unknown element") << bytes({7});
    QTest::newRow("element zero") << bytes({0});
    // One level beyond maxSectionDepth must be refused, while 380 shows that the limit itself
    // still decodes.
    QTest::newRow("too deep") << nested(ViciCodec::maxSectionDepth + 1);
}

void TestViciCodec::malformedMessagesAreRejected()
{
    QFETCH(QByteArray, encoded);
    const auto decoded = ViciCodec::decodeMessage(encoded);
    QVERIFY(!decoded);
    // A refusal must come with a non-empty error, so the caller always has a reason to report.
    QVERIFY(!decoded.error.isEmpty());
}

void TestViciCodec::encodingChecksLimits()
{
    QVERIFY(ViciCodec::decodeMessage(nested(ViciCodec::maxSectionDepth)));

    ViciMessage longName;
    // A 256-byte name is refused, so names stop at 255 bytes. Values stop at 65535 bytes: 386
    // refuses one byte more, and 390 accepts exactly 65535.
    longName.setValue(QByteArray(256, 'k'), "v");
    QVERIFY(!ViciCodec::encodeMessage(longName));

    ViciMessage longValue;
    longValue.setList("l", {QByteArray(65536, 'v')});
    QVERIFY(!ViciCodec::encodeMessage(longValue));

    ViciMessage largest;
    largest.setValue("k", QByteArray(65535, 'v'));
    QVERIFY(ViciCodec::encodeMessage(largest));

    // A packet over 512 KiB is refused before anything is written.
    ViciMessage huge;
    // Nine values of 65535 bytes carry 589815 bytes of data alone. That exceeds the 524288 bytes
    // of 512 KiB, so encodeSegment must refuse the whole packet.
    for (int i = 0; i < 9; ++i) {
        huge.setValue(QByteArray::number(i), QByteArray(65535, 'v'));
    }
    QVERIFY(!ViciCodec::encodeSegment({ViciPacketType::cmdRequest, "load-conn", huge}));
}

void TestViciCodec::packetsRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("withMessage");
    // withMessage is false for packet types that carry no message. For those, an empty ViciMessage
    // must compare equal after decoding.
    QTest::newRow("request") << int(ViciPacketType::cmdRequest) << QByteArray("list-sas") << true;
    QTest::newRow("response") << int(ViciPacketType::cmdResponse) << QByteArray() << true;
    QTest::newRow("unknown command") << int(ViciPacketType::cmdUnknown) << QByteArray() << false;
    QTest::newRow("register") << int(ViciPacketType::eventRegister) << QByteArray("ike-updown") << false;
    QTest::newRow("confirm") << int(ViciPacketType::eventConfirm) << QByteArray() << false;
    QTest::newRow("event") << int(ViciPacketType::event) << QByteArray("child-updown") << true;
}

void TestViciCodec::packetsRoundTrip()
{
    QFETCH(int, type);
    QFETCH(QByteArray, name);
    QFETCH(bool, withMessage);
    const ViciPacket packet{ViciPacketType(type), name, withMessage ? documentedMessage() : ViciMessage()};
    const auto segment = ViciCodec::encodeSegment(packet);
    QVERIFY2(segment, qPrintable(segment.error));

    ViciFrameReader reader;
    reader.append(*segment.value);
    // takeSegment hands back the payload without its length header, which is the form decodePacket
    // takes.
    const auto payload = reader.takeSegment();
    QVERIFY(payload);
    const auto decoded = ViciCodec::decodePacket(*payload);
    QVERIFY2(decoded, qPrintable(decoded.error));
    QCOMPARE(int(decoded.value->type), type);
    QCOMPARE(decoded.value->name, name);
    QVERIFY(decoded.value->message == packet.message);
}

void TestViciCodec::malformedPacketsAreRejected_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unknown type") << bytes({8});
    QTest::newRow("name missing") << bytes({7});
    QTest::newRow("name truncated") << bytes({7, 5}) + text("ab");
    QTest::newRow("data after confirm") << bytes({5, 1});
    QTest::newRow("bad message in event") << bytes({7, 1}) + text("e") + bytes({2});
}

void TestViciCodec::malformedPacketsAreRejected()
{
    QFETCH(QByteArray, payload);
    QVERIFY(!ViciCodec::decodePacket(payload));
}

void TestViciCodec::frameReaderReassemblesSegments()
{
    const QByteArray first = *ViciCodec::encodeSegment({ViciPacketType::eventConfirm, {}, {}}).value;
    const QByteArray second =
        *ViciCodec::encodeSegment({ViciPacketType::cmdResponse, {}, documentedMessage()}).value;
    const QByteArray stream = first + second;
    ViciFrameReader reader;
    QList<QByteArray> segments;
    // Feeding one byte at a time makes every header and payload arrive split. The inner while
    // drains any segment that the latest byte completed.
    for (const char byte : stream) {
        reader.append(QByteArrayView(&byte, 1));
        while (const auto segment = reader.takeSegment()) {
            segments.append(*segment);
        }
    }
    QCOMPARE(segments.size(), 2);
    // The reassembled payload equals the encoded segment minus its first four bytes, the length
    // header the reader strips.
    QCOMPARE(segments.at(1), second.mid(4));
    // Once both segments are taken, nothing stays buffered and no error is set.
    QCOMPARE(reader.bufferedBytes(), 0);
    QVERIFY(!reader.hasError());
}

void TestViciCodec::frameReaderRejectsOversizedSegmentAtOnce()
{
    ViciFrameReader reader;
    // This header differs from the one at 483 only in its last byte. It is refused at once with a
    // 512 KiB error, without waiting for any payload.
    reader.append(bytes({0, 8, 0, 1}));
    QVERIFY(!reader.takeSegment());
    QVERIFY(reader.hasError());
    QVERIFY(reader.error().contains(QStringLiteral("512 KiB")));
    // Once in error, the reader drops further input, so nothing accumulates.
    reader.append(QByteArray(100, 'x'));
    QCOMPARE(reader.bufferedBytes(), 0);

    ViciFrameReader largest;
    // A header exactly at the bound is accepted. No segment is ready because no payload has come
    // yet, but no error is set either.
    largest.append(bytes({0, 8, 0, 0}));
    QVERIFY(!largest.takeSegment());
    QVERIFY(!largest.hasError());
}

QTEST_GUILESS_MAIN(TestViciCodec)
#include "tst_vicicodec.moc"
