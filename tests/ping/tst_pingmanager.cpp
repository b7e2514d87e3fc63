/*
 * Tests the ping manager from its pure rules (the text-to-level table, round-trip rounding, the
 * host taken from a server's address) to whole runs that ping loopback, silent 192.0.2.x and
 * unroutable addresses in the private network namespace set up by run-in-netns.sh, skipping those
 * runs when it is absent. Each run goes through runInBackground, which calls pingAllServers on a
 * pool thread while this thread spins its event loop, then delivers the NewPings notifications the
 * run posted so NewPingsCounter sees them before the checks. Results are read from pings(), from
 * the log lines that contain " -> ping: ", and from the kernel's ICMP socket table. The same
 * executable also serves as a child process: main picks runChild or runFirstRunChild from its
 * arguments, and two tests launch it that way to check what happens on quitting mid-run and on a
 * first run with a name server that never answers.
 */
#include "ArrivalStamps.h"
#include "DelayedEchoResponder.h"
#include "PingTestSupport.h"
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"
#include "ping/IcmpPacket.h"
#include "ping/PingManager.h"
#include "ping/SimplePing.h"
#include "ping/SimplePingClient.h"
#include "storage/UserPreferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <netinet/in.h>

using namespace std::chrono_literals;

namespace {

// Routed to the loopback device in the test namespace, where nothing answers it.
const QString silentAddress = QStringLiteral("192.0.2.1");
// Upper bound for every wait on a run, in ms; each test that waits on a run passes this bound.
constexpr int runBoundMs = 20000;
// Both arguments are matched by main with an exact argument count to pick a child mode.
constexpr const char *childModeArgument = "--quit-during-run";
constexpr const char *firstRunArgument = "--first-run";

// name and city are set to the same text, and the log lines checked below show the city with the
// address.
ServerModel server(qint64 id, const QString &city, const QString &ip)
{
    ServerModel model;
    model.id = id;
    model.name = city;
    model.city = city;
    model.ip = ip;
    return model;
}

// Counts "NewPings" while alive.
class NewPingsCounter final : public QObject
{
public:
    NewPingsCounter()
    {
        // The observation is tied to this object, so counting stops when the counter is destroyed
        // at the end of its test.
        NotificationCenter::observe(&NotificationCenter::newPings, this, [this] { ++m_count; });
    }
    int count() const { return m_count.load(); }

private:
    // Atomic so that reading the count does not race with the increment in the observer.
    std::atomic<int> m_count{0};
};

QStringList pingLogLines()
{
    // The filter keeps the ping result lines, which all contain " -> ping: ".
    return LogService::instance().logs().filter(QStringLiteral(" -> ping: "));
}

// The messages of the ping lines from the index on, without their time stamps and round trips.
QStringList pingLogMessages(qsizetype from)
{
    // Lazy match up to the first " => ", so everything before the city/address part is dropped.
    static const QRegularExpression timeStamp(QStringLiteral("^.*? => "));
    static const QRegularExpression roundTrip(QStringLiteral("ping: \\d+ ms\\n?$"));
    QStringList messages = pingLogLines().mid(from);
    for (QString &message : messages)
        message.remove(timeStamp).replace(roundTrip, QStringLiteral("ping: N ms"));
    return messages;
}

// Answering, silent, hostless and unroutable servers, a name, a port, a twice-listed one.
QList<ServerModel> mixedServers()
{
    QList<ServerModel> servers;
    for (int index = 1; index <= 90; ++index) {
        const QString ip = index % 10 == 0 ? QStringLiteral("192.0.2.%1").arg(index / 10)
                                           : QStringLiteral("127.0.1.%1").arg(index);
        servers.append(server(index, QStringLiteral("City %1").arg(index), ip));
    }
    // Colons alone yield no host at all, per the hostToPing table.
    servers.append(server(91, QStringLiteral("Blank"), QStringLiteral(":::")));
    servers.append(server(92, QStringLiteral("Unrouted"), QStringLiteral("203.0.113.9")));
    servers.append(server(93, QStringLiteral("Named"), QStringLiteral("localhost")));
    servers.append(server(94, QStringLiteral("Port"), QStringLiteral("127.0.0.2:500")));
    // Two entries with the same city and address, each expected to get its own result.
    servers.append(server(95, QStringLiteral("Twice"), QStringLiteral("127.0.0.1")));
    servers.append(server(96, QStringLiteral("Twice"), QStringLiteral("127.0.0.1")));
    return servers;
}

// Watches the ping sockets open in the namespace from the main thread's event loop, where the pingers
// open and close them, while alive.
class OpenPingSockets final : public QObject
{
public:
    // The sampler runs on this thread's event loop, so it only looks while a wait such as qWaitFor
    // processes events.
    OpenPingSockets()
    {
        // Keeps the largest number of ping sockets seen at once, not the current number.
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_most = std::max(m_most, PingTestSupport::openPingSocketIdentifiers().size()); });
        // A 1 ms interval, so a wave of sockets held open for the per-server bound is seen many
        // times.
        m_timer.start(1);
    }
    qsizetype most() const { return m_most; }

private:
    QTimer m_timer;
    qsizetype m_most = 0;
};

// Builds an expected result list, in the order given, from id and level pairs.
QList<ServerPingModel> levels(std::initializer_list<std::pair<qint64, SignalLevelType>> entries)
{
    QList<ServerPingModel> result;
    for (const auto &[id, level] : entries)
        result.append({id, level});
    return result;
}

} // namespace

// Test slots run in declaration order; cleanup runs after each.
class TestPingManager final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void levelTable_data();
    void levelTable();
    void roundTripRounding_data();
    void roundTripRounding();
    void roundTripEndsWhenTheReplyArrives();
    void hostToPing_data();
    void hostToPing();
    void emptyListRunsNothing();
    void pingsLoopbackServersInOrder();
    void firstRunMeasuresEveryAnsweringServer();
    void silentAndHostlessServersGetNone();
    void sharedManagerPingsTheCachedServersByCity();
    void unexpectedDatagramEndsThePing();
    void sideBySideGivesTheResultsOfOneAfterTheOther();
    void inFlightPingsStayWithinTheCap_data();
    void inFlightPingsStayWithinTheCap();
    void answerCountsOnlyWithinItsOwnBound_data();
    void answerCountsOnlyWithinItsOwnBound();
    void logListsAnswersInListOrder();
    void runRequestedDuringARunIsQueuedOnce();
    void quittingDuringARunEndsCleanly_data();
    void quittingDuringARunEndsCleanly();

private:
    // Runs the manager on a pool thread and waits, with a bound, until that run has returned.
    static bool runInBackground(PingManager &manager);
    static void deliverNotifications();

    // Kept for the whole test case, so arrival stamping stays on for every test.
    ArrivalStamps m_arrivalStamps;
};

void TestPingManager::initTestCase()
{
    // Test mode keeps the standard paths, and so saved preferences, apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Loopback round trips are taken as they arrive, not when this thread, which sleeps between its
    // looks at a waited-for condition, reads them.
    QVERIFY(m_arrivalStamps.waitUntilOn(std::chrono::milliseconds(runBoundMs)));
}

// A run that ended in one test posts its notification then; delivered later, it would be counted as
// a run of the next test.
void TestPingManager::cleanup()
{
    // Without this, a notification posted late in one test is counted by the next test's counter.
    deliverNotifications();
}

bool TestPingManager::runInBackground(PingManager &manager)
{
    std::atomic<bool> returned{false};
    // The lambda captures by reference; the run must return within the bound for the locals it
    // uses to stay valid.
    QThreadPool::globalInstance()->start([&] {
        manager.pingAllServers();
        returned.store(true);
    });
    // qWaitFor spins this thread's event loop while it waits, so work the run posts to this thread
    // is processed.
    const bool finished = QTest::qWaitFor([&] { return returned.load(); }, runBoundMs);
    // Delivered even after a timeout, so the next test sees no leftover notification.
    deliverNotifications();
    return finished;
}

// A run's notification, posted on its thread, reaches the observers on this one.
void TestPingManager::deliverNotifications()
{
    // Only MetaCall events, the posted calls, for the notification centre are delivered; other
    // posted events wait.
    QCoreApplication::sendPostedEvents(&NotificationCenter::instance(), QEvent::MetaCall);
}

void TestPingManager::levelTable_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<SignalLevelType>("level");
    // No text and empty text both mean no answer.
    QTest::newRow("no text") << std::optional<QString>() << SignalLevelType::none;
    QTest::newRow("empty") << std::optional<QString>(QString()) << SignalLevelType::none;
    // The thresholds are inclusive at the top: 0 to 20 excellent, 21 to 50 good, 51 to 80 fair, 81
    // to 150 weak, anything higher none.
    QTest::newRow("0") << std::optional<QString>(QStringLiteral("0")) << SignalLevelType::excellent;
    QTest::newRow("20") << std::optional<QString>(QStringLiteral("20")) << SignalLevelType::excellent;
    QTest::newRow("21") << std::optional<QString>(QStringLiteral("21")) << SignalLevelType::good;
    QTest::newRow("50") << std::optional<QString>(QStringLiteral("50")) << SignalLevelType::good;
    QTest::newRow("51") << std::optional<QString>(QStringLiteral("51")) << SignalLevelType::fair;
    QTest::newRow("80") << std::optional<QString>(QStringLiteral("80")) << SignalLevelType::fair;
    QTest::newRow("81") << std::optional<QString>(QStringLiteral("81")) << SignalLevelType::weak;
    QTest::newRow("150") << std::optional<QString>(QStringLiteral("150")) << SignalLevelType::weak;
    QTest::newRow("151") << std::optional<QString>(QStringLiteral("151")) << SignalLevelType::none;
    QTest::newRow("negative") << std::optional<QString>(QStringLiteral("-1")) << SignalLevelType::none;
    // A leading plus is accepted, but a sign alone, a leading blank, a decimal point or trailing
    // letters are not.
    QTest::newRow("plus sign") << std::optional<QString>(QStringLiteral("+7")) << SignalLevelType::excellent;
    QTest::newRow("sign alone") << std::optional<QString>(QStringLiteral("-")) << SignalLevelType::none;
    QTest::newRow("leading space") << std::optional<QString>(QStringLiteral(" 7")) << SignalLevelType::none;
    QTest::newRow("decimal point") << std::optional<QString>(QStringLiteral("7.0")) << SignalLevelType::none;
    QTest::newRow("letters") << std::optional<QString>(QStringLiteral("7ms")) << SignalLevelType::none;
    // A number too large for 64 bits gives none.
    QTest::newRow("beyond 64 bits") << std::optional<QString>(QStringLiteral("99999999999999999999"))
                                    << SignalLevelType::none;
}

void TestPingManager::levelTable()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(SignalLevelType, level);
    // signalLevelForPing is a free function taking an optional text.
    QCOMPARE(signalLevelForPing(text), level);
}

void TestPingManager::roundTripRounding_data()
{
    QTest::addColumn<double>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<SignalLevelType>("level");
    // Round trips are rounded to the nearest millisecond: 20.4 gives "20", excellent, and 20.6
    // gives "21", already good.
    QTest::newRow("20.4 ms") << 20.4 << QStringLiteral("20") << SignalLevelType::excellent;
    QTest::newRow("20.6 ms") << 20.6 << QStringLiteral("21") << SignalLevelType::good;
    QTest::newRow("0 ms") << 0.0 << QStringLiteral("0") << SignalLevelType::excellent;
    QTest::newRow("0.04 ms") << 0.04 << QStringLiteral("0") << SignalLevelType::excellent;
    QTest::newRow("150 ms") << 150.0 << QStringLiteral("150") << SignalLevelType::weak;
    QTest::newRow("151 ms") << 151.0 << QStringLiteral("151") << SignalLevelType::none;
}

void TestPingManager::roundTripRounding()
{
    QFETCH(double, milliseconds);
    QFETCH(QString, text);
    QFETCH(SignalLevelType, level);
    // The text that millisecondsText makes must be one that signalLevelForPing reads back to the
    // expected level.
    const QString formatted =
        SimplePingClient::millisecondsText(std::chrono::duration<double, std::milli>(milliseconds));
    QCOMPARE(formatted, text);
    QCOMPARE(signalLevelForPing(formatted), level);
}

// A reply may arrive while the main thread is busy (with other pings, with the interface); the round
// trip is the network's, not the event loop's.
void TestPingManager::roundTripEndsWhenTheReplyArrives()
{
    if (!PingTestSupport::canOpenPingSocket(AF_INET))
        QSKIP(qPrintable(PingTestSupport::pingSkipReason()));

    const auto client = std::make_shared<SimplePingClient>();
    // The outer optional says whether the callback ran at all, the inner one whether it reported
    // milliseconds.
    std::optional<std::optional<QString>> result;
    client->setResultCallback(
        [&result](const std::optional<QString> &milliseconds) { result = milliseconds; });
    const auto pinger = std::make_shared<SimplePing>(QStringLiteral("127.0.0.1"));
    client->setPingClinet(pinger);
    pinger->setDelegate(client);
    pinger->start();
    // Queued behind the start, so it runs after the request has gone out and before the reply is read:
    // it keeps the main thread busy for longer than the levels reach, as a long stretch of work would.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QThread::msleep(200); }, Qt::QueuedConnection);

    // Waits until the callback has run; the test does not check what it was called with until the
    // next two lines.
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), runBoundMs);
    QVERIFY(result->has_value());
    // The 200 ms the main thread sleeps is beyond the 150 ms limit of weak, so excellent shows the
    // round trip ended at arrival, not at the read.
    QCOMPARE(signalLevelForPing(*result), SignalLevelType::excellent);
}

void TestPingManager::hostToPing_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("host");
    // A port after the last colon is dropped; brackets mark an IPv6 address with a port.
    QTest::newRow("plain") << QStringLiteral("10.1.2.3") << QStringLiteral("10.1.2.3");
    QTest::newRow("with port") << QStringLiteral("10.1.2.3:500") << QStringLiteral("10.1.2.3");
    QTest::newRow("host name with port")
        << QStringLiteral("vpn.example.test:500") << QStringLiteral("vpn.example.test");
    QTest::newRow("IPv6 loopback") << QStringLiteral("::1") << QStringLiteral("::1");
    QTest::newRow("IPv6") << QStringLiteral("2001:db8::7") << QStringLiteral("2001:db8::7");
    QTest::newRow("bracketed IPv6") << QStringLiteral("[2001:db8::7]") << QStringLiteral("2001:db8::7");
    QTest::newRow("bracketed IPv6 with port") << QStringLiteral("[::1]:500") << QStringLiteral("::1");
    // The rows from here give an empty host: a stray leading colon, a port above 65535, brackets
    // around IPv4, a scope, blanks, no text, and colons alone.
    QTest::newRow("leading colon and port") << QStringLiteral(":10.1.2.3:500") << QString();
    QTest::newRow("port out of range") << QStringLiteral("10.1.2.3:65536") << QString();
    QTest::newRow("bracketed IPv4") << QStringLiteral("[10.1.2.3]") << QString();
    QTest::newRow("scoped IPv6") << QStringLiteral("fe80::1%eth0") << QString();
    QTest::newRow("blank inside") << QStringLiteral("10.1.2.3 -c 9") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("colons only") << QStringLiteral(":::") << QString();
}

void TestPingManager::hostToPing()
{
    QFETCH(QString, ip);
    QFETCH(QString, host);
    QCOMPARE(PingManager::hostToPing(ip), host);
}

void TestPingManager::emptyListRunsNothing()
{
    // A list that yields no servers leaves pings() empty.
    PingManager manager([] { return QList<ServerModel>(); });
    const NewPingsCounter counter;
    QVERIFY(runInBackground(manager));
    QVERIFY(manager.pings().isEmpty());

    // An earlier result survives a run over an empty list.
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("the rest needs real pings in a private network namespace (tests/ping/run-in-netns.sh)");
    // Toggled between runs so the same manager first sees one server, then none.
    bool listed = true;
    manager.setServerSource([&listed] {
        return listed ? QList<ServerModel>{server(1, QStringLiteral("Oslo"), QStringLiteral("127.0.0.1"))}
                      : QList<ServerModel>();
    });
    QVERIFY(runInBackground(manager));
    // The listed run posts one notification.
    QCOMPARE(counter.count(), 1);
    listed = false;
    QVERIFY(runInBackground(manager));
    // The empty run posts no notification, so the count stays at 1.
    QCOMPARE(counter.count(), 1);
    // The empty run leaves the earlier result in place.
    QCOMPARE(manager.pings(), levels({{1, SignalLevelType::excellent}}));
}

void TestPingManager::pingsLoopbackServersInOrder()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs real pings in a private network namespace (tests/ping/run-in-netns.sh)");

    // Ids are out of numeric order and two servers share a city and address, so results must keep
    // list order and keep duplicates apart.
    PingManager manager([] {
        return QList<ServerModel>{server(7, QStringLiteral("Paris"), QStringLiteral("127.0.0.1")),
                                  server(3, QStringLiteral("Rome"), QStringLiteral("[::1]:500")),
                                  server(9, QStringLiteral("Paris"), QStringLiteral("127.0.0.1"))};
    });
    const NewPingsCounter counter;
    const qsizetype logLinesBefore = pingLogLines().size();

    QVERIFY(runInBackground(manager));

    QCOMPARE(counter.count(), 1);
    // The server listed with brackets and a port is pinged at ::1 and answers too.
    QCOMPARE(manager.pings(), levels({{7, SignalLevelType::excellent},
                                      {3, SignalLevelType::excellent},
                                      {9, SignalLevelType::excellent}}));
    // One log line per answering server, in list order.
    const QStringList lines = pingLogLines().mid(logLinesBefore);
    QCOMPARE(lines.size(), 3);
    const QRegularExpression paris(QStringLiteral("=> Paris/127\\.0\\.0\\.1 -> ping: \\d+ ms\\n?$"));
    // The log shows the address as listed, brackets and port included, not the host that was
    // pinged.
    const QRegularExpression rome(QStringLiteral("=> Rome/\\[::1\\]:500 -> ping: \\d+ ms\\n?$"));
    QVERIFY2(paris.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
    QVERIFY2(rome.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
    QVERIFY2(paris.match(lines.at(2)).hasMatch(), qPrintable(lines.at(2)));
}

// Where the name server never answers (DNS filtered, as in a fresh VPN network), a process's first
// run still measures every server that answers: an address needs no lookup at all.
void TestPingManager::firstRunMeasuresEveryAnsweringServer()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs root in a private network namespace (tests/ping/run-in-netns.sh)");
    // QFINDTESTDATA looks beside the source, which main points it to through
    // QTEST_SET_MAIN_SOURCE_PATH.
    const QString launcher = QFINDTESTDATA("run-with-silent-name-server.sh");
    QVERIFY(!launcher.isEmpty());
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QFile resolverConfiguration(directory.filePath(QStringLiteral("resolv.conf")));
    QVERIFY(resolverConfiguration.open(QIODevice::WriteOnly));
    resolverConfiguration.write("nameserver 192.0.2.53\n");
    resolverConfiguration.close();

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The launcher receives the resolver file, this executable and the first-run argument, which
    // main maps to runFirstRunChild.
    child.start(launcher, {resolverConfiguration.fileName(), QCoreApplication::applicationFilePath(),
                           QLatin1String(firstRunArgument)});
    // Twice the run bound, to leave room for the child's start as well as its run.
    QVERIFY(child.waitForFinished(runBoundMs * 2));
    const QByteArray output = child.readAll();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, output.constData());
    // The child prints this line after its run; each of the three servers, port-suffixed one
    // included, must have answered.
    QVERIFY2(output.contains("levels: 1=excellent 2=excellent 3=excellent\n"), output.constData());
}

void TestPingManager::silentAndHostlessServersGetNone()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs the routes of a private network namespace (tests/ping/run-in-netns.sh)");

    // A silent address, a hostless one, an unroutable one and loopback; only the last can answer.
    PingManager manager([] {
        return QList<ServerModel>{server(1, QStringLiteral("Nowhere"), silentAddress),
                                  server(2, QStringLiteral("Blank"), QStringLiteral(":::")),
                                  server(3, QStringLiteral("Unrouted"), QStringLiteral("203.0.113.9")),
                                  server(4, QStringLiteral("Home"), QStringLiteral("127.0.0.1"))};
    });
    const qsizetype logLinesBefore = pingLogLines().size();

    QVERIFY(runInBackground(manager));

    // Each failure mode still gets an entry, with level none, in list order.
    QCOMPARE(manager.pings(), levels({{1, SignalLevelType::none},
                                      {2, SignalLevelType::none},
                                      {3, SignalLevelType::none},
                                      {4, SignalLevelType::excellent}}));
    const QStringList lines = pingLogLines().mid(logLinesBefore);
    // Servers without an answer write no ping log line.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(QStringLiteral("Home/127.0.0.1 -> ping: ")));
}

void TestPingManager::sharedManagerPingsTheCachedServersByCity()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs real pings in a private network namespace (tests/ping/run-in-netns.sh)");

    // The shared instance takes its servers from the saved list, which test mode keeps out of the
    // user's preferences.
    UserPreferences().setAllSavedServers(
        QList<ServerModel>{server(5, QStringLiteral("Vienna"), silentAddress),
                           server(6, QStringLiteral("Athens"), QStringLiteral("127.0.0.1")),
                           server(7, QStringLiteral("Lisbon"), QStringLiteral(":::"))});
    const NewPingsCounter counter;

    QVERIFY(runInBackground(PingManager::instance()));

    QCOMPARE(counter.count(), 1);
    // Athens, Lisbon, Vienna: the results come ordered by city, not in the order they were saved.
    QCOMPARE(
        PingManager::instance().pings(),
        levels({{6, SignalLevelType::excellent}, {7, SignalLevelType::none}, {5, SignalLevelType::none}}));
}

void TestPingManager::unexpectedDatagramEndsThePing()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs raw sockets in a private network namespace (tests/ping/run-in-netns.sh)");

    // Both are pinged at once. The answering server comes first in the list, so its log line says when
    // the silent server's socket is the only one left.
    PingManager manager([] {
        // A per-server bound ten times the run bound follows on the next line, so a run returning
        // within runBoundMs below can only have ended early.
        return QList<ServerModel>{server(2, QStringLiteral("Home"), QStringLiteral("127.0.0.1")),
                                  server(1, QStringLiteral("Nowhere"), silentAddress)};
    });
    // Only the stray datagram can end the silent server's ping before the run's own bound.
    manager.setPerServerBound(std::chrono::milliseconds(runBoundMs * 10));
    // Taken before the run starts, so the first new line is the answering server's.
    const qsizetype logLinesBefore = pingLogLines().size();
    std::atomic<bool> returned{false};
    QThreadPool::globalInstance()->start([&] {
        manager.pingAllServers();
        returned.store(true);
    });

    QList<quint16> open;
    // The answer's log line shows the loopback ping is done; one remaining socket is then the
    // silent server's, and its identifier is kept for the stray message.
    QTRY_VERIFY_WITH_TIMEOUT(pingLogLines().size() > logLinesBefore &&
                                 (open = PingTestSupport::openPingSocketIdentifiers()).size() == 1,
                             runBoundMs);
    // An echo reply type, built by the request builder, with the silent socket's identifier so the
    // kernel delivers it there; sequence 5 and payload "stray".
    QVERIFY(
        PingTestSupport::sendRawIcmp(AF_INET, IcmpPacket::echoRequest(IcmpPacket::echoReplyV4, open.first(),
                                                                      5, QByteArray("stray"), true)));

    // Returning within the run bound shows the stray datagram ended the silent server's ping.
    QTRY_VERIFY_WITH_TIMEOUT(returned.load(), runBoundMs);
    // The stray datagram does not count as an answer: the silent server still gets none.
    QCOMPARE(manager.pings(), levels({{2, SignalLevelType::excellent}, {1, SignalLevelType::none}}));
}

// Pinging side by side changes when each server is pinged, never what it gets nor what the log says.
void TestPingManager::sideBySideGivesTheResultsOfOneAfterTheOther()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs real pings in a private network namespace (tests/ping/run-in-netns.sh)");

    // 96 servers: 85 that answer (81 on 127.0.1.x, localhost, the port-suffixed one and the
    // twice-listed pair) and 11 that do not.
    PingManager manager(&mixedServers);
    // A short bound keeps the 11 silent servers from making the one-at-a-time run long.
    manager.setPerServerBound(300ms);
    const NewPingsCounter counter;

    // A cap of 1 pings one server after the other, the baseline for the next run.
    manager.setMaxPingsInFlight(1);
    const qsizetype oneAfterTheOtherLog = pingLogLines().size();
    QVERIFY(runInBackground(manager));
    const QList<ServerPingModel> oneAfterTheOther = manager.pings();
    const QStringList oneAfterTheOtherMessages = pingLogMessages(oneAfterTheOtherLog);

    manager.setMaxPingsInFlight(PingManager::defaultMaxPingsInFlight);
    const qsizetype sideBySideLog = pingLogLines().size();
    QVERIFY(runInBackground(manager));

    // Both runs posted their notification.
    QCOMPARE(counter.count(), 2);
    QCOMPARE(manager.pings(), oneAfterTheOther);
    QCOMPARE(pingLogMessages(sideBySideLog), oneAfterTheOtherMessages);
    // And both are right.
    QList<ServerPingModel> expected;
    // Expected levels from the addresses: anything on 127.x or named localhost answers, everything
    // else gets none.
    for (const ServerModel &listed : mixedServers()) {
        const bool answers =
            listed.ip.contains(QLatin1String("127.")) || listed.ip == QLatin1String("localhost");
        expected.append({listed.id, answers ? SignalLevelType::excellent : SignalLevelType::none});
    }
    QCOMPARE(manager.pings(), expected);
    const qsizetype answering =
        std::count_if(expected.cbegin(), expected.cend(), [](const ServerPingModel &ping) {
            return ping.signalLevel == SignalLevelType::excellent;
        });
    // One log line per answering server, 85 here.
    QCOMPARE(oneAfterTheOtherMessages.size(), answering);
}

void TestPingManager::inFlightPingsStayWithinTheCap_data()
{
    QTest::addColumn<int>("cap");
    // Rows run caps 1, 5 and the default cap.
    QTest::newRow("one at a time") << 1;
    QTest::newRow("five") << 5;
    QTest::newRow("the default") << PingManager::defaultMaxPingsInFlight;
}

void TestPingManager::inFlightPingsStayWithinTheCap()
{
    QFETCH(int, cap);
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs the routes of a private network namespace (tests/ping/run-in-netns.sh)");

    // Silent servers hold their sockets open for the whole bound, more than two capfuls of them.
    const int serverCount = 2 * cap + 1;
    // Server count is 2 × cap + 1: cap 5 gives 11 silent servers, at least three waves at the cap.
    PingManager manager([serverCount] {
        QList<ServerModel> servers;
        for (int index = 1; index <= serverCount; ++index)
            servers.append(
                server(index, QStringLiteral("Nowhere"), QStringLiteral("192.0.2.%1").arg(index % 250 + 1)));
        return servers;
    });
    // Each silent socket stays open for 200 ms, long enough for the 1 ms sampler to see a full
    // wave.
    manager.setPerServerBound(200ms);
    manager.setMaxPingsInFlight(cap);
    const NewPingsCounter counter;
    const OpenPingSockets sockets;

    QVERIFY(runInBackground(manager));

    // The largest count seen must equal the cap exactly: less would mean the cap was never filled,
    // more that it was exceeded.
    QCOMPARE(sockets.most(), cap);
    QCOMPARE(counter.count(), 1);
    const QList<ServerPingModel> pings = manager.pings();
    QCOMPARE(pings.size(), serverCount);
    for (const ServerPingModel &ping : pings)
        QCOMPARE(ping.signalLevel, SignalLevelType::none);
}

void TestPingManager::answerCountsOnlyWithinItsOwnBound_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("serverCount");
    QTest::addColumn<bool>("answered");
    // The slow responder answers at 60 ms, well within a bound of 1000 ms.
    QTest::newRow("answer within the bound")
        << 60 << 1000 << PingManager::defaultMaxPingsInFlight << 1 << true;
    // Soon enough for a level of its own, too late for the bound.
    QTest::newRow("answer after the bound")
        << 100 << 30 << PingManager::defaultMaxPingsInFlight << 1 << false;
    // Four rounds of two take longer than one bound: each ping's bound starts with that ping.
    QTest::newRow("bound counted from each ping's start") << 60 << 200 << 2 << 8 << true;
}

void TestPingManager::answerCountsOnlyWithinItsOwnBound()
{
    QFETCH(int, delayMs);
    QFETCH(int, boundMs);
    QFETCH(int, cap);
    QFETCH(int, serverCount);
    QFETCH(bool, answered);
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs raw sockets in a private network namespace (tests/ping/run-in-netns.sh)");

    const QString slowAddress = QStringLiteral("192.0.2.200");
    const DelayedEchoResponder responder{QHostAddress(slowAddress), std::chrono::milliseconds(delayMs)};
    QVERIFY(responder.isListening());
    PingManager manager([serverCount, slowAddress] {
        QList<ServerModel> servers;
        for (int index = 1; index <= serverCount; ++index)
            servers.append(server(index, QStringLiteral("Slow"), slowAddress));
        return servers;
    });
    // Every server in a row uses the same address and the same bound.
    manager.setPerServerBound(std::chrono::milliseconds(boundMs));
    manager.setMaxPingsInFlight(cap);
    const qsizetype logLinesBefore = pingLogLines().size();

    QVERIFY(runInBackground(manager));

    const QList<ServerPingModel> pings = manager.pings();
    QCOMPARE(pings.size(), serverCount);
    for (const ServerPingModel &ping : pings)
        QCOMPARE(ping.signalLevel != SignalLevelType::none, answered);
    // Only answered pings write log lines: all servers in a row, or none.
    QCOMPARE(pingLogLines().size() - logLinesBefore, answered ? serverCount : 0);
}

// The log reads as it did when the servers were pinged one after the other, whichever answers first.
void TestPingManager::logListsAnswersInListOrder()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs raw sockets in a private network namespace (tests/ping/run-in-netns.sh)");

    const QString slowAddress = QStringLiteral("192.0.2.200");
    // The slow server answers after 60 ms, loopback at once, so Home answers first.
    const DelayedEchoResponder responder{QHostAddress(slowAddress), 60ms};
    QVERIFY(responder.isListening());
    PingManager manager([slowAddress] {
        return QList<ServerModel>{server(1, QStringLiteral("Slow"), slowAddress),
                                  server(2, QStringLiteral("Home"), QStringLiteral("127.0.0.1"))};
    });
    const qsizetype logLinesBefore = pingLogLines().size();

    QVERIFY(runInBackground(manager));

    // Slow comes first anyway, as listed.
    QCOMPARE(pingLogMessages(logLinesBefore), (QStringList{QStringLiteral("Slow/192.0.2.200 -> ping: N ms"),
                                                           QStringLiteral("Home/127.0.0.1 -> ping: N ms")}));
}

void TestPingManager::runRequestedDuringARunIsQueuedOnce()
{
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs the routes of a private network namespace (tests/ping/run-in-netns.sh)");

    // Counts list reads and also serves as the server id, so the first run's server is 1 and a
    // second run's is 2.
    std::atomic<int> listReads{0};
    PingManager manager([&listReads] {
        ++listReads;
        return QList<ServerModel>{server(listReads.load(), QStringLiteral("Nowhere"), silentAddress)};
    });
    // The silent server makes the first run wait 300 ms, room for the requests below to arrive
    // during it.
    manager.setPerServerBound(300ms);
    const NewPingsCounter counter;
    std::atomic<bool> firstReturned{false};
    QThreadPool::globalInstance()->start([&] {
        manager.pingAllServers();
        firstReturned.store(true);
    });
    // The first run has read its list and is now waiting on the silent server.
    QTRY_COMPARE_WITH_TIMEOUT(listReads.load(), 1, runBoundMs);

    // Three more requests while the first run waits: each returns at once, together they add one run.
    for (int request = 0; request < 3; ++request)
        QVERIFY(runInBackground(manager));
    // The three requests returned while the first run still waits.
    QVERIFY(!firstReturned.load());

    QTRY_VERIFY_WITH_TIMEOUT(firstReturned.load(), runBoundMs);
    deliverNotifications();
    // Three requests during the run gave one more list read, not three.
    QCOMPARE(listReads.load(), 2);
    // Both runs' notifications are expected by the time the first call has returned and posted
    // events are delivered.
    QCOMPARE(counter.count(), 2);
    // The queued run used the list of its own time.
    QCOMPARE(manager.pings(), levels({{2, SignalLevelType::none}}));
}

void TestPingManager::quittingDuringARunEndsCleanly_data()
{
    QTest::addColumn<QString>("mode");
    // The modes, passed to the child as its second argument, are quit, exit and destroy.
    QTest::newRow("event loop quits") << QStringLiteral("quit");
    QTest::newRow("exit() from a handler") << QStringLiteral("exit");
    QTest::newRow("application destroyed without quitting") << QStringLiteral("destroy");
}

void TestPingManager::quittingDuringARunEndsCleanly()
{
    QFETCH(QString, mode);
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("needs the routes of a private network namespace (tests/ping/run-in-netns.sh)");

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child gets the mode argument, and main routes it to runChild.
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(childModeArgument), mode});
    // The run inside waits for a server that never answers, with a bound of minutes: only the end of
    // the application can stop it this soon.
    QVERIFY(child.waitForFinished(10000));
    // Output is merged from both channels, so the child's prints and any error text arrive
    // together.
    const QByteArray output = child.readAll();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, output.constData());
    // Proof the child reached its run before it ended.
    QVERIFY2(output.contains("run started"), output.constData());
    // The quit must abandon the run without it ever posting a finished notification.
    QVERIFY2(!output.contains("NewPings"), output.constData());
}

namespace {

// The child of quittingDuringARunEndsCleanly: starts a run over a silent server, then ends the way
// the mode says while the run waits.
int runChild(int argc, char **argv)
{
    // Read before the application is built, straight from the arguments main has checked.
    const QString mode = QString::fromLocal8Bit(argv[2]);
    // Held in a unique_ptr so the destroy mode can tear the application down without ever running
    // its loop.
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    PingManager &manager = PingManager::instance();
    manager.setServerSource(
        [] { return QList<ServerModel>{server(1, QStringLiteral("Nowhere"), silentAddress)}; });
    manager.setPerServerBound(std::chrono::minutes(5));
    // The observer is tied to the application, so it prints only while the application lives.
    NotificationCenter::observe(&NotificationCenter::newPings, application.get(),
                                [] { std::puts("NewPings"); });
    // Starts the run without blocking this thread, which must go on to see the run start.
    manager.pingAllServersInBackground();

    // The pinger sends its request in the same turn of the event loop that opens its socket.
    const auto runStarted = [] {
        // Any ping socket in the namespace counts as the run's own: the child is the namespace's
        // only pinger at that point.
        return !PingTestSupport::openPingSocketIdentifiers().isEmpty();
    };
    // Exit code 2, if no socket appears within 10 s, fails the parent's exit-code check.
    if (!QTest::qWaitFor(runStarted, 10000))
        return 2;
    std::puts("run started");
    std::fflush(stdout);

    if (mode == QLatin1String("quit")) {
        // The loop starts and quits at once, so exec returns 0 while the run still waits.
        QTimer::singleShot(0, application.get(), &QCoreApplication::quit);
        return application->exec();
    }
    if (mode == QLatin1String("exit")) {
        // std::exit from inside a handler ends the process without returning from exec.
        QTimer::singleShot(0, application.get(), [] { std::exit(0); });
        return application->exec();
    }
    // The application is destroyed without its loop ever running.
    application.reset();
    return 0;
}

// Gives the level names the parent looks for in the child's output.
QString levelName(SignalLevelType level)
{
    switch (level) {
    case SignalLevelType::none:
        return QStringLiteral("none");
    case SignalLevelType::weak:
        return QStringLiteral("weak");
    case SignalLevelType::fair:
        return QStringLiteral("fair");
    case SignalLevelType::good:
        return QStringLiteral("good");
    case SignalLevelType::excellent:
        return QStringLiteral("excellent");
    }
    // Reached only by a value outside the enumerators, which yields empty text.
    return QString();
}

// The child of firstRunMeasuresEveryAnsweringServer: the first run of a fresh process, over servers
// that answer and that /etc/hosts does not name, while the main thread runs its event loop.
int runFirstRunChild(int argc, char **argv)
{
    // Built before any ping so this is the first run of a fresh process.
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Two plain loopback addresses and one with a port; none is named in /etc/hosts.
    PingManager manager([] {
        return QList<ServerModel>{server(1, QStringLiteral("Oslo"), QStringLiteral("127.0.0.2")),
                                  server(2, QStringLiteral("Rome"), QStringLiteral("127.0.0.3")),
                                  server(3, QStringLiteral("Riga"), QStringLiteral("127.0.0.4:500"))};
    });
    // The run blocks on a pool thread while the main thread runs its loop, as in the application.
    QThreadPool::globalInstance()->start([&] {
        manager.pingAllServers();
        QString line = QStringLiteral("levels:");
        for (const ServerPingModel &ping : manager.pings())
            line +=
                QLatin1Char(' ') + QString::number(ping.id) + QLatin1Char('=') + levelName(ping.signalLevel);
        std::puts(qPrintable(line));
        std::fflush(stdout);
        // Queued, so the quit is handled by the main thread's loop after the levels are printed
        // and flushed.
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    return application.exec();
}

} // namespace

// The same binary is the test runner and both child processes, chosen by its arguments.
int main(int argc, char **argv)
{
    // Three arguments with the child-mode flag first go to runChild, which reads the mode from the
    // third.
    if (argc == 3 && qstrcmp(argv[1], childModeArgument) == 0)
        return runChild(argc, argv);
    // Exactly two arguments with the first-run flag; anything else runs the test suite.
    if (argc == 2 && qstrcmp(argv[1], firstRunArgument) == 0)
        return runFirstRunChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestPingManager test;
    // Records where this source lies, so QFINDTESTDATA can find the launcher script beside it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pingmanager.moc"
