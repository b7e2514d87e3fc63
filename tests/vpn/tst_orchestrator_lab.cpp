// The whole connect path in the VPN lab: the coordinator fetches the servers from the sandbox
// backend, pings them, connects through the real tunnel to a selected server, moves to another
// server, and disconnects; the log holds the lines of each step in order.

#include "LabEnvironment.h"
#include "OrchestratorTestSupport.h"
#include "TestSupport.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "diagnostics/NetworkStatusManager.h"
#include "ping/PingManager.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QHostAddress>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUdpSocket>

#include <libsecret/secret.h>

using namespace OrchestratorTest;

namespace {

// "locked" or "none" in the entries that start the client so; empty with a usable keyring.
QByteArray keyringCondition()
{
    return qgetenv("ULVEX_TEST_KEYRING");
}

} // namespace

class TestOrchestratorLab final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void fullPath();
    void toggleWhileConnectingCancels();
    // Run alone, in the entries that start without a keyring or with a locked one.
    void connectsWithoutAUsableKeyring();
    void blockingWhenOffStillReachesTheService();

private:
    bool waitForStatus(VPNManagerStatus status, int timeoutMs);
    QString sourceAddress() const;

    LabEnvironment m_lab;
    QHash<QString, QString> m_client;
    std::unique_ptr<RecordingMainScreen> m_screen;
};

void TestOrchestratorLab::initTestCase()
{
    QString error;
    if (!m_lab.load(&error)) {
        QSKIP(qPrintable(error));
    }
    const QByteArray clientEnv = TestSupport::readFile(m_lab.value(QStringLiteral("ULVEX_LAB_DIR")) +
                                                       QStringLiteral("/orchestrator/client.env"));
    if (clientEnv.isEmpty()) {
        QSKIP("the lab's sandbox backend is not up (tests/vpn/lab-backend up)");
    }
    for (const QByteArray &line : clientEnv.split('\n')) {
        const qsizetype separator = line.indexOf('=');
        if (separator > 0) {
            m_client.insert(QString::fromUtf8(line.left(separator)),
                            QString::fromUtf8(line.mid(separator + 1)));
        }
    }
    QStandardPaths::setTestModeEnabled(true);
    qputenv("ULVEX_API_BASE_URL", m_client.value(QStringLiteral("ULVEX_API_BASE_URL")).toUtf8());
    qputenv("ULVEX_EXTRA_CA", m_client.value(QStringLiteral("ULVEX_EXTRA_CA")).toUtf8());
    qputenv("ULVEX_VICI_SOCKET", m_lab.value(QStringLiteral("ULVEX_VICI_SOCKET")).toUtf8());
    qputenv("ULVEX_TUNNEL_BACKEND", QByteArrayLiteral("vici"));
    clearSettings();
    // Before the session is first read, as at a start of the client.
    if (keyringCondition() == "locked")
        QVERIFY(TestSupport::lockDefaultKeyring());
    QVERIFY(TestSupport::waitUntilLoaded(UserDataManager::shared()));
    UserDataManager::shared().clearSession();
    QVERIFY(signIn(m_client.value(QStringLiteral("ULVEX_LAB_ACCESS_CODE"))));
}

void TestOrchestratorLab::cleanupTestCase()
{
    m_lab.run(QStringLiteral("start-server"));
    // Leave the daemon without our tunnel, whatever happened.
    if (VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper()) {
        if (orchestrator->vpnStatus() != VPNManagerStatus::disconnected) {
            orchestrator->toggleConnection();
            waitForStatus(VPNManagerStatus::disconnected, 15'000);
        }
    }
}

bool TestOrchestratorLab::waitForStatus(VPNManagerStatus status, int timeoutMs)
{
    const auto reached = [this, status] {
        return !m_screen->statuses.isEmpty() && m_screen->statuses.constLast() == status;
    };
    return QTest::qWaitFor(reached, timeoutMs);
}

// The address this namespace sends from towards the lab's "internet": the pool address while the
// tunnel is up.
QString TestOrchestratorLab::sourceAddress() const
{
    QUdpSocket probe;
    probe.connectToHost(QHostAddress(m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP"))), 9);
    return probe.waitForConnected(1000) ? probe.localAddress().toString() : QString();
}

void TestOrchestratorLab::fullPath()
{
    GlobalVPNService &coordinator = GlobalVPNService::shared();
    m_screen = std::make_unique<RecordingMainScreen>();
    // The machine's real path monitor watches the tunnel's routes come and go.
    RecordingAlerts alerts;
    NetworkStatusManager::shared().start();
    QSignalSpy pings(&NotificationCenter::instance(), &NotificationCenter::newPings);
    const qsizetype mark = logMark();

    // Configure: the orchestrator fetches the servers, stores them and pings them.
    coordinator.configure(m_screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 1, 20'000);
    const QList<ServerModel> servers = coordinator.servers();
    QCOMPARE(servers.size(), 2);
    QCOMPARE(servers.at(0).city, QStringLiteral("Frankfurt"));
    QCOMPARE(servers.at(1).city, QStringLiteral("Riga"));
    // The run may well have ended while the list was being awaited.
    QTRY_VERIFY_WITH_TIMEOUT(!pings.isEmpty(), 20'000);
    const QList<ServerPingModel> levels = PingManager::instance().pings();
    QCOMPARE(levels.size(), 2);
    // Every server has its entry and is measured, in this process's first run too, although no name
    // server answers in the lab.
    for (qsizetype index = 0; index < servers.size(); ++index) {
        QCOMPARE(levels.at(index).id, servers.at(index).id);
        QVERIFY2(levels.at(index).signalLevel != SignalLevelType::none,
                 qPrintable(QStringLiteral("server %1: no ping level").arg(servers.at(index).id)));
    }
    const QString outside = sourceAddress();
    QCOMPARE(outside, m_lab.value(QStringLiteral("ULVEX_LAB_CLIENT_IP")));

    // Select Frankfurt with the tunnel down: its toggle connects through the real tunnel.
    ServersHelper *serversHelper = coordinator.vpnHelper()->serversHelper();
    serversHelper->selectServer(servers.at(0));
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 30'000));
    QCOMPARE(m_screen->shownLocation.value_or(ServerModel()).id, servers.at(0).id);
    QCOMPARE(coordinator.vpnHelper()->lastSelectedServer().value_or(ServerModel()).id, servers.at(0).id);
    QVERIFY2(sourceAddress().startsWith(QStringLiteral("10.99.0.")), qPrintable(sourceAddress()));

    // Select Riga while connected: down, and a second later up again with Riga.
    m_screen->statuses.clear();
    serversHelper->selectServer(servers.at(1));
    QVERIFY(QTest::qWaitFor([this] { return m_screen->statuses.contains(VPNManagerStatus::disconnected); },
                            30'000));
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 30'000));
    QCOMPARE(coordinator.vpnHelper()->lastSelectedServer().value_or(ServerModel()).id, servers.at(1).id);
    QCOMPARE(UserPreferences().selectedServer().value_or(ServerModel()).id, servers.at(1).id);
    QVERIFY(sourceAddress().startsWith(QStringLiteral("10.99.0.")));

    // Toggle: disconnected, traffic leaves from the client's own address again.
    coordinator.vpnHelper()->toggleConnection();
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 30'000));
    QCOMPARE(sourceAddress(), outside);
    // The tunnel's own route changes, however late they come, are not a lost network.
    QVERIFY(!QTest::qWaitFor([&alerts] { return !alerts.texts.isEmpty(); },
                             int((NetworkStatusManager::settleDelay + std::chrono::seconds(2)).count())));

    const QString status = QStringLiteral("received status from VPNManager - ");
    QString missing;
    QVERIFY2(
        containsInOrder(
            messagesSince(mark),
            {QStringLiteral("server list saved to local cache"),
             QStringLiteral("received server list - count: 2"),
             QStringLiteral("Successfully set new CUSTOM server"),
             QStringLiteral("Server name: Frankfurt/") + servers.at(0).ip, QStringLiteral("Server ID: 1"),
             status + QStringLiteral("connecting"), status + QStringLiteral("connected"),
             QStringLiteral("Successfully set new CUSTOM server"),
             QStringLiteral("Server name: Riga/") + servers.at(1).ip, QStringLiteral("Server ID: 2"),
             QStringLiteral("successfully set new connected server to NIL"),
             status + QStringLiteral("disconnecting"), status + QStringLiteral("disconnected"),
             status + QStringLiteral("connecting"), status + QStringLiteral("connected"),
             QStringLiteral("successfully set new connected server to NIL"),
             status + QStringLiteral("disconnecting"), status + QStringLiteral("disconnected")},
            &missing),
        qPrintable(missing + QStringLiteral(" missing in:\n") + messagesSince(mark).join(QLatin1Char('\n'))));
}

void TestOrchestratorLab::toggleWhileConnectingCancels()
{
    GlobalVPNService &coordinator = GlobalVPNService::shared();
    m_screen = std::make_unique<RecordingMainScreen>();
    coordinator.configure(m_screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 1, 20'000);

    // With the server's daemon gone, the tunnel stays connecting: the daemon keeps trying.
    QVERIFY(m_lab.run(QStringLiteral("stop-server")));
    coordinator.vpnHelper()->toggleConnection();
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 20'000));
    QVERIFY(!QTest::qWaitFor(
        [this] { return m_screen->statuses.constLast() != VPNManagerStatus::connecting; }, 2000));
    QVERIFY(coordinator.isTunnelChanging());

    // A click while it is coming up cancels it, without asking for a configuration again.
    const qsizetype mark = logMark();
    coordinator.vpnHelper()->toggleConnection();
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 20'000));
    QVERIFY(!messagesSince(mark).contains(QStringLiteral("successfully set new connected server to NIL")));
    QVERIFY(!coordinator.isTunnelChanging());
    QVERIFY(m_lab.run(QStringLiteral("start-server")));
}

// Login and connect with the keyring unusable from the start: without one the login screen has
// said so already and the tunnel comes up without a word; with a locked one the keyring is asked to
// unlock (its prompt cannot be shown here), stays locked, and the user is told once.
void TestOrchestratorLab::connectsWithoutAUsableKeyring()
{
    const QByteArray condition = keyringCondition();
    if (condition.isEmpty())
        QSKIP("runs only without a usable keyring");
    QVERIFY(!UserDataManager::shared().isPersistent());
    QVERIFY(UserDataManager::shared().hasTokens());
    GlobalVPNService &coordinator = GlobalVPNService::shared();
    m_screen = std::make_unique<RecordingMainScreen>();
    RecordingAlerts alerts;
    coordinator.configure(m_screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 1, 20'000);
    const QList<ServerModel> servers = coordinator.servers();
    QCOMPARE(servers.size(), 2);

    ServersHelper *serversHelper = coordinator.vpnHelper()->serversHelper();
    serversHelper->selectServer(servers.at(0));
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 30'000));
    QVERIFY2(sourceAddress().startsWith(QStringLiteral("10.99.0.")), qPrintable(sourceAddress()));
    const QStringList told = condition == "locked"
                                 ? QStringList{localized(QStringLiteral("alert_keyring_stayed_locked"))}
                                 : QStringList();
    QCOMPARE(alerts.texts, told);

    // A second connect keeps the password in memory again, and says nothing more.
    coordinator.vpnHelper()->toggleConnection();
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 30'000));
    coordinator.vpnHelper()->toggleConnection();
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 30'000));
    QCOMPARE(alerts.texts, told);
    coordinator.vpnHelper()->toggleConnection();
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 30'000));
}

// With traffic blocked while the VPN is off, the machine reaches nothing but the VPN server and the
// Ulvex service: each connect still gets its configuration from the service.
void TestOrchestratorLab::blockingWhenOffStillReachesTheService()
{
    if (!keyringCondition().isEmpty())
        QSKIP("runs with a usable keyring only");
    GlobalVPNService &coordinator = GlobalVPNService::shared();
    m_screen = std::make_unique<RecordingMainScreen>();
    coordinator.configure(m_screen.get());
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 1, 20'000);
    const auto blockWhenOff = [](bool block) {
        UserPreferences().setBlockTrafficWhenOff(block);
        NotificationCenter::instance().post(QString(NotificationName::blockTrafficWhenOff));
    };
    const auto lift = qScopeGuard([&blockWhenOff] { blockWhenOff(false); });
    const QString elsewhere = m_lab.value(QStringLiteral("ULVEX_LAB_TUNNEL_DNS_IP"));
    const auto reaches = [](const QString &address) {
        return LabEnvironment::execute(QStringLiteral("ping"),
                                       {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
                                        QStringLiteral("-W"), QStringLiteral("1"), address}) == 0;
    };

    blockWhenOff(true);
    QTRY_VERIFY_WITH_TIMEOUT(!reaches(elsewhere), 10'000);
    for (int round = 0; round < 2; ++round) {
        coordinator.vpnHelper()->toggleConnection();
        QVERIFY(waitForStatus(VPNManagerStatus::connected, 30'000));
        QVERIFY(reaches(elsewhere));
        coordinator.vpnHelper()->toggleConnection();
        QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 30'000));
        // The lab's ESP in user space holds the shield in routes that go with the tunnel's
        // address and come back a moment later; the daemon's drop policies need no such routes.
        QTRY_VERIFY_WITH_TIMEOUT(!reaches(elsewhere), 10'000);
    }
}

QTEST_GUILESS_MAIN(TestOrchestratorLab)
#include "tst_orchestrator_lab.moc"
