#include "ClearTrafficCapture.h"
#include "DnsProbe.h"
#include "LabEnvironment.h"
#include "StatusRecorder.h"
#include "TestSupport.h"
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"
#include "storage/UserPreferences.h"
#include "vpn/VPNManagerDelegate.h"
#include "vpn/VPNSettings.h"
#include "vpn/vici/VPNManager.h"
#include "vpn/vici/ViciClient.h"

#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

// The tunnel manager against a real IKE daemon in the VPN lab (client namespace, real server).
class TestVPNManagerLab final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void connectBringsTunnelUp();
    void disconnectTakesTunnelDown();
    void disconnectBeforeTheKeyringAnswersStopsTheConnect();
    void wrongPasswordEndsDisconnected();
    void failedFirstConnectIsNotRetriedAfterRestart();
    void refusedTunnelEndsAsVisibleFailure();
    void rekeyingStaysConnected();
    void switchingServersHoldsTraffic();
    void passwordReplacedOnReconnect();
    void reconnectKeepsTheLoadedConnection();
    void restartedClientLoadsItsConnectionBeforeTheFirstConnect();
    void serverOfAnUntrustedCaIsRefused_data();
    void serverOfAnUntrustedCaIsRefused();
    void serverDownKeepsConnectingAndDisconnects();
    void tunnelOutlivesClient();
    void clientDaemonKilled();
    void serverRestartReconnects();
    void ipv6FollowsTheServer_data();
    void ipv6FollowsTheServer();
    void blockingWhenOffHoldsTrafficAfterDisconnect();
    void dnsGoesToTheTunnelsServer();

private:
    std::unique_ptr<VPNManager> makeManager();
    VPNSettings labSettings(const QString &password) const;
    bool waitForStatus(VPNManagerStatus status, int timeoutMs);
    bool connectAndWait(const QString &password);
    bool disconnectAndWait();
    QString virtualAddress() const;
    bool logContains(const QString &text) const;
    // The client daemon's log from the given offset on.
    QByteArray daemonLog(qint64 from = 0) const;
    // How often the client daemon loaded the connection, by its log from the given offset on.
    int connectionLoads(qint64 from) const;
    // Child SA packet counters of the daemon's SA for the connection (in + out).
    qint64 tunnelPackets();
    // One command to a daemon's control socket, answered synchronously (empty on no answer).
    static std::optional<ViciReply> command(const QString &socket, const QByteArray &name,
                                            const ViciMessage &arguments = {});
    // Whether the client daemon holds the EAP secret.
    bool secretLoaded() const;
    // The daemon's IKE SAs for the connection; none when the daemon does not answer.
    std::optional<QList<ViciMessage>> connectionSas() const;
    // The unique ids of the daemon's IKE SAs for the connection, with their states.
    QStringList ikeSas() const;
    // The servers of the daemon's IKE SAs for the connection.
    QStringList ikeServers() const;
    // The names of the drop shunts the client daemon has installed.
    QStringList installedShunts() const;
    // Loads the server's connections from a copy of its configuration, changed by a sed script.
    bool loadServerConnections(const QString &sedScript);
    // From now on, every 100 ms, a datagram as a DNS query to each address outside: the IPv4 and
    // IPv6 "internet" and the local network's resolver.
    void startProbing();
    // Waits until this many more rounds of probes have gone out.
    bool probeRounds(int rounds);
    std::unique_ptr<ClearTrafficCapture> makeCapture() const;
    // Whether nothing left in clear since the last look; what did is logged.
    static bool noLeaks(ClearTrafficCapture &capture);
    // Waits until the capture has seen a probe to the "internet" leave in clear.
    static bool waitForLeakTo(ClearTrafficCapture &capture, const QString &address);

    LabEnvironment m_lab;
    QTemporaryDir m_config;
    std::unique_ptr<StatusRecorder> m_recorder;
    std::unique_ptr<VPNManager> m_manager;
    qsizetype m_logMark = 0;
    QUdpSocket m_probeSocket;
    QTimer m_probeTimer;
    int m_probeRounds = 0;
};

void TestVPNManagerLab::initTestCase()
{
    QString error;
    if (!m_lab.load(&error)) {
        QSKIP(qPrintable(error));
    }
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    qputenv("ULVEX_EXTRA_CA", m_lab.value(QStringLiteral("ULVEX_EXTRA_CA")).toUtf8());
    qputenv("ULVEX_VICI_SOCKET", m_lab.value(QStringLiteral("ULVEX_VICI_SOCKET")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

void TestVPNManagerLab::init()
{
    m_recorder = std::make_unique<StatusRecorder>();
    m_logMark = LogService::instance().logs().size();
}

void TestVPNManagerLab::cleanup()
{
    m_probeTimer.stop();
    m_probeTimer.disconnect();
    if (m_manager) {
        m_manager->setBlockTrafficWhenOff(false);
        disconnectAndWait();
        m_manager.reset();
    }
    m_lab.run(QStringLiteral("start-server"));
    m_lab.run(QStringLiteral("start-client"));
}

std::unique_ptr<VPNManager> TestVPNManagerLab::makeManager()
{
    auto manager = std::make_unique<VPNManager>();
    manager->setDelegate(m_recorder.get());
    return manager;
}

VPNSettings TestVPNManagerLab::labSettings(const QString &password) const
{
    VPNSettings settings;
    settings.server.id = 1;
    settings.server.name = QStringLiteral("Lab");
    settings.server.ip = m_lab.value(QStringLiteral("ULVEX_LAB_SERVER_IP"));
    settings.config.ip = settings.server.ip;
    settings.config.domain = m_lab.value(QStringLiteral("ULVEX_LAB_DOMAIN"));
    settings.config.username = m_lab.value(QStringLiteral("ULVEX_LAB_EAP_USER"));
    settings.config.password = password;
    return settings;
}

bool TestVPNManagerLab::waitForStatus(VPNManagerStatus status, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!m_recorder->statuses.isEmpty() && m_recorder->statuses.constLast() == status) {
            return true;
        }
        QSignalSpy spy(m_recorder.get(), &StatusRecorder::received);
        spy.wait(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return !m_recorder->statuses.isEmpty() && m_recorder->statuses.constLast() == status;
}

bool TestVPNManagerLab::connectAndWait(const QString &password)
{
    std::optional<QString> failure;
    m_manager->connect(labSettings(password),
                       [&failure](const std::optional<QString> &error) { failure = error; });
    const bool connected = waitForStatus(VPNManagerStatus::connected, 20000);
    if (failure) {
        qWarning("connect failed: %s", qPrintable(*failure));
    }
    return connected;
}

bool TestVPNManagerLab::disconnectAndWait()
{
    m_manager->disconnect();
    return waitForStatus(VPNManagerStatus::disconnected, 15000);
}

QString TestVPNManagerLab::virtualAddress() const
{
    QUdpSocket probe;
    probe.connectToHost(QHostAddress(m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP"))), 9);
    return probe.waitForConnected(1000) ? probe.localAddress().toString() : QString();
}

bool TestVPNManagerLab::logContains(const QString &text) const
{
    const QStringList lines = LogService::instance().logs().mid(m_logMark);
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&text](const QString &line) { return line.contains(text); });
}

QByteArray TestVPNManagerLab::daemonLog(qint64 from) const
{
    QFile file(m_lab.value(QStringLiteral("ULVEX_LAB_DIR")) + QStringLiteral("/client.log"));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from)) {
        return {};
    }
    return file.readAll();
}

int TestVPNManagerLab::connectionLoads(qint64 from) const
{
    static const QRegularExpression loaded(QStringLiteral("vici connection: ulvex\\n"));
    return int(QString::fromUtf8(daemonLog(from)).count(loaded));
}

std::optional<ViciReply> TestVPNManagerLab::command(const QString &socket, const QByteArray &name,
                                                    const ViciMessage &arguments)
{
    ViciClient client(socket);
    client.start();
    std::optional<ViciReply> result;
    client.call(name, arguments, [&result](const ViciReply &reply) { result = reply; });
    if (!QTest::qWaitFor([&result]() { return result.has_value(); }, 10000)) {
        return std::nullopt;
    }
    return result;
}

bool TestVPNManagerLab::secretLoaded() const
{
    const std::optional<ViciReply> reply =
        command(m_lab.value(QStringLiteral("ULVEX_VICI_SOCKET")), "get-shared");
    return reply && reply->message.list("keys").contains("ulvex-eap");
}

std::optional<QList<ViciMessage>> TestVPNManagerLab::connectionSas() const
{
    ViciMessage arguments;
    arguments.setValue("ike", "ulvex");
    const std::optional<ViciReply> reply =
        command(m_lab.value(QStringLiteral("ULVEX_VICI_SOCKET")), "list-sas", arguments);
    if (!reply || !reply->ok) {
        return std::nullopt;
    }
    QList<ViciMessage> sas;
    for (const ViciMessage &event : reply->streamed) {
        if (const ViciMessage *ike = event.section("ulvex")) {
            sas.append(*ike);
        }
    }
    return sas;
}

QStringList TestVPNManagerLab::ikeSas() const
{
    QStringList sas;
    for (const ViciMessage &ike : connectionSas().value_or(QList<ViciMessage>())) {
        sas.append(QString::fromUtf8(ike.value("uniqueid") + ' ' + ike.value("state")));
    }
    return sas;
}

QStringList TestVPNManagerLab::ikeServers() const
{
    QStringList servers;
    for (const ViciMessage &ike : connectionSas().value_or(QList<ViciMessage>())) {
        servers.append(QString::fromUtf8(ike.value("remote-host")));
    }
    return servers;
}

QStringList TestVPNManagerLab::installedShunts() const
{
    ViciMessage arguments;
    arguments.setValue("drop", "yes");
    const std::optional<ViciReply> reply =
        command(m_lab.value(QStringLiteral("ULVEX_VICI_SOCKET")), "list-policies", arguments);
    QStringList names;
    for (const ViciMessage &event : reply ? reply->streamed : QList<ViciMessage>()) {
        for (const ViciMessage::Entry &policy : event.entries()) {
            names.append(QString::fromUtf8(policy.section.value("child")));
        }
    }
    return names;
}

bool TestVPNManagerLab::loadServerConnections(const QString &sedScript)
{
    const QString labDir = m_lab.value(QStringLiteral("ULVEX_LAB_DIR"));
    QTemporaryDir copy;
    const QString script =
        QStringLiteral("cp -r \"$0/server/swanctl/.\" \"$1\" && sed -i \"$2\" \"$1/swanctl.conf\" && "
                       "SWANCTL_DIR=\"$1\" STRONGSWAN_CONF=\"$0/server/strongswan.conf\" "
                       "swanctl --load-conns --uri \"unix://$0/server.vici\" >/dev/null");
    return copy.isValid() &&
           LabEnvironment::execute(QStringLiteral("sh"),
                                   {QStringLiteral("-c"), script, labDir, copy.path(), sedScript}) == 0;
}

void TestVPNManagerLab::startProbing()
{
    const QList<QHostAddress> targets = {
        QHostAddress(m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP"))),
        QHostAddress(m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP6"))),
        QHostAddress(m_lab.value(QStringLiteral("ULVEX_LAB_RESOLVER_IP"))),
    };
    // A query for "ulvex.test", type A.
    static const QByteArray query = QByteArray::fromHex("1234010000010000000000000575"
                                                        "6c766578047465737400000100"
                                                        "01");
    m_probeRounds = 0;
    m_probeTimer.setInterval(100);
    connect(&m_probeTimer, &QTimer::timeout, this, [this, targets]() {
        for (const QHostAddress &target : targets) {
            m_probeSocket.writeDatagram(query, target, 53);
        }
        ++m_probeRounds;
    });
    m_probeTimer.start();
}

bool TestVPNManagerLab::probeRounds(int rounds)
{
    const int until = m_probeRounds + rounds;
    return QTest::qWaitFor([this, until]() { return m_probeRounds >= until; }, 100 * rounds + 5000);
}

std::unique_ptr<ClearTrafficCapture> TestVPNManagerLab::makeCapture() const
{
    return std::make_unique<ClearTrafficCapture>(
        m_lab.value(QStringLiteral("ULVEX_LAB_CLIENT_LINK")),
        QHostAddress(m_lab.value(QStringLiteral("ULVEX_LAB_SERVER_IP"))));
}

bool TestVPNManagerLab::noLeaks(ClearTrafficCapture &capture)
{
    const QStringList leaks = capture.takeLeaks();
    if (!leaks.isEmpty()) {
        qWarning("in clear: %s", qPrintable(leaks.join(QStringLiteral(", "))));
    }
    return leaks.isEmpty();
}

bool TestVPNManagerLab::waitForLeakTo(ClearTrafficCapture &capture, const QString &address)
{
    QStringList seen;
    return QTest::qWaitFor(
        [&]() {
            seen += capture.takeLeaks();
            return seen.join(QLatin1Char('\n')).contains(address + QLatin1Char(' '));
        },
        5000);
}

qint64 TestVPNManagerLab::tunnelPackets()
{
    const std::optional<QList<ViciMessage>> sas = connectionSas();
    if (!sas) {
        return -1;
    }
    qint64 packets = 0;
    for (const ViciMessage &ike : *sas) {
        const ViciMessage *children = ike.section("child-sas");
        if (!children) {
            continue;
        }
        for (const ViciMessage::Entry &child : children->entries()) {
            packets += child.section.value("packets-in").toLongLong() +
                       child.section.value("packets-out").toLongLong();
        }
    }
    return packets;
}

void TestVPNManagerLab::connectBringsTunnelUp()
{
    m_manager = makeManager();
    const QString before = virtualAddress();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    QVERIFY(m_recorder->statuses.contains(VPNManagerStatus::connecting));
    QVERIFY(m_recorder->statuses.indexOf(VPNManagerStatus::connecting) <
            m_recorder->statuses.lastIndexOf(VPNManagerStatus::connected));
    QCOMPARE(m_manager->manager()->status(), VPNConnectionStatus::connected);
    QVERIFY(m_manager->manager()->isOnDemandEnabled());

    // Traffic to the "internet" now leaves through the tunnel, from the pool address.
    const QString after = virtualAddress();
    QCOMPARE(before, m_lab.value(QStringLiteral("ULVEX_LAB_CLIENT_IP")));
    QVERIFY2(after.startsWith(QStringLiteral("10.99.0.")), qPrintable(after));
    const qint64 packetsBefore = tunnelPackets();
    QCOMPARE(
        LabEnvironment::execute(QStringLiteral("ping"),
                                {QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-W"),
                                 QStringLiteral("2"), m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP"))}),
        0);
    QVERIFY(tunnelPackets() >= packetsBefore + 4);

    // The password lives in the keychain only: not in the settings, not in the log.
    QDirIterator files(m_config.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QVERIFY(!TestSupport::readFile(files.next()).contains(m_lab.eapPassword().toUtf8()));
    }
    QVERIFY(!logContains(m_lab.eapPassword()));
}

void TestVPNManagerLab::disconnectTakesTunnelDown()
{
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    QVERIFY(secretLoaded());
    m_recorder->statuses.clear();
    QVERIFY(disconnectAndWait());
    QCOMPARE(m_recorder->statuses.first(), VPNManagerStatus::disconnecting);
    QVERIFY(!m_manager->manager()->isOnDemandEnabled());
    // The password does not stay with the daemon once the tunnel is no longer wanted.
    QTRY_VERIFY(!secretLoaded());
    QCOMPARE(tunnelPackets(), 0);
    QCOMPARE(virtualAddress(), m_lab.value(QStringLiteral("ULVEX_LAB_CLIENT_IP")));
}

// The keyring answers asynchronously (an unlock prompt may stay open for a while): a disconnect
// that comes first ends the connect, which must not bring the tunnel up afterwards.
void TestVPNManagerLab::disconnectBeforeTheKeyringAnswersStopsTheConnect()
{
    m_manager = makeManager();
    const qint64 mark = daemonLog().size();
    m_manager->connect(labSettings(m_lab.eapPassword()), [](const std::optional<QString> &) {});
    m_manager->disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(
        logContains(QStringLiteral("a later request replaced the connect while the keyring answered")),
        10000);
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 10000));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
    QVERIFY(!daemonLog(mark).contains("vici initiate"));
    QVERIFY(!secretLoaded());
}

void TestVPNManagerLab::wrongPasswordEndsDisconnected()
{
    m_manager = makeManager();
    m_manager->connect(labSettings(QStringLiteral("not-the-password")),
                       [](const std::optional<QString> &) {});
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 5000));
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 20000));
    QVERIFY(logContains(QStringLiteral("error starting VPN tunnel - ")));
    // The user hears that the server refused the sign-in.
    QTRY_COMPARE(m_recorder->failures.size(), 1);
    QCOMPARE(TunnelFailure::kindName(m_recorder->failures.constFirst().kind),
             TunnelFailure::kindName(TunnelFailure::Kind::authenticationFailed));
    QVERIFY(m_recorder->failures.constFirst().refusedByServer);
}

// Keep-up comes only with a tunnel that has been up: a refused first attempt is not tried again,
// neither by the daemon nor by the next run of the client.
void TestVPNManagerLab::failedFirstConnectIsNotRetriedAfterRestart()
{
    m_manager = makeManager();
    m_manager->connect(labSettings(QStringLiteral("not-the-password")),
                       [](const std::optional<QString> &) {});
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 5000));
    QVERIFY(!m_manager->manager()->isOnDemandEnabled());
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 20000));
    QTRY_VERIFY(!secretLoaded());
    QTRY_VERIFY(ikeSas().isEmpty());

    m_manager.reset();
    m_recorder->statuses.clear();
    const qint64 mark = daemonLog().size();
    m_manager = makeManager();
    // The new run has decided once it reports the tunnel's status.
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 10000));
    QVERIFY(!m_manager->manager()->isOnDemandEnabled());
    QVERIFY(!daemonLog(mark).contains("vici initiate"));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
}

// The server authenticates us but refuses the tunnel itself (no ESP proposal in common): the
// attempt ends as a failure the user hears of, with no IKE SA left behind.
void TestVPNManagerLab::refusedTunnelEndsAsVisibleFailure()
{
    const auto restore = qScopeGuard([this] { QVERIFY(loadServerConnections(QString())); });
    QVERIFY(loadServerConnections(
        QStringLiteral("s/esp_proposals = .*/esp_proposals = chacha20poly1305-x25519/")));
    m_manager = makeManager();
    const qint64 mark = daemonLog().size();
    m_manager->connect(labSettings(m_lab.eapPassword()), [](const std::optional<QString> &) {});
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 5000));
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 20000));
    QVERIFY(daemonLog(mark).contains("NO_PROPOSAL_CHOSEN"));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connected));
    QCOMPARE(m_recorder->failures.size(), 1);
    QCOMPARE(m_recorder->failures.constFirst().kind, TunnelFailure::Kind::tunnelRefused);
    QVERIFY(m_recorder->failures.constFirst().refusedByServer);
    QTRY_VERIFY(ikeSas().isEmpty());
    QTRY_VERIFY(!secretLoaded());
    QCOMPARE(daemonLog(mark).count("vici initiate"), 1);
}

// Rekeying replaces the SAs while the tunnel carries traffic: the status stays connected.
void TestVPNManagerLab::rekeyingStaysConnected()
{
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    const QStringList before = ikeSas();
    QCOMPARE(before.size(), 1);
    m_recorder->statuses.clear();
    const QString socket = m_lab.value(QStringLiteral("ULVEX_VICI_SOCKET"));
    ViciMessage ike;
    ike.setValue("ike", "ulvex");
    QVERIFY(command(socket, "rekey", ike));
    ViciMessage child;
    child.setValue("child", "ulvex");
    QVERIFY(command(socket, "rekey", child));
    // A new IKE SA, and the old one gone.
    QTRY_VERIFY_WITH_TIMEOUT(ikeSas().size() == 1 && ikeSas() != before, 10000);
    QCOMPARE(m_manager->manager()->status(), VPNConnectionStatus::connected);
    QVERIFY2(m_recorder->statuses.isEmpty() || m_recorder->statuses == QList{VPNManagerStatus::connected},
             "the status left connected while rekeying");
}

// A switch to another server while connected: the shield that exempts the new server is installed
// before the one that exempts the old server goes, and that before the new tunnel is initiated, so a
// shield holds traffic at every step. The tunnel then runs to the new server, and back again.
void TestVPNManagerLab::switchingServersHoldsTraffic()
{
    static const QRegularExpression installed(QStringLiteral("vici install '(ulvex-shield[^']*)'"));
    static const QRegularExpression uninstalled(QStringLiteral("vici uninstall '(ulvex-shield[^']*)'"));
    const QString first = m_lab.value(QStringLiteral("ULVEX_LAB_SERVER_IP"));
    const QString second = m_lab.value(QStringLiteral("ULVEX_LAB_SECOND_SERVER_IP"));
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    QCOMPARE(ikeServers(), QStringList{first});
    QCOMPARE(installedShunts().size(), 1);

    for (const QString &server : {second, first}) {
        const QString before = installedShunts().constFirst();
        const qint64 mark = daemonLog().size();
        m_recorder->statuses.clear();
        VPNSettings settings = labSettings(m_lab.eapPassword());
        settings.server.ip = server;
        settings.config.ip = server;
        m_manager->connect(settings, [](const std::optional<QString> &) {});
        QVERIFY(waitForStatus(VPNManagerStatus::connected, 20000));
        QCOMPARE(ikeServers(), QStringList{server});
        QVERIFY(virtualAddress().startsWith(QStringLiteral("10.99.0.")));
        QVERIFY(m_recorder->failures.isEmpty());

        const QString log = QString::fromUtf8(daemonLog(mark));
        const QRegularExpressionMatch in = installed.match(log);
        const QRegularExpressionMatch out = uninstalled.match(log);
        QVERIFY2(in.hasMatch() && out.hasMatch(), qPrintable(log));
        QCOMPARE(out.captured(1), before);
        QVERIFY(in.captured(1) != before);
        QVERIFY(in.capturedStart() < out.capturedStart());
        QVERIFY(out.capturedStart() < log.indexOf(QStringLiteral("vici initiate")));
        QCOMPARE(installedShunts(), QStringList{in.captured(1)});
    }
}

void TestVPNManagerLab::passwordReplacedOnReconnect()
{
    m_manager = makeManager();
    m_manager->connect(labSettings(QStringLiteral("not-the-password")),
                       [](const std::optional<QString> &) {});
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 5000));
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 20000));
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    UserPreferences preferences;
    QCOMPARE(preferences.keychainWrapper().allKeys(), QStringList{VPNManager::passwordKey});
    QCOMPARE(preferences.keychainWrapper().stringValue(VPNManager::passwordKey), m_lab.eapPassword());
}

// The daemon parses every trusted CA of the connection whenever it is loaded: connecting again to
// the same server after a disconnect uses the connection it already holds.
void TestVPNManagerLab::reconnectKeepsTheLoadedConnection()
{
    m_manager = makeManager();
    const qint64 start = daemonLog().size();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    QVERIFY(disconnectAndWait());
    QVERIFY(connectionLoads(start) > 0);

    const qint64 mark = daemonLog().size();
    for (int round = 0; round < 2; ++round) {
        QVERIFY(connectAndWait(m_lab.eapPassword()));
        QVERIFY(disconnectAndWait());
    }
    QVERIFY(daemonLog(mark).contains("vici initiate CHILD_SA 'ulvex'"));
    QCOMPARE(connectionLoads(mark), 0);
    // One initiate per connect, whatever an earlier attempt left behind.
    QCOMPARE(daemonLog(mark).count("vici initiate CHILD_SA 'ulvex'"), 2);
}

// The daemon outlives the client and keeps the connection an earlier run loaded, which may not be
// this run's: a new run loads its own at the start, so that its first connect does not wait for it.
void TestVPNManagerLab::restartedClientLoadsItsConnectionBeforeTheFirstConnect()
{
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    QVERIFY(disconnectAndWait());
    m_manager.reset();

    const qint64 mark = daemonLog().size();
    m_manager = makeManager();
    QTRY_COMPARE_WITH_TIMEOUT(connectionLoads(mark), 1, 10000);
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    QCOMPARE(connectionLoads(mark), 1);
}

// The connection trusts the system's CAs and the extra CA file, and only those, although the daemon
// trusts the lab's CA for every connection by now (each CA a connection names joins the daemon's
// store): the server's certificate, from the lab's CA, is refused.
void TestVPNManagerLab::serverOfAnUntrustedCaIsRefused_data()
{
    QTest::addColumn<bool>("otherExtraCa");
    QTest::newRow("another extra CA") << true;
    QTest::newRow("system CAs only") << false;
}

void TestVPNManagerLab::serverOfAnUntrustedCaIsRefused()
{
    QFETCH(bool, otherExtraCa);
    const QByteArray labCa = qgetenv("ULVEX_EXTRA_CA");
    const auto restoreCa = qScopeGuard([labCa] { qputenv("ULVEX_EXTRA_CA", labCa); });
    QTemporaryDir pki;
    QVERIFY(pki.isValid());
    if (otherExtraCa) {
        // A CA of its own, which signed nothing of the lab's.
        const QString script = QStringLiteral(
            "pki --gen --type ecdsa --size 256 --outform pem > \"$0/key.pem\" && "
            "pki --self --ca --in \"$0/key.pem\" --dn 'CN=Other CA' --outform pem > \"$0/ca.pem\"");
        QCOMPARE(LabEnvironment::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script, pki.path()}),
                 0);
        qputenv("ULVEX_EXTRA_CA", pki.filePath(QStringLiteral("ca.pem")).toUtf8());
    } else {
        qunsetenv("ULVEX_EXTRA_CA");
    }

    m_manager = makeManager();
    const qint64 mark = daemonLog().size();
    m_manager->connect(labSettings(m_lab.eapPassword()), [](const std::optional<QString> &) {});
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 5000));
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 20000));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connected));
    QVERIFY(logContains(QStringLiteral("error starting VPN tunnel - ")));
    // Which of the two the daemon says depends on whether it holds the lab's CA from elsewhere.
    const QByteArray daemon = daemonLog(mark);
    QVERIFY2(daemon.contains("constraint check failed") || daemon.contains("no issuer certificate found"),
             "refused for another reason");
    // The user hears that the server's certificate was refused, and the log blames this side.
    QTRY_COMPARE(m_recorder->failures.size(), 1);
    QCOMPARE(TunnelFailure::kindName(m_recorder->failures.constFirst().kind),
             TunnelFailure::kindName(TunnelFailure::Kind::certificateRejected));
    QVERIFY(!m_recorder->failures.constFirst().refusedByServer);
    QVERIFY(!logContains(QStringLiteral("refused the connection")));
}

void TestVPNManagerLab::serverDownKeepsConnectingAndDisconnects()
{
    QVERIFY(m_lab.run(QStringLiteral("stop-server")));
    m_manager = makeManager();
    m_manager->connect(labSettings(m_lab.eapPassword()), [](const std::optional<QString> &) {});
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 5000));
    // No event comes for an unreachable server: it stays connecting, and a disconnect is bounded.
    QVERIFY(!waitForStatus(VPNManagerStatus::disconnected, 4000));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(disconnectAndWait());
    qInfo("disconnect from an unreachable server took %lld ms", timer.elapsed());
}

void TestVPNManagerLab::tunnelOutlivesClient()
{
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    m_manager.reset();
    QVERIFY(tunnelPackets() >= 0);
    QVERIFY(virtualAddress().startsWith(QStringLiteral("10.99.0.")));

    // A new run finds the tunnel connected without connecting again, and leaves its connection be.
    m_recorder->statuses.clear();
    const qint64 mark = daemonLog().size();
    m_manager = makeManager();
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 10000));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
    QVERIFY(!QTest::qWaitFor([this, mark] { return connectionLoads(mark) > 0; }, 2000));
}

void TestVPNManagerLab::clientDaemonKilled()
{
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    QVERIFY(m_lab.run(QStringLiteral("kill-client")));
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 10000));
    QVERIFY(logContains(QStringLiteral("lost the connection to the IKE daemon - ")));

    // While it is away, a connect fails with the reason; when it is back, the tunnel comes back.
    std::optional<QString> failure;
    m_manager->connect(labSettings(m_lab.eapPassword()),
                       [&failure](const std::optional<QString> &error) { failure = error; });
    QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 5000);
    QVERIFY2(failure->contains(QStringLiteral("cannot be reached")), qPrintable(*failure));
    QVERIFY(m_lab.run(QStringLiteral("start-client")));
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 20000));
}

void TestVPNManagerLab::serverRestartReconnects()
{
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    m_recorder->statuses.clear();
    const std::unique_ptr<ClearTrafficCapture> capture = makeCapture();
    QVERIFY(capture->isOpen());
    startProbing();
    QVERIFY(m_lab.run(QStringLiteral("kill-server")));
    QElapsedTimer sinceKill;
    sinceKill.start();
    // Dead peer detection notices the silent server, and keep-up keeps trying: a tunnel that was up
    // and is wanted is reconnecting, never connecting from scratch.
    QVERIFY(waitForStatus(VPNManagerStatus::reconnecting, 90000));
    qInfo("a dead server was noticed after %lld ms", sinceKill.elapsed());
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
    // The tunnel is gone and the daemon tries the server again: only its attempts leave in clear.
    QVERIFY(probeRounds(20));
    QVERIFY2(noLeaks(*capture), "traffic left in clear");
    // Back, but without its configuration for a moment, the server turns the tunnel down: that
    // passes, and keep-up goes on.
    QVERIFY(m_lab.run(QStringLiteral("start-server-unloaded")));
    const auto loaded = qScopeGuard([this] { m_lab.run(QStringLiteral("load-server")); });
    QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("NO_PROPOSAL_CHOSEN")), 30000);
    QVERIFY(m_lab.run(QStringLiteral("load-server")));
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 60000));
    QVERIFY2(noLeaks(*capture), "traffic left in clear");
    QVERIFY(m_recorder->failures.isEmpty());

    // The user no longer wants the tunnel: traffic flows in clear again (which the capture sees).
    QVERIFY(disconnectAndWait());
    QVERIFY(waitForLeakTo(*capture, m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP"))));
    QVERIFY(waitForLeakTo(*capture, m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP6"))));
}

// IPv6 goes through the tunnel when the server offers it, and nowhere otherwise.
void TestVPNManagerLab::ipv6FollowsTheServer_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("serverChange");
    QTest::newRow("offered") << true << QString();
    QTest::newRow("not offered") << false
                                 << QStringLiteral("s/pools = lab-pool, lab-pool6/pools = lab-pool/; "
                                                   "s|local_ts = 0.0.0.0/0, ::/0|local_ts = 0.0.0.0/0|");
}

void TestVPNManagerLab::ipv6FollowsTheServer()
{
    QFETCH(bool, offered);
    QFETCH(QString, serverChange);
    const auto restore = qScopeGuard([this] { QVERIFY(loadServerConnections(QString())); });
    QVERIFY(loadServerConnections(serverChange));
    const std::unique_ptr<ClearTrafficCapture> capture = makeCapture();
    QVERIFY(capture->isOpen());
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    startProbing();

    const QString internet6 = m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP6"));
    const int ping = LabEnvironment::execute(QStringLiteral("ping"),
                                             {QStringLiteral("-6"), QStringLiteral("-c"), QStringLiteral("1"),
                                              QStringLiteral("-W"), QStringLiteral("2"), internet6});
    QCOMPARE(ping == 0, offered);
    if (offered) {
        QUdpSocket probe;
        probe.connectToHost(QHostAddress(internet6), 9);
        QVERIFY(probe.waitForConnected(1000));
        QVERIFY2(probe.localAddress().isInSubnet(
                     QHostAddress::parseSubnet(m_lab.value(QStringLiteral("ULVEX_LAB_POOL6")))),
                 qPrintable(probe.localAddress().toString()));
    }
    QVERIFY(probeRounds(5));
    QVERIFY2(noLeaks(*capture), "traffic left in clear");
}

// With traffic blocked while the VPN is off, a disconnect leaves the machine without traffic in
// clear until the setting goes off again.
void TestVPNManagerLab::blockingWhenOffHoldsTrafficAfterDisconnect()
{
    const std::unique_ptr<ClearTrafficCapture> capture = makeCapture();
    QVERIFY(capture->isOpen());
    m_manager = makeManager();
    m_manager->setBlockTrafficWhenOff(true);
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    QVERIFY(disconnectAndWait());
    startProbing();
    QVERIFY(probeRounds(10));
    QVERIFY2(noLeaks(*capture), "traffic left in clear");

    m_manager->setBlockTrafficWhenOff(false);
    QVERIFY(waitForLeakTo(*capture, m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP"))));
}

// While connected, the daemon's resolver file names the server's DNS server first, and a query to
// it reaches it from the tunnel's own address; after the disconnect the file no longer names it.
void TestVPNManagerLab::dnsGoesToTheTunnelsServer()
{
    const QString tunnelDns = m_lab.value(QStringLiteral("ULVEX_LAB_TUNNEL_DNS_IP"));
    const QString resolvConf =
        m_lab.value(QStringLiteral("ULVEX_LAB_DIR")) + QStringLiteral("/client/resolv.conf");
    m_manager = makeManager();
    QVERIFY(connectAndWait(m_lab.eapPassword()));
    const QStringList servers = DnsProbe::nameservers(TestSupport::readFile(resolvConf));
    QVERIFY2(servers.size() == 2 && servers.constFirst() == tunnelDns,
             qPrintable(servers.join(QLatin1Char(' '))));

    const QString tunnelAddress = virtualAddress();
    QVERIFY2(tunnelAddress.startsWith(QStringLiteral("10.99.0.")), qPrintable(tunnelAddress));
    const std::optional<QString> failure = DnsProbe::failureOfQueryFrom(m_lab, tunnelAddress);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    // The local network's resolver, which the file named before, is all that remains.
    QVERIFY(disconnectAndWait());
    QTRY_COMPARE(DnsProbe::nameservers(TestSupport::readFile(resolvConf)),
                 QStringList{m_lab.value(QStringLiteral("ULVEX_LAB_RESOLVER_IP"))});
}

QTEST_GUILESS_MAIN(TestVPNManagerLab)
#include "tst_vpnmanager_lab.moc"
