/*
 * Runs ViciConnection and ViciClient against a QLocalServer listening on a socket file in a
 * temporary directory, with the test playing the daemon's side. init opens a fresh server before
 * each test and notes how many log lines exist; cleanup drops it. Every test therefore starts with
 * no peers, and logContains sees only that test's lines. Tests either write raw bytes to an
 * accepted peer or install confirmRegistrations, which answers event registrations and records
 * them. Short command timeouts and QTRY waits keep the event loop running while the client reacts.
 */
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"
#include "vpn/vici/ViciClient.h"
#include "vpn/vici/ViciCodec.h"
#include "vpn/vici/ViciConnection.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The connections against a local socket that plays a misbehaving daemon: whatever arrives, the
// client closes that connection with a log line and goes on.
class TestViciConnection final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void receivesPackets();
    void malformedInputClosesConnection_data();
    void malformedInputClosesConnection();
    void clientReportsMissingSocket();
    void clientTimesOutSilentDaemonAndReconnects();
    void clientGivesUpOnUnconfirmedRegistrations();
    void clientFollowsTheLogOnlyWhenAsked();

private:
    QLocalSocket *acceptPeer();
    // Plays a daemon that confirms every event registration and never answers a command; notes
    // each registration as "+name" and each withdrawal as "-name".
    void confirmRegistrations(QStringList &registrations);
    bool logContains(const QString &text) const;

    QTemporaryDir m_directory;
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    qsizetype m_logMark = 0;
};

void TestViciConnection::initTestCase()
{
    // Test mode keeps any standard paths the code under test touches out of the user's real
    // directories.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_directory.isValid());
    m_path = m_directory.filePath(QStringLiteral("charon.vici"));
}

void TestViciConnection::init()
{
    m_server = std::make_unique<QLocalServer>();
    QVERIFY(m_server->listen(m_path));
    // m_logMark is the log's length when each test starts. logContains reads only lines after it,
    // so lines from earlier tests cannot satisfy a check.
    m_logMark = LogService::instance().logs().size();
}

void TestViciConnection::cleanup()
{
    m_server.reset();
}

QLocalSocket *TestViciConnection::acceptPeer()
{
    // Takes an already pending connection at once, or else waits up to 5 s. nullptr means the
    // client never connected.
    if (!m_server->hasPendingConnections() && !m_server->waitForNewConnection(5000)) {
        return nullptr;
    }
    return m_server->nextPendingConnection();
}

bool TestViciConnection::logContains(const QString &text) const
{
    const QStringList lines = LogService::instance().logs().mid(m_logMark);
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&text](const QString &line) { return line.contains(text); });
}

void TestViciConnection::receivesPackets()
{
    // The string given names the connection in its log lines, as the "event" prefix checked at 615
    // shows.
    ViciConnection connection(QStringLiteral("command"));
    QSignalSpy received(&connection, &ViciConnection::packetReceived);
    connection.open(m_path);
    QLocalSocket *peer = acceptPeer();
    QVERIFY(peer);
    ViciMessage message;
    message.setValue("success", "yes");
    const QByteArray response = *ViciCodec::encodeSegment({ViciPacketType::cmdResponse, {}, message}).value;
    // Split across writes, as a stream socket may deliver it.
    peer->write(response.left(3));
    peer->flush();
    // Running the event loop between the two writes lets the connection read the first three bytes
    // alone. It must hold that incomplete header until the rest arrives.
    QCoreApplication::processEvents();
    peer->write(response.mid(3));
    peer->flush();
    QVERIFY(received.wait(5000));
    QCOMPARE(received.first().first().value<ViciPacket>().message.value("success"), QByteArray("yes"));
}

void TestViciConnection::malformedInputClosesConnection_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("reason");
    // Each row gives raw input and a fragment that the reason carried by the closed signal must
    // contain.
    QTest::newRow("oversized") << QByteArray::fromHex("7fffffff") << QStringLiteral("512 KiB");
    QTest::newRow("unknown packet") << QByteArray::fromHex("0000000109")
                                    << QStringLiteral("unknown packet type");
    QTest::newRow("bad message") << QByteArray::fromHex("000000020102")
                                 << QStringLiteral("section end without section");
}

void TestViciConnection::malformedInputClosesConnection()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, reason);
    ViciConnection connection(QStringLiteral("event"));
    QSignalSpy closed(&connection, &ViciConnection::closed);
    connection.open(m_path);
    QLocalSocket *peer = acceptPeer();
    QVERIFY(peer);
    peer->write(input);
    peer->flush();
    // closed carries the reason as its first argument. Afterwards the connection must report
    // itself not open, log the prefix, and drop the link, which 616 sees from the peer's side.
    QVERIFY(closed.wait(5000));
    QVERIFY2(closed.first().first().toString().contains(reason),
             qPrintable(closed.first().first().toString()));
    QVERIFY(!connection.isOpen());
    QVERIFY(logContains(QStringLiteral("VICI event connection: malformed data from the IKE daemon - ")));
    QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QLocalSocket::UnconnectedState, 5000);
}

void TestViciConnection::clientReportsMissingSocket()
{
    ViciClient client(m_directory.filePath(QStringLiteral("missing.vici")));
    QSignalSpy availability(&client, &ViciClient::availabilityChanged);
    client.start();
    QVERIFY(availability.wait(5000));
    // With no socket file, the client reports itself unavailable, and the reason names the missing
    // path.
    QCOMPARE(availability.first().first().toBool(), false);
    QVERIFY(client.unavailableReason().contains(QStringLiteral("missing.vici")));

    std::optional<ViciReply> reply;
    client.call("version", {}, [&reply](const ViciReply &result) { reply = result; });
    QVERIFY(!reply); // never before call() returns
    // The failed reply arrives later from the event loop, so QTRY keeps events running until it is
    // set.
    QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 5000);
    QVERIFY(!reply->ok);
    QVERIFY(reply->error.contains(QStringLiteral("cannot be reached")));
}

// A daemon that confirms the registrations but never answers a command: the command fails after the
// timeout, the connections are reset and the client comes back by itself.
void TestViciConnection::clientTimesOutSilentDaemonAndReconnects()
{
    QStringList registrations;
    confirmRegistrations(registrations);
    ViciClient client(m_path);
    // A 300 ms timeout keeps the wait short. Registrations are confirmed by confirmRegistrations,
    // so the client becomes available and only the command goes unanswered.
    client.setCommandTimeout(300);
    QSignalSpy availability(&client, &ViciClient::availabilityChanged);
    client.start();
    QVERIFY(availability.wait(5000));
    QVERIFY(client.isAvailable());

    std::optional<ViciReply> reply;
    client.call("version", {}, [&reply](const ViciReply &result) { reply = result; });
    QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 5000);
    QVERIFY(reply->error.contains(QStringLiteral("did not answer \"version\"")));
    // After the timeout the client resets its connections. Becoming available again and logging
    // "reconnecting" show that it recovered without another start().
    QTRY_VERIFY_WITH_TIMEOUT(client.isAvailable(), 5000);
    QVERIFY(logContains(QStringLiteral("reconnecting")));
}

// A daemon that accepts the connections and then says nothing: queued commands fail after the bound.
void TestViciConnection::clientGivesUpOnUnconfirmedRegistrations()
{
    // No handler is installed, so the client can connect but nothing is ever read or answered. The
    // queued command must then fail with "did not confirm" rather than wait forever.
    ViciClient client(m_path);
    client.setCommandTimeout(300);
    client.start();
    std::optional<ViciReply> reply;
    client.call("version", {}, [&reply](const ViciReply &result) { reply = result; });
    QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 5000);
    QVERIFY(!reply->ok);
    QVERIFY2(reply->error.contains(QStringLiteral("did not confirm")), qPrintable(reply->error));
}

void TestViciConnection::confirmRegistrations(QStringList &registrations)
{
    // Each new peer gets a readyRead handler. It decodes the segments that arrived, skips anything
    // other than a registration or withdrawal, records the rest and replies with a confirm.
    // Commands never get an answer.
    connect(m_server.get(), &QLocalServer::newConnection, this, [this, &registrations]() {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, peer, [peer, &registrations]() {
                ViciFrameReader reader;
                reader.append(peer->readAll());
                while (const auto segment = reader.takeSegment()) {
                    const auto packet = ViciCodec::decodePacket(*segment);
                    if (!packet || (packet.value->type != ViciPacketType::eventRegister &&
                                    packet.value->type != ViciPacketType::eventUnregister)) {
                        continue;
                    }
                    const bool registering = packet.value->type == ViciPacketType::eventRegister;
                    registrations.append((registering ? u'+' : u'-') +
                                         QString::fromLatin1(packet.value->name));
                    peer->write(*ViciCodec::encodeSegment({ViciPacketType::eventConfirm, {}, {}}).value);
                }
            });
        }
    });
}

// The daemon's log is asked for only while followed, also on a connection made after the wish.
void TestViciConnection::clientFollowsTheLogOnlyWhenAsked()
{
    QStringList registrations;
    confirmRegistrations(registrations);
    ViciClient client(m_path);
    // Asking to follow the log before start() must still make the first connection register for
    // log, alongside ike-updown.
    client.setFollowingLog(true);
    client.start();
    QTRY_VERIFY_WITH_TIMEOUT(client.isAvailable(), 5000);
    QTRY_VERIFY(registrations.contains(QStringLiteral("+log")));
    QVERIFY(registrations.contains(QStringLiteral("+ike-updown")));

    registrations.clear();
    client.setFollowingLog(false);
    // The second false repeats the first and must send nothing, so exactly one "-log" withdrawal
    // appears.
    client.setFollowingLog(false);
    QTRY_COMPARE(registrations, QStringList{QStringLiteral("-log")});
    client.setFollowingLog(true);
    // Turning following back on registers log again, and the registration is recorded after the
    // withdrawal.
    QTRY_COMPARE(registrations, QStringList({QStringLiteral("-log"), QStringLiteral("+log")}));
}

QTEST_GUILESS_MAIN(TestViciConnection)
#include "tst_viciconnection.moc"
