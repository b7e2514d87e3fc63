/*
 * Exercises SimplePing end to end over loopback and unroutable addresses, using a
 * RecordingDelegate that logs every callback as an Event. Each test configures a pinger, starts
 * it, and polls the log with QTRY macros until the expected kind appears. It then compares the
 * order of kinds, the packet bytes and the pinger's state accessors. Tests that need a ping socket
 * skip when none can be opened. Tests that change sysctls, send raw packets, resolve names or send
 * many requests skip outside a private network namespace. ForeignPingSocket opens a ping socket
 * the way another program would, to check who owns an echo identifier.
 */
#include "PingTestSupport.h"
#include "ping/IcmpPacket.h"
#include "ping/SimplePing.h"
#include "ping/SimplePingDelegate.h"

#include <QFile>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Upper bound for most of the QTRY waits below; the macros return as soon as their condition
// holds, so this only lengthens failing runs.
constexpr int waitBoundMs = 5000;

// Records every callback in order.
class RecordingDelegate final : public SimplePingDelegate
{
public:
    // One logged callback; fields a callback does not carry stay empty or zero, and a start event
    // keeps the resolved address in the packet field.
    struct Event
    {
        QString kind;
        QByteArray packet;
        quint16 sequenceNumber = 0;
        std::optional<SimplePingError> error;
    };

    // Appended in callback order, so comparing kinds() checks both which callbacks ran and their
    // sequence.
    QList<Event> events;
    // Set to make didStartWithAddress send the first request at once.
    bool sendOnStart = false;
    // Set to drop the last reference to the pinger inside the reply callback.
    std::shared_ptr<SimplePing> heldPinger;

    // With sendOnStart the first request goes out from inside this callback, which is why the
    // expected log reads start, sent, reply with nothing between.
    void didStartWithAddress(SimplePing &pinger, const QByteArray &address) override
    {
        events.append({QStringLiteral("start"), address, 0, {}});
        if (sendOnStart)
            pinger.sendPingWithData();
    }
    void didFailWithError(SimplePing &, const SimplePingError &error) override
    {
        events.append({QStringLiteral("fail"), {}, 0, error});
    }
    void didSendPacket(SimplePing &, const QByteArray &packet, quint16 sequenceNumber) override
    {
        events.append({QStringLiteral("sent"), packet, sequenceNumber, {}});
    }
    void didFailToSendPacket(SimplePing &, const QByteArray &packet, quint16 sequenceNumber,
                             const SimplePingError &error) override
    {
        events.append({QStringLiteral("sendFailed"), packet, sequenceNumber, error});
    }
    // Sequence number 0 here pairs the reply with the first request, since the counter starts at
    // zero.
    void didReceivePingResponsePacket(SimplePing &, const QByteArray &packet, quint16 sequenceNumber) override
    {
        events.append({QStringLiteral("reply"), packet, sequenceNumber, {}});
        // When heldPinger holds the last reference, this reset destroys the pinger while it is
        // still inside its own reply callback; when heldPinger is empty, the call does nothing.
        heldPinger.reset();
    }
    void didReceiveUnexpectedPacket(SimplePing &, const QByteArray &packet) override
    {
        events.append({QStringLiteral("unexpected"), packet, 0, {}});
    }

    // Rebuilt from events on every call, so has() and first() always see the current log.
    QStringList kinds() const
    {
        QStringList result;
        for (const Event &event : events)
            result.append(event.kind);
        return result;
    }
    bool has(const QString &kind) const { return kinds().contains(kind); }
    // Callers must know the kind is present, normally by waiting on has() first, because indexOf
    // gives -1 for an absent kind.
    const Event &first(const QString &kind) const { return events.at(kinds().indexOf(kind)); }
};

int familyOf(const QString &host)
{
    return host.contains(QLatin1Char(':')) ? AF_INET6 : AF_INET;
}

// A ping socket of another program, bound to the port (the echo identifier) as that program would bind
// it, sharing allowed as the kernel's default; closed when it goes.
class ForeignPingSocket final
{
    // Neither copy nor move, so the one descriptor is closed exactly once, by the destructor.
    Q_DISABLE_COPY_MOVE(ForeignPingSocket)

public:
    // An unprivileged ICMP datagram socket uses its bound port as the echo identifier. Binding to
    // the pinger's identifier therefore claims the same identifier. A bind failure is stored
    // rather than raised, so a test can expect either success or EADDRINUSE.
    explicit ForeignPingSocket(quint16 port)
        : m_descriptor(::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP))
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        // errno is read immediately after the failing bind, before any other call can overwrite
        // it.
        m_bindError =
            ::bind(m_descriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 ? 0 : errno;
    }
    ~ForeignPingSocket() { ::close(m_descriptor); }

    // Reports whether socket() succeeded; a socket that cannot be opened makes the descriptor
    // negative.
    bool isOpen() const { return m_descriptor >= 0; }
    int bindError() const { return m_bindError; }

private:
    const int m_descriptor;
    int m_bindError = 0;
};

} // namespace

class TestSimplePing final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pingsLoopback_data();
    void pingsLoopback();
    void delegateMayReleaseThePingerInACallback();
    void repliesWaitUntilRead_data();
    void repliesWaitUntilRead();
    void reportsForeignDatagramUnchanged_data();
    void reportsForeignDatagramUnchanged();
    void hostWithoutAcceptableAddressIsNotFound_data();
    void hostWithoutAcceptableAddressIsNotFound();
    void unresolvableHostFails_data();
    void unresolvableHostFails();
    void refusedSocketIsAFailure();
    void unroutableSendFailsButKeepsRunning();
    void sequenceCounterWrapsAfter65536Sends();
    void stopIsHarmlessAndAllowsARestart();
    void identifiersAreDrawnAtRandom();
    void livingPingersHoldDistinctIdentifiers();
    void identifierBelongsToItsSocketAlone();
};

// Each row pairs a loopback host with the ICMP type its echo reply must carry, which differs
// between ICMPv4 and ICMPv6.
void TestSimplePing::pingsLoopback_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<quint8>("replyType");
    QTest::newRow("IPv4") << QStringLiteral("127.0.0.1") << IcmpPacket::echoReplyV4;
    QTest::newRow("IPv6") << QStringLiteral("::1") << IcmpPacket::echoReplyV6;
}

void TestSimplePing::pingsLoopback()
{
    QFETCH(QString, host);
    QFETCH(quint8, replyType);
    if (!PingTestSupport::canOpenPingSocket(familyOf(host)))
        QSKIP(qPrintable(PingTestSupport::pingSkipReason()));

    const auto delegate = std::make_shared<RecordingDelegate>();
    delegate->sendOnStart = true;
    const auto pinger = std::make_shared<SimplePing>(host);
    pinger->setDelegate(delegate);
    pinger->start();
    // Resolution is asynchronous: right after start() the pinger is still resolving and no
    // callback has run yet.
    QVERIFY(pinger->isResolving());

    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("reply")), waitBoundMs);

    QCOMPARE(delegate->kinds(),
             (QStringList{QStringLiteral("start"), QStringLiteral("sent"), QStringLiteral("reply")}));
    QCOMPARE(pinger->hostAddressFamily(), quint8(familyOf(host)));
    QVERIFY(pinger->hasSocket());
    const QByteArray request = delegate->first(QStringLiteral("sent")).packet;
    // A request sent with no data argument is 64 bytes long.
    QCOMPARE(request.size(), 64);
    const RecordingDelegate::Event &reply = delegate->first(QStringLiteral("reply"));
    QCOMPARE(reply.sequenceNumber, quint16{0});
    QCOMPARE(quint8(reply.packet.at(0)), replyType);
    // Skipping four bytes leaves out type, code and checksum, which legitimately differ between
    // request and reply.
    QCOMPARE(reply.packet.mid(4), request.mid(4)); // identifier, sequence number and payload echoed
    // One send moved the counter from 0 to 1.
    QCOMPARE(pinger->nextSequenceNumber(), quint16{1});
}

void TestSimplePing::delegateMayReleaseThePingerInACallback()
{
    if (!PingTestSupport::canOpenPingSocket(AF_INET))
        QSKIP(qPrintable(PingTestSupport::pingSkipReason()));

    const auto delegate = std::make_shared<RecordingDelegate>();
    delegate->sendOnStart = true;
    // The delegate holds the only strong reference; the weak_ptr below watches the pinger without
    // keeping it alive.
    delegate->heldPinger = std::make_shared<SimplePing>(QStringLiteral("127.0.0.1"));
    const std::weak_ptr<SimplePing> pinger = delegate->heldPinger;
    delegate->heldPinger->setDelegate(delegate);
    delegate->heldPinger->start();

    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("reply")), waitBoundMs);
    // Expired means the reply callback's reset destroyed the pinger and the event loop carried on
    // afterwards.
    QVERIFY(pinger.expired());
}

void TestSimplePing::repliesWaitUntilRead_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("IPv4") << QStringLiteral("127.0.0.1");
    QTest::newRow("IPv6") << QStringLiteral("::1");
}

// Not reporting on arrival: the replies stay in the socket, one read takes them all in order, and
// reporting on arrival can be turned back on.
void TestSimplePing::repliesWaitUntilRead()
{
    QFETCH(QString, host);
    // queuedBytes looks up sockets by identifier, so other ping sockets on the host could distort
    // its counts.
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs its own network namespace, where the test's ping sockets are the only ones");

    const auto delegate = std::make_shared<RecordingDelegate>();
    const auto pinger = std::make_shared<SimplePing>(host);
    pinger->setDelegate(delegate);
    pinger->setReportsOnArrival(false);
    pinger->start();
    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("start")), waitBoundMs);

    const auto startedAt = std::chrono::steady_clock::now();
    for (int request = 0; request < 3; ++request) {
        // Each request waits until its reply has grown the socket's queue, so all three replies
        // are sitting unread before any read happens.
        const qint64 queuedBefore = PingTestSupport::queuedBytes(pinger->identifier());
        pinger->sendPingWithData();
        QTRY_VERIFY_WITH_TIMEOUT(PingTestSupport::queuedBytes(pinger->identifier()) > queuedBefore,
                                 waitBoundMs);
    }
    // Gives any pending arrival notification a chance to run; with reporting off, none may produce
    // a reply callback.
    QCoreApplication::processEvents();
    QVERIFY(!delegate->has(QStringLiteral("reply")));

    // A single read drains the queue: replies 0, 1 and 2 come out in order and the queued byte
    // count drops to zero.
    pinger->readPendingDatagrams();
    QList<quint16> replied;
    for (const RecordingDelegate::Event &event : std::as_const(delegate->events)) {
        if (event.kind == QStringLiteral("reply"))
            replied.append(event.sequenceNumber);
    }
    QCOMPARE(replied, (QList<quint16>{0, 1, 2}));
    QCOMPARE(PingTestSupport::queuedBytes(pinger->identifier()), qint64{0});
    // The arrival time recorded for the datagrams must fall between the test's first send and now.
    QVERIFY(pinger->datagramArrival().has_value());
    QVERIFY(*pinger->datagramArrival() >= startedAt);
    QVERIFY(*pinger->datagramArrival() <= std::chrono::steady_clock::now());

    // With reporting back on, the fourth reply arrives without an explicit read.
    pinger->setReportsOnArrival(true);
    pinger->sendPingWithData();
    QTRY_COMPARE_WITH_TIMEOUT(delegate->kinds().count(QStringLiteral("reply")), 4, waitBoundMs);
}

void TestSimplePing::reportsForeignDatagramUnchanged_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<quint8>("replyType");
    QTest::newRow("IPv4") << QStringLiteral("127.0.0.1") << IcmpPacket::echoReplyV4;
    QTest::newRow("IPv6") << QStringLiteral("::1") << IcmpPacket::echoReplyV6;
}

void TestSimplePing::reportsForeignDatagramUnchanged()
{
    QFETCH(QString, host);
    QFETCH(quint8, replyType);
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs a raw socket in a private network namespace (tests/ping/run-in-netns.sh)");

    const auto delegate = std::make_shared<RecordingDelegate>();
    const auto pinger = std::make_shared<SimplePing>(host);
    pinger->setDelegate(delegate);
    pinger->start();
    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("start")), waitBoundMs);

    // An echo reply that carries our identifier (so the kernel hands it to our socket) but a sequence
    // number no request of ours has used.
    const QByteArray stray = IcmpPacket::echoRequest(replyType, pinger->identifier(), 7,
                                                     IcmpPacket::defaultPayload(7), replyType == 0);
    // Injected through a raw socket, so it reaches the pinger without any request of the pinger's
    // own.
    QVERIFY(PingTestSupport::sendRawIcmp(familyOf(host), stray));

    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("unexpected")), waitBoundMs);
    const QByteArray received = delegate->first(QStringLiteral("unexpected")).packet;
    // Bytes 2–3, the checksum, are left out; type, code, identifier, sequence number and payload
    // must arrive exactly as sent.
    QCOMPARE(received.mid(4), stray.mid(4));
    QCOMPARE(received.left(2), stray.left(2));
    QVERIFY(pinger->hasSocket()); // an unexpected datagram does not stop the pinger
}

void TestSimplePing::hostWithoutAcceptableAddressIsNotFound_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<SimplePing::AddressStyle>("style");
    QTest::newRow("IPv6 only, IPv4 host") << QStringLiteral("127.0.0.1") << SimplePing::AddressStyle::icmpV6;
    QTest::newRow("IPv4 only, IPv6 host") << QStringLiteral("::1") << SimplePing::AddressStyle::icmpV4;
}

void TestSimplePing::hostWithoutAcceptableAddressIsNotFound()
{
    QFETCH(QString, host);
    QFETCH(SimplePing::AddressStyle, style);

    const auto delegate = std::make_shared<RecordingDelegate>();
    const auto pinger = std::make_shared<SimplePing>(host);
    pinger->setDelegate(delegate);
    // Restricting the style to the other family leaves the literal address with nothing
    // acceptable; the result must be a single hostNotFound failure and no stored address.
    pinger->setAddressStyle(style);
    pinger->start();

    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("fail")), waitBoundMs);
    QCOMPARE(delegate->kinds(), QStringList{QStringLiteral("fail")});
    QCOMPARE(*delegate->events.first().error, SimplePingError::hostResolution(SimplePingError::hostNotFound));
    QVERIFY(!pinger->isResolving());
    QVERIFY(!pinger->hostAddress());
}

void TestSimplePing::unresolvableHostFails_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("empty name") << QString();
    QTest::newRow("unknown name") << QStringLiteral("no-such-host.invalid");
}

void TestSimplePing::unresolvableHostFails()
{
    QFETCH(QString, host);
    // Resolving a name asks the configured name servers; only a private namespace keeps that local.
    if (!host.isEmpty() && !PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("resolving an unknown name needs a private network namespace (tests/ping/run-in-netns.sh)");

    const auto delegate = std::make_shared<RecordingDelegate>();
    const auto pinger = std::make_shared<SimplePing>(host);
    pinger->setDelegate(delegate);
    pinger->start();

    // A longer bound than waitBoundMs, since a lookup of an unknown name goes through the
    // resolver.
    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("fail")), 30000);
    QCOMPARE(delegate->kinds(), QStringList{QStringLiteral("fail")});
    const SimplePingError error = *delegate->events.first().error;
    QCOMPARE(error.domain, SimplePingError::Domain::hostResolution);
    // Both the empty and the unknown name yield the same resolver code.
    QCOMPARE(error.code, SimplePingError::unknownResolverFailure);
}

void TestSimplePing::refusedSocketIsAFailure()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("changes net.ipv4.ping_group_range: only in a private network namespace (run-in-netns.sh)");

    // ping_group_range lists the group ids allowed to open unprivileged ICMP sockets.
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    QVERIFY(range.open(QIODevice::ReadWrite));
    const QByteArray allowed = range.readAll();
    // The scope guard writes the saved range back on every exit, including an early return from a
    // failed QVERIFY.
    const auto restore = qScopeGuard([&] {
        QFile restored(range.fileName());
        if (restored.open(QIODevice::WriteOnly))
            restored.write(allowed);
    });
    range.close();
    {
        QFile refuse(range.fileName());
        QVERIFY(refuse.open(QIODevice::WriteOnly));
        // A range whose low end exceeds its high end admits no group, so the pinger's socket()
        // call is refused.
        QVERIFY(refuse.write("1 0") > 0);
    }

    const auto delegate = std::make_shared<RecordingDelegate>();
    const auto pinger = std::make_shared<SimplePing>(QStringLiteral("127.0.0.1"));
    pinger->setDelegate(delegate);
    pinger->start();

    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("fail")), waitBoundMs);
    QCOMPARE(delegate->kinds(), QStringList{QStringLiteral("fail")});
    // Refusal surfaces as a single posix EACCES failure, with no socket and no address left
    // behind.
    QCOMPARE(*delegate->events.first().error, SimplePingError::posix(EACCES));
    QVERIFY(!pinger->hasSocket());
    QVERIFY(!pinger->hostAddress());
}

void TestSimplePing::unroutableSendFailsButKeepsRunning()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs the routes of a private network namespace (tests/ping/run-in-netns.sh)");

    const auto delegate = std::make_shared<RecordingDelegate>();
    delegate->sendOnStart = true;
    // No route leads to 203.0.113.0/24 in the test namespace.
    const auto pinger = std::make_shared<SimplePing>(QStringLiteral("203.0.113.9"));
    pinger->setDelegate(delegate);
    pinger->start();

    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("sendFailed")), waitBoundMs);
    const RecordingDelegate::Event &failure = delegate->first(QStringLiteral("sendFailed"));
    // The send fails immediately with ENETUNREACH, reported as sendFailed with the 64-byte packet
    // and sequence number 0.
    QCOMPARE(*failure.error, SimplePingError::posix(ENETUNREACH));
    QCOMPARE(failure.sequenceNumber, quint16{0});
    QCOMPARE(failure.packet.size(), 64);
    QVERIFY(pinger->hasSocket());
    // The socket stays open, and the failed send still used up sequence number 0.
    QCOMPARE(pinger->nextSequenceNumber(), quint16{1});
}

void TestSimplePing::sequenceCounterWrapsAfter65536Sends()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("sends 65536 requests: only in a private network namespace (tests/ping/run-in-netns.sh)");

    const auto delegate = std::make_shared<RecordingDelegate>();
    // Requests to an address that never answers, so no reply competes with the sends.
    const auto pinger = std::make_shared<SimplePing>(QStringLiteral("192.0.2.1"));
    pinger->setDelegate(delegate);
    pinger->start();
    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("start")), waitBoundMs);
    // Clearing after start leaves only send events, so the size check below counts exactly one
    // event per request.
    delegate->events.clear();

    for (int send = 0; send < 65535; ++send)
        pinger->sendPingWithData(QByteArray());
    // 65535 sends leave the counter at its top value without marking a wrap.
    QVERIFY(!pinger->nextSequenceNumberHasWrapped());
    QCOMPARE(pinger->nextSequenceNumber(), quint16{65535});

    pinger->sendPingWithData(QByteArray());
    // Send 65536 moves the counter from 65535 back to 0 and sets the wrap flag; its own event
    // still carries 65535.
    QVERIFY(pinger->nextSequenceNumberHasWrapped());
    QCOMPARE(pinger->nextSequenceNumber(), quint16{0});
    QCOMPARE(delegate->events.size(), 65536);
    QCOMPARE(delegate->events.last().sequenceNumber, quint16{65535});
    QVERIFY(!delegate->has(QStringLiteral("sendFailed")));
}

void TestSimplePing::stopIsHarmlessAndAllowsARestart()
{
    if (!PingTestSupport::canOpenPingSocket(AF_INET))
        QSKIP(qPrintable(PingTestSupport::pingSkipReason()));

    const auto delegate = std::make_shared<RecordingDelegate>();
    delegate->sendOnStart = true;
    const auto pinger = std::make_shared<SimplePing>(QStringLiteral("127.0.0.1"));
    pinger->setDelegate(delegate);
    // Stopping a pinger that never started, twice, must leave it idle with nothing resolved or
    // opened.
    pinger->stop();
    pinger->stop();
    QVERIFY(!pinger->isResolving() && !pinger->hasSocket() && !pinger->hostAddress());

    // Stopped while resolving: the lookup's answer is not delivered.
    pinger->start();
    pinger->stop();
    // The identifier is read after the aborted start so it can be checked against the one held
    // after a full run.
    const quint16 identifier = pinger->identifier();

    pinger->start();
    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("reply")), waitBoundMs);
    // Exactly one start event shows the first, cancelled lookup never reported its answer.
    QCOMPARE(delegate->kinds(),
             (QStringList{QStringLiteral("start"), QStringLiteral("sent"), QStringLiteral("reply")}));
    pinger->stop();
    QVERIFY(!pinger->hasSocket() && !pinger->hostAddress());
    QCOMPARE(pinger->identifier(), identifier);
    // stop() keeps both the identifier and the counter; the aborted start sent nothing, so one
    // send leaves it at 1.
    QCOMPARE(pinger->nextSequenceNumber(), quint16{1});
}

void TestSimplePing::identifiersAreDrawnAtRandom()
{
    QSet<quint16> identifiers;
    for (int index = 0; index < 64; ++index) {
        const SimplePing pinger(QStringLiteral("127.0.0.1"));
        // Zero never appears among the drawn identifiers.
        QVERIFY(pinger.identifier() != 0);
        identifiers.insert(pinger.identifier());
    }
    // 64 draws from 65535 values repeat with a probability of about 3 %; 50 distinct ones prove a
    // changing source.
    QVERIFY(identifiers.size() > 50);
}

// Pings run side by side; two pingers on one identifier would share one another's replies.
void TestSimplePing::livingPingersHoldDistinctIdentifiers()
{
    // 1500 independent draws from 65535 values repeat with a probability above 99.99 %.
    constexpr int pingerCount = 1500;
    // Every pinger stays alive in the vector, so all 1500 identifiers are held at the same time
    // when the distinctness check runs.
    std::vector<std::unique_ptr<SimplePing>> pingers;
    QSet<quint16> identifiers;
    for (int index = 0; index < pingerCount; ++index) {
        pingers.push_back(std::make_unique<SimplePing>(QStringLiteral("127.0.0.1")));
        QVERIFY(pingers.back()->identifier() != 0);
        identifiers.insert(pingers.back()->identifier());
    }
    // Distinct identifiers at this count cannot come from independent draws, so the pinger must
    // avoid identifiers that living pingers still hold.
    QCOMPARE(identifiers.size(), pingerCount);
}

// The kernel lets ping sockets share a port unless one refuses, and then hands a reply to just one of
// them: a pinger refuses, so its replies never go to another program's socket, nor the other's to it.
void TestSimplePing::identifierBelongsToItsSocketAlone()
{
    if (!PingTestSupport::canOpenPingSocket(AF_INET))
        QSKIP(qPrintable(PingTestSupport::pingSkipReason()));

    // Taken before the pinger opens its socket: the pinger fails.
    {
        const auto delegate = std::make_shared<RecordingDelegate>();
        delegate->sendOnStart = true;
        const auto pinger = std::make_shared<SimplePing>(QStringLiteral("127.0.0.1"));
        pinger->setDelegate(delegate);
        const ForeignPingSocket foreign(pinger->identifier());
        QVERIFY(foreign.isOpen());
        QCOMPARE(foreign.bindError(), 0);
        pinger->start();
        QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("fail")), waitBoundMs);
        QCOMPARE(delegate->kinds(), QStringList{QStringLiteral("fail")});
        // The pinger's own bind on an identifier already taken is reported as a single posix
        // EADDRINUSE failure.
        QCOMPARE(*delegate->events.first().error, SimplePingError::posix(EADDRINUSE));
        QVERIFY(!pinger->hasSocket());
    }
    // Asked for while the pinger's socket is open: the other socket is refused.
    const auto delegate = std::make_shared<RecordingDelegate>();
    const auto pinger = std::make_shared<SimplePing>(QStringLiteral("127.0.0.1"));
    pinger->setDelegate(delegate);
    pinger->start();
    QTRY_VERIFY_WITH_TIMEOUT(delegate->has(QStringLiteral("start")), waitBoundMs);
    const ForeignPingSocket foreign(pinger->identifier());
    QVERIFY(foreign.isOpen());
    // Here the pinger bound first, so the foreign socket's later bind is the one refused.
    QCOMPARE(foreign.bindError(), EADDRINUSE);
}

// Runs the tests under QCoreApplication, whose event loop lets QTRY waits deliver the resolver and
// socket callbacks.
QTEST_GUILESS_MAIN(TestSimplePing)
#include "tst_simpleping.moc"
