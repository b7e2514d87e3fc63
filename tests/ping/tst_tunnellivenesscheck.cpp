#include "PingTestSupport.h"
#include "vpn/TunnelLivenessCheck.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Real echo requests in the test's own network namespace; the namespace's loopback stops answering
// when told to ignore echo requests, as a dead server behind a tunnel does.
class TestTunnelLivenessCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void silenceAfterAnswersIsLost();
    void addressThatNeverAnswersIsNotChecked_data();
    void addressThatNeverAnswersIsNotChecked();
    void answersKeepTheTunnelAlive();
    void answersWaitForTheNextTick();

private:
    static bool ignoreEchoRequests(bool ignore);
    static constexpr TunnelLivenessCheck::Timing fast{50ms, 300ms};
};

void TestTunnelLivenessCheck::initTestCase()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs its own network namespace (root), where echo answers can be switched off");
}

void TestTunnelLivenessCheck::cleanup()
{
    QVERIFY(ignoreEchoRequests(false));
}

bool TestTunnelLivenessCheck::ignoreEchoRequests(bool ignore)
{
    QFile setting(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"));
    return setting.open(QIODevice::WriteOnly) && setting.write(ignore ? "1" : "0") == 1;
}

void TestTunnelLivenessCheck::silenceAfterAnswersIsLost()
{
    TunnelLivenessCheck check;
    check.setTiming(fast);
    QSignalSpy lost(&check, &TunnelLivenessCheck::lost);
    check.start(QStringLiteral("127.0.0.1"));
    QTRY_VERIFY(check.isArmed());

    QVERIFY(ignoreEchoRequests(true));

    QVERIFY(lost.wait(5000));
    QCOMPARE(lost.size(), 1);
    // Told once: the check stops with it.
    QVERIFY(!check.isRunning());
    QVERIFY(!lost.wait(int(fast.deadAfter.count()) * 2));
}

void TestTunnelLivenessCheck::addressThatNeverAnswersIsNotChecked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ignoring");
    QTest::newRow("routed nowhere") << QStringLiteral("192.0.2.1") << false;
    QTest::newRow("answers switched off") << QStringLiteral("127.0.0.1") << true;
}

// A resolver that drops ICMP must not take a working tunnel down.
void TestTunnelLivenessCheck::addressThatNeverAnswersIsNotChecked()
{
    QFETCH(QString, address);
    QFETCH(bool, ignoring);
    QVERIFY(ignoreEchoRequests(ignoring));
    TunnelLivenessCheck check;
    check.setTiming(fast);
    QSignalSpy lost(&check, &TunnelLivenessCheck::lost);
    check.start(address);

    QVERIFY(!lost.wait(int(fast.deadAfter.count()) * 4));
    QVERIFY(!check.isArmed());
    QVERIFY(check.isRunning());
}

// Starting again (a tunnel brought back) forgets the earlier answers, and a stopped check stays quiet.
void TestTunnelLivenessCheck::answersKeepTheTunnelAlive()
{
    TunnelLivenessCheck check;
    check.setTiming(fast);
    QSignalSpy lost(&check, &TunnelLivenessCheck::lost);
    check.start(QStringLiteral("127.0.0.1"));
    QTRY_VERIFY(check.isArmed());
    QVERIFY(!lost.wait(int(fast.deadAfter.count()) * 3));

    check.start(QStringLiteral("192.0.2.1"));
    QVERIFY(!check.isArmed());
    check.stop();
    QVERIFY(ignoreEchoRequests(true));
    QVERIFY(!lost.wait(int(fast.deadAfter.count()) * 2));
}

// An answer wakes no one when it arrives: it waits in the socket for the check's next tick, so a
// connected client with its window hidden wakes once per interval.
void TestTunnelLivenessCheck::answersWaitForTheNextTick()
{
    TunnelLivenessCheck check;
    check.setTiming(TunnelLivenessCheck::Timing{});
    check.start(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(PingTestSupport::openPingSocketIdentifiers().size(), 1);
    const quint16 identifier = PingTestSupport::openPingSocketIdentifiers().constFirst();
    QTRY_VERIFY(PingTestSupport::queuedBytes(identifier) > 0);
    const qint64 oneAnswer = PingTestSupport::queuedBytes(identifier);
    QCoreApplication::processEvents();
    QVERIFY(!check.isArmed());

    QTRY_VERIFY_WITH_TIMEOUT(check.isArmed(), int(TunnelLivenessCheck::Timing{}.interval.count()) * 3);
    // The tick took the first answer; what waits now is the answer to the request it sent.
    QTRY_COMPARE(PingTestSupport::queuedBytes(identifier), oneAnswer);
}

QTEST_GUILESS_MAIN(TestTunnelLivenessCheck)
#include "tst_tunnellivenesscheck.moc"
