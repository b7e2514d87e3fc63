// Measures ping runs in the test namespace: 50 servers on loopback addresses, where the run's cost
// beyond the round trips themselves shows; 20 servers that never answer, where the per-server bound
// decides the run time; and a list of 1,000 servers of which every tenth never answers, where the
// number of pings in flight decides it.
#include "PingTestSupport.h"
#include "ping/IcmpPacket.h"
#include "ping/PingManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each count sets one benchmark's list size.
constexpr int loopbackServers = 50;
constexpr int silentServers = 20;
constexpr int listServers = 1000;

QList<ServerModel> servers(int count, const QString &prefix)
{
    QList<ServerModel> result;
    for (int index = 1; index <= count; ++index) {
        ServerModel server;
        server.id = index;
        server.city = QStringLiteral("City %1").arg(index, 2, 10, QLatin1Char('0'));
        server.ip = prefix + QString::number(index);
        result.append(server);
    }
    return result;
}

// Every tenth server is silent (192.0.2.1 to .100); the others answer on distinct loopback addresses.
QList<ServerModel> listWithATenthSilent()
{
    QList<ServerModel> result;
    for (int index = 1; index <= listServers; ++index) {
        ServerModel server;
        server.id = index;
        server.city = QStringLiteral("City %1").arg(index, 4, 10, QLatin1Char('0'));
        server.ip = index % 10 == 0 ? QStringLiteral("192.0.2.%1").arg(index / 10)
                                    : QStringLiteral("127.1.%1.%2").arg(index / 200).arg(index % 200 + 1);
        result.append(server);
    }
    return result;
}

// Runs on a pool thread while the main thread sits in its event loop, as in the application.
bool runToEnd(PingManager &manager)
{
    // The main thread runs this loop so that work the run posts to it is processed, and the pool
    // thread quits it through a queued call once the run returns.
    QEventLoop loop;
    std::atomic<bool> returned{false};
    QThreadPool::globalInstance()->start([&] {
        manager.pingAllServers();
        returned.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // If the run never returns, the loop still ends after 120 s and the false result fails the
    // benchmark.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    // True only if pingAllServers returned before the 120 s timer fired.
    return returned.load();
}

// The bare round trips: one blocking ping socket, one request and its reply per address, nothing else.
std::optional<qint64> bareRoundTripsNs(int count)
{
    // One socket serves every address, with blocking sends and receives, so the time is the round
    // trips alone with no event loop or thread work.
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (descriptor < 0)
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    for (int index = 1; index <= count; ++index) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl((127U << 24) | static_cast<quint32>(index));
        const QByteArray request = IcmpPacket::echoRequest(
            IcmpPacket::echoRequestV4, 1, static_cast<quint16>(index), IcmpPacket::defaultPayload(0), true);
        char reply[256];
        // Any failed send or empty receive closes the socket and gives no measurement, which the
        // caller treats as a failure.
        if (::sendto(descriptor, request.constData(), static_cast<size_t>(request.size()), 0,
                     reinterpret_cast<const sockaddr *>(&target), sizeof target) != request.size() ||
            ::recv(descriptor, reply, sizeof reply, 0) <= 0) {
            ::close(descriptor);
            return std::nullopt;
        }
    }
    const qint64 elapsed = timer.nsecsElapsed();
    ::close(descriptor);
    return elapsed;
}

} // namespace

// Each slot is one measurement; initTestCase skips them all outside the private namespace.
class BenchPingManager final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loopbackOverhead();
    void loopbackRun();
    void silentServersRun();
    void thousandServersTenthSilent();
};

void BenchPingManager::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    if (!PingTestSupport::inPrivateNetworkNamespace())
        QSKIP("the benchmarks ping in a private network namespace (tests/ping/run-in-netns.sh)");
}

void BenchPingManager::loopbackOverhead()
{
    // The first run warms up whatever the manager sets up once, so that cost is not counted in the
    // mean.
    PingManager manager([] { return servers(loopbackServers, QStringLiteral("127.0.0.")); });
    QVERIFY(runToEnd(manager)); // warm-up

    QElapsedTimer timer;
    constexpr int rounds = 10;
    qint64 runNs = 0;
    qint64 bareNs = 0;
    // Each round times one full run, then the bare round trips for the same 50 addresses, so both
    // means see the same conditions.
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        QVERIFY(runToEnd(manager));
        runNs += timer.nsecsElapsed();
        const std::optional<qint64> bare = bareRoundTripsNs(loopbackServers);
        QVERIFY(bare);
        bareNs += *bare;
    }
    const QList<ServerPingModel> pings = manager.pings();
    QCOMPARE(pings.size(), loopbackServers);
    for (const ServerPingModel &ping : pings)
        QCOMPARE(ping.signalLevel, SignalLevelType::excellent);

    // Overhead per server is the difference of the means over 50: a run of 12 ms against 7 ms of
    // bare round trips gives 0.1 ms per server.
    const double runMs = double(runNs) / rounds / 1e6;
    const double bareMs = double(bareNs) / rounds / 1e6;
    qInfo("%d loopback servers: run %.2f ms (mean of %d), bare round trips %.2f ms, overhead %.3f ms per "
          "server",
          loopbackServers, runMs, rounds, bareMs, (runMs - bareMs) / loopbackServers);
}

void BenchPingManager::loopbackRun()
{
    PingManager manager([] { return servers(loopbackServers, QStringLiteral("127.0.0.")); });
    QBENCHMARK
    {
        QVERIFY(runToEnd(manager));
    }
}

void BenchPingManager::silentServersRun()
{
    // These 20 addresses go to the namespace's silent loopback route, so every server waits out
    // its bound and the run time reflects the per-server bound.
    PingManager manager([] { return servers(silentServers, QStringLiteral("192.0.2.")); });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(runToEnd(manager));
    qInfo("%d servers that never answer: run %.2f s (bound %lld ms per server)", silentServers,
          double(timer.nsecsElapsed()) / 1e9,
          static_cast<long long>(PingManager::defaultPerServerBound.count()));
    const QList<ServerPingModel> pings = manager.pings();
    QCOMPARE(pings.size(), silentServers);
    for (const ServerPingModel &ping : pings)
        QCOMPARE(ping.signalLevel, SignalLevelType::none);
}

void BenchPingManager::thousandServersTenthSilent()
{
    PingManager manager(&listWithATenthSilent);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(runToEnd(manager));
    const double runSeconds = double(timer.nsecsElapsed()) / 1e9;
    const QList<ServerPingModel> pings = manager.pings();
    QCOMPARE(pings.size(), listServers);
    const auto silent = std::count_if(pings.cbegin(), pings.cend(), [](const ServerPingModel &ping) {
        return ping.signalLevel == SignalLevelType::none;
    });
    // Of the 1,000 servers, every tenth, 100 in all, must get no level.
    QCOMPARE(silent, listServers / 10);
    qInfo("%d servers, %d of them silent: run %.2f s (at most %d pings in flight, bound %lld ms per server)",
          listServers, int(silent), runSeconds, PingManager::defaultMaxPingsInFlight,
          static_cast<long long>(PingManager::defaultPerServerBound.count()));
}

QTEST_GUILESS_MAIN(BenchPingManager)
#include "bench_pingmanager.moc"
