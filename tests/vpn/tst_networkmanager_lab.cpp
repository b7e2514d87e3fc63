#include "DnsProbe.h"
#include "LabControlChannel.h"
#include "LabEnvironment.h"
#include "StatusRecorder.h"
#include "TestSupport.h"
#include "diagnostics/LogService.h"
#include "vpn/ChosenTunnelManager.h"
#include "vpn/TunnelBackendChoice.h"
#include "vpn/VPNPasswordStore.h"
#include "vpn/VPNProfile.h"
#include "vpn/VPNSettings.h"
#include "vpn/networkmanager/NetworkManagerBus.h"
#include "vpn/networkmanager/NetworkManagerNames.h"
#include "vpn/networkmanager/NetworkManagerProfile.h"
#include "vpn/networkmanager/NetworkManagerSignalRelay.h"
#include "vpn/networkmanager/NetworkManagerTrafficBlock.h"
#include "vpn/networkmanager/NetworkManagerTunnel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

using NetworkManagerNames::ActiveStateReason;

const QString otherDomain = QStringLiteral("other.ulvex.test");
// Nothing answers there: the server network's address that no host holds.
const QString silentAddress = QStringLiteral("10.251.0.9");
// The desktop's gateway (tests/lab/desktop.bash): it stands for a resolver on the local network.
const QString desktopGateway = QStringLiteral("10.251.1.1");

QDBusMessage callNetworkManager(const QString &path, QLatin1StringView interface, const QString &method,
                                const QVariantList &arguments = {})
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(NetworkManagerNames::service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::systemBus().call(message, QDBus::Block, 20000);
}

QVariant networkManagerProperty(const QString &path, QLatin1StringView interface, const QString &name)
{
    const QDBusMessage reply = callNetworkManager(path, NetworkManagerNames::propertiesInterface,
                                                  QStringLiteral("Get"), {QString(interface), name});
    return reply.arguments().isEmpty()
               ? QVariant()
               : qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

// The settings connections this user sees that carry the client's UUID or name.
QStringList clientConnections()
{
    const QDBusMessage reply =
        callNetworkManager(NetworkManagerNames::settingsPath, NetworkManagerNames::settingsInterface,
                           QStringLiteral("ListConnections"));
    QStringList found;
    for (const QString &path : NetworkManagerBus::objectPaths(reply.arguments().value(0))) {
        const QDBusMessage settingsReply =
            callNetworkManager(path, NetworkManagerNames::connectionInterface, QStringLiteral("GetSettings"));
        NetworkManagerBus::Settings settings;
        settingsReply.arguments().value(0).value<QDBusArgument>() >> settings;
        const QVariantMap connection = settings.value(QStringLiteral("connection"));
        if (connection.value(QStringLiteral("uuid")).toString() == NetworkManagerProfile::connectionUuid() ||
            connection.value(QStringLiteral("id")).toString() == QLatin1StringView("Ulvex VPN")) {
            found.append(path);
        }
    }
    return found;
}

NetworkManagerBus::Settings connectionSettings(const QString &path)
{
    NetworkManagerBus::Settings settings;
    callNetworkManager(path, NetworkManagerNames::connectionInterface, QStringLiteral("GetSettings"))
            .arguments()
            .value(0)
            .value<QDBusArgument>() >>
        settings;
    return settings;
}

// The active connection of the client's UUID, if any.
QString clientActiveConnection()
{
    const QVariant paths =
        networkManagerProperty(NetworkManagerNames::managerPath, NetworkManagerNames::managerInterface,
                               QStringLiteral("ActiveConnections"));
    for (const QString &path : NetworkManagerBus::objectPaths(paths)) {
        if (networkManagerProperty(path, NetworkManagerNames::activeInterface, QStringLiteral("Uuid"))
                .toString() == NetworkManagerProfile::connectionUuid()) {
            return path;
        }
    }
    return {};
}

void deleteClientConnections()
{
    for (const QString &path : clientConnections()) {
        callNetworkManager(path, NetworkManagerNames::connectionInterface, QStringLiteral("Delete"));
    }
    // A traffic block left by an earlier run would cut the tests off.
    const QDBusMessage block = callNetworkManager(
        NetworkManagerNames::settingsPath, NetworkManagerNames::settingsInterface,
        QStringLiteral("GetConnectionByUuid"), {NetworkManagerTrafficBlock::connectionUuid()});
    if (block.type() == QDBusMessage::ReplyMessage) {
        callNetworkManager(block.arguments().value(0).value<QDBusObjectPath>().path(),
                           NetworkManagerNames::connectionInterface, QStringLiteral("Delete"));
    }
}

// nmcli as the user runs it beside the client; the event loop goes on meanwhile, since the
// client's own agent is asked for the password while nmcli waits.
int runNmcli(const QStringList &arguments)
{
    QProcess nmcli;
    nmcli.start(QStringLiteral("nmcli"), arguments);
    if (!QTest::qWaitFor([&nmcli] { return nmcli.state() == QProcess::NotRunning; }, 30000)) {
        nmcli.kill();
        nmcli.waitForFinished();
        return -1;
    }
    return nmcli.exitStatus() == QProcess::NormalExit ? nmcli.exitCode() : -1;
}

} // namespace

// The NetworkManager backend against the real NetworkManager and charon-nm of the lab's desktop,
// run as the unprivileged lab user (tests/lab/lab as-user --keyring --control), which polkit lets
// do what an active desktop session may. Root actions (restarting NetworkManager, ending
// charon-nm, hiding the VPN plugin) go through the lab's control FIFO.
class TestNetworkManagerLab final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void connectBringsTunnelUpAsTheUsersOwnConnection();
    void anotherServerRewritesTheOneConnection();
    void disconnectTakesTunnelDown();
    void failuresReachTheDelegate_data();
    void failuresReachTheDelegate();
    void refusedTunnelEndsAsVisibleFailure();
    void lockedKeyringEndsTheTunnelAndSaysSo();
    void missingKeyringEndsTheTunnelAndSaysSo();
    void agentAnswersForItsOwnConnectionOnly();
    void tunnelStoppedOutsideStaysDown();
    void tunnelStartedOutsideIsFollowed();
    void tunnelOutlivesClient();
    void droppedTunnelComesBack();
    void nothingLeavesInClearWhileTunnelIsWanted();
    void ipv6IsHeldWhenTheServerOffersNone();
    void deadServerIsNoticedByTheClient();
    void dnsGoesToTheTunnelsServer();
    void blockFollowsTheServer();
    void networkManagerRestartIsSurvived();
    void networkManagerNotRunningIsReported();
    void missingPluginIsReported();
    void polkitRefusalIsReported();

private:
    std::unique_ptr<NetworkManagerTunnel> makeTunnel();
    VPNSettings labSettings(const QString &password, const QString &address = QString(),
                            const QString &domain = QString()) const;
    bool waitForStatus(VPNManagerStatus status, int timeoutMs);
    bool connectAndWait(const VPNSettings &settings);
    bool disconnectAndWait();
    QString sourceAddress() const;
    bool probeInternet() const;
    QByteArray clearCount() const;
    bool logContains(const QString &text) const;
    void startWithTunnelWantedFromEarlierRun(const QByteArray &passwordReference);
    void expectKeepUpEndedBy(TunnelFailure::Kind kind);
    bool isGuest() const;

    LabEnvironment m_lab;
    QTemporaryDir m_config;
    std::unique_ptr<StatusRecorder> m_recorder;
    std::unique_ptr<NetworkManagerTunnel> m_tunnel;
    qsizetype m_logMark = 0;
};

void TestNetworkManagerLab::initTestCase()
{
    QString error;
    if (!m_lab.load(&error)) {
        QSKIP(qPrintable(error));
    }
    if (m_lab.value(QStringLiteral("ULVEX_LAB_USER")).isEmpty() ||
        !QDBusConnection::systemBus().interface()->isServiceRegistered(NetworkManagerNames::service)) {
        QSKIP("runs in the lab's desktop as a lab user (tests/lab/lab as-user)");
    }
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    qputenv("ULVEX_EXTRA_CA", m_lab.value(QStringLiteral("ULVEX_EXTRA_CA")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    NetworkManagerBus::registerTypes();
    deleteClientConnections();
}

void TestNetworkManagerLab::init()
{
    m_recorder = std::make_unique<StatusRecorder>();
    m_logMark = LogService::instance().logs().size();
}

void TestNetworkManagerLab::cleanup()
{
    if (m_tunnel) {
        disconnectAndWait();
        m_tunnel.reset();
    }
}

std::unique_ptr<NetworkManagerTunnel> TestNetworkManagerLab::makeTunnel()
{
    auto tunnel = std::make_unique<NetworkManagerTunnel>();
    tunnel->setDelegate(m_recorder.get());
    return tunnel;
}

VPNSettings TestNetworkManagerLab::labSettings(const QString &password, const QString &address,
                                               const QString &domain) const
{
    VPNSettings settings;
    settings.server.id = 1;
    settings.server.name = QStringLiteral("Lab");
    settings.server.ip = address.isEmpty() ? m_lab.value(QStringLiteral("ULVEX_LAB_SERVER_IP")) : address;
    settings.config.ip = settings.server.ip;
    settings.config.domain = domain.isEmpty() ? m_lab.value(QStringLiteral("ULVEX_LAB_DOMAIN")) : domain;
    settings.config.username = m_lab.value(QStringLiteral("ULVEX_LAB_EAP_USER"));
    settings.config.password = password;
    return settings;
}

bool TestNetworkManagerLab::waitForStatus(VPNManagerStatus status, int timeoutMs)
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

bool TestNetworkManagerLab::connectAndWait(const VPNSettings &settings)
{
    m_tunnel->connect(settings, [](const std::optional<QString> &error) {
        qWarning("connect failed: %s", qPrintable(error.value_or(QString())));
    });
    return waitForStatus(VPNManagerStatus::connected, 30000);
}

bool TestNetworkManagerLab::disconnectAndWait()
{
    m_tunnel->disconnect();
    return QTest::qWaitFor(
        [this] { return m_tunnel->connectionStatus() == VPNConnectionStatus::disconnected; }, 20000);
}

QString TestNetworkManagerLab::sourceAddress() const
{
    QUdpSocket probe;
    probe.connectToHost(QHostAddress(m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP"))), 9);
    return probe.waitForConnected(1000) ? probe.localAddress().toString() : QString();
}

// A ping to the lab's "internet" address, and DNS queries to it and to the desktop's gateway (a
// local resolver): true when the ping was answered.
bool TestNetworkManagerLab::probeInternet() const
{
    const QHostAddress internet(m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP")));
    const QByteArray query = QByteArray::fromHex("1f2b0100000100000000000007756c76657874657374000001000001");
    for (const QHostAddress &resolver : {internet, QHostAddress(desktopGateway)}) {
        QUdpSocket dns;
        dns.writeDatagram(query, resolver, 53);
    }
    return LabEnvironment::execute(QStringLiteral("ping"),
                                   {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
                                    QStringLiteral("-W"), QStringLiteral("1"), internet.toString()}) == 0;
}

// What the desktop sent in clear since watch-clear: the count, then the packets.
QByteArray TestNetworkManagerLab::clearCount() const
{
    const std::optional<LabControlChannel::Answer> answer =
        LabControlChannel::run(m_lab.value(QStringLiteral("ULVEX_LAB_DIR")), {QStringLiteral("clear-count")});
    return answer && answer->status == 0 ? answer->output : QByteArray("no capture");
}

bool TestNetworkManagerLab::logContains(const QString &text) const
{
    const QStringList lines = LogService::instance().logs().mid(m_logMark);
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&text](const QString &line) { return line.contains(text); });
}

bool TestNetworkManagerLab::isGuest() const
{
    return NetworkManagerProfile::currentUserName() != m_lab.value(QStringLiteral("ULVEX_LAB_USER"));
}

void TestNetworkManagerLab::connectBringsTunnelUpAsTheUsersOwnConnection()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    // NetworkManager answers the deletion of an earlier run's block before it has taken it down.
    QTRY_COMPARE(sourceAddress(), m_lab.value(QStringLiteral("ULVEX_LAB_CLIENT_IP")));
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    QVERIFY(m_recorder->statuses.indexOf(VPNManagerStatus::connecting) >= 0);
    QVERIFY(m_recorder->failures.isEmpty());
    QVERIFY(m_tunnel->isOnDemandEnabled());
    const QString tunnelAddress = sourceAddress();
    QVERIFY2(QHostAddress(tunnelAddress)
                 .isInSubnet(QHostAddress::parseSubnet(m_lab.value(QStringLiteral("ULVEX_LAB_POOL")))),
             qPrintable(tunnelAddress));
    QCOMPARE(LabEnvironment::execute(QStringLiteral("ping"),
                                     {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
                                      QStringLiteral("-W"), QStringLiteral("3"),
                                      m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP"))}),
             0);
    // The server offers IPv6 too, which the tunnel carries from its IPv6 pool (the desktop's own
    // link has none).
    const QString internet6 = m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP6"));
    QCOMPARE(
        LabEnvironment::execute(QStringLiteral("ping"),
                                {QStringLiteral("-n"), QStringLiteral("-6"), QStringLiteral("-c"),
                                 QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("3"), internet6}),
        0);
    QUdpSocket probe6;
    probe6.connectToHost(QHostAddress(internet6), 9);
    QVERIFY(probe6.waitForConnected(1000));
    QVERIFY2(probe6.localAddress().isInSubnet(
                 QHostAddress::parseSubnet(m_lab.value(QStringLiteral("ULVEX_LAB_POOL6")))),
             qPrintable(probe6.localAddress().toString()));

    // The user's own connection, never started by itself; the password stays with the agent.
    const QStringList connections = clientConnections();
    QCOMPARE(connections.size(), 1);
    const NetworkManagerBus::Settings settings = connectionSettings(connections.constFirst());
    const QVariantMap connection = settings.value(QStringLiteral("connection"));
    QCOMPARE(connection.value(QStringLiteral("permissions")).toStringList(),
             QStringList{QStringLiteral("user:") + m_lab.value(QStringLiteral("ULVEX_LAB_USER")) +
                         QLatin1Char(':')});
    QCOMPARE(connection.value(QStringLiteral("autoconnect")).toBool(), false);
    NetworkManagerBus::StringMap data;
    settings.value(QStringLiteral("vpn")).value(QStringLiteral("data")).value<QDBusArgument>() >> data;
    QCOMPARE(data.value(QStringLiteral("password-flags")), QStringLiteral("1"));
    QCOMPARE(data.value(QStringLiteral("remote-identity")), m_lab.value(QStringLiteral("ULVEX_LAB_DOMAIN")));
    QVERIFY(!settings.value(QStringLiteral("vpn")).contains(QStringLiteral("secrets")));
    QVERIFY(!logContains(m_lab.eapPassword()));
}

void TestNetworkManagerLab::anotherServerRewritesTheOneConnection()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    QVERIFY(disconnectAndWait());
    const QString second = m_lab.value(QStringLiteral("ULVEX_LAB_SECOND_SERVER_IP"));
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword(), second)));

    const QStringList connections = clientConnections();
    QCOMPARE(connections.size(), 1);
    NetworkManagerBus::StringMap data;
    connectionSettings(connections.constFirst())
            .value(QStringLiteral("vpn"))
            .value(QStringLiteral("data"))
            .value<QDBusArgument>() >>
        data;
    QCOMPARE(data.value(QStringLiteral("address")), second);
}

void TestNetworkManagerLab::disconnectTakesTunnelDown()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    m_recorder->statuses.clear();
    QVERIFY(disconnectAndWait());
    QCOMPARE(m_recorder->statuses.constFirst(), VPNManagerStatus::disconnecting);
    QCOMPARE(m_recorder->statuses.constLast(), VPNManagerStatus::disconnected);
    QVERIFY(!m_tunnel->isOnDemandEnabled());
    QTRY_VERIFY(clientActiveConnection().isEmpty());
    QTRY_COMPARE(sourceAddress(), m_lab.value(QStringLiteral("ULVEX_LAB_CLIENT_IP")));
}

void TestNetworkManagerLab::failuresReachTheDelegate_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<TunnelFailure::Kind>("kind");
    QTest::newRow("wrong password") << QStringLiteral("not-the-password") << QString() << QString()
                                    << TunnelFailure::Kind::authenticationFailed;
    // NetworkManager cannot tell a refused certificate from a refused tunnel.
    QTest::newRow("certificate for another name")
        << QString() << QString() << otherDomain << TunnelFailure::Kind::certificateOrTunnelRefused;
    QTest::newRow("server unreachable")
        << QString() << silentAddress << QString() << TunnelFailure::Kind::serverUnreachable;
}

void TestNetworkManagerLab::failuresReachTheDelegate()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    QFETCH(QString, password);
    QFETCH(QString, address);
    QFETCH(QString, domain);
    QFETCH(TunnelFailure::Kind, kind);
    m_tunnel = makeTunnel();
    m_tunnel->connect(labSettings(password.isEmpty() ? m_lab.eapPassword() : password, address, domain),
                      [](const std::optional<QString> &) {});
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 10000));
    const int bound =
        int(std::chrono::milliseconds(NetworkManagerProfile::activationTimeout).count()) + 15000;
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->failures.size(), 1, bound);
    QCOMPARE(TunnelFailure::kindName(m_recorder->failures.constFirst().kind), TunnelFailure::kindName(kind));
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 5000));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connected));
    // A failed attempt is not kept up.
    QVERIFY(!m_tunnel->isOnDemandEnabled());
    QVERIFY(logContains(QStringLiteral("error starting VPN tunnel - ")));

    // Nor tried again by the next run: keep-up was never armed.
    m_tunnel.reset();
    m_recorder->statuses.clear();
    m_tunnel = makeTunnel();
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 10000));
    QVERIFY(!m_tunnel->isOnDemandEnabled());
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
    QVERIFY(!logContains(QStringLiteral("bringing the VPN tunnel up again")));
}

// The server accepts the login but refuses the tunnel itself (no ESP proposal in common): one
// activation, which ends as a failure the user hears of, with nothing left up and no retry.
void TestNetworkManagerLab::refusedTunnelEndsAsVisibleFailure()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    QVERIFY(m_lab.run(QStringLiteral("refuse-tunnels")));
    const auto restore = qScopeGuard([this] { QVERIFY(m_lab.run(QStringLiteral("load-server"))); });
    m_tunnel = makeTunnel();
    m_tunnel->connect(labSettings(m_lab.eapPassword()), [](const std::optional<QString> &) {});
    QVERIFY(waitForStatus(VPNManagerStatus::connecting, 10000));
    const int bound =
        int(std::chrono::milliseconds(NetworkManagerProfile::activationTimeout).count()) + 15000;
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->failures.size(), 1, bound);
    // NetworkManager gives no reason, as for a refused certificate (see failuresReachTheDelegate).
    QCOMPARE(TunnelFailure::kindName(m_recorder->failures.constFirst().kind),
             TunnelFailure::kindName(TunnelFailure::Kind::certificateOrTunnelRefused));
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 5000));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connected));
    QVERIFY(!m_tunnel->isOnDemandEnabled());
    QTRY_VERIFY(clientActiveConnection().isEmpty());
    QTRY_COMPARE(sourceAddress(), m_lab.value(QStringLiteral("ULVEX_LAB_CLIENT_IP")));
    QVERIFY(!logContains(QStringLiteral("bringing the VPN tunnel up again")));
    // The IKE SA that carried no tunnel is gone from the server too.
    const QByteArray desktop = m_lab.value(QStringLiteral("ULVEX_LAB_CLIENT_IP")).toUtf8();
    QVERIFY(!desktop.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QByteArray peers;
            return m_lab.run(QStringLiteral("server-peers"), &peers) && !peers.split('\n').contains(desktop);
        }(),
        10000);
}

// The keyring is asked when NetworkManager asks the agent, after the connect that stored the
// password: ULVEX_TEST_KEYRING names the keyring's condition by then, each in a run of its own.
namespace {

QByteArray keyringCondition()
{
    return qgetenv("ULVEX_TEST_KEYRING");
}

} // namespace

// As a start after a run that left the tunnel wanted, its password in the keyring: keep-up brings
// the tunnel back at once, and NetworkManager asks the agent for the password.
void TestNetworkManagerLab::startWithTunnelWantedFromEarlierRun(const QByteArray &passwordReference)
{
    const VPNSettings settings = labSettings(m_lab.eapPassword());
    VPNProfile profile;
    profile.serverAddress = settings.config.ip;
    profile.remoteIdentifier = settings.config.domain;
    profile.localIdentifier = settings.config.domain;
    profile.username = settings.config.username;
    profile.localizedDescription = QStringLiteral("Ulvex VPN");
    profile.passwordReference = passwordReference;
    profile.onDemandEnabled = true;
    profile.isEnabled = true;
    QSettings stored;
    profile.save(stored);
    stored.sync();
    m_tunnel = makeTunnel();
}

// The user hears which keyring condition stopped the tunnel, once; keep-up gives up instead of
// asking the keyring again and again, and nothing of the attempt stays active.
void TestNetworkManagerLab::expectKeepUpEndedBy(TunnelFailure::Kind kind)
{
    const int bound =
        int(std::chrono::milliseconds(NetworkManagerProfile::activationTimeout).count()) + 15000;
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->failures.size(), 1, bound);
    const TunnelFailure failure = m_recorder->failures.constFirst();
    QCOMPARE(TunnelFailure::kindName(failure.kind), TunnelFailure::kindName(kind));
    QVERIFY(!failure.refusedByServer);
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 10000));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connected));
    QVERIFY(!m_tunnel->isOnDemandEnabled());
    QTRY_VERIFY(clientActiveConnection().isEmpty());
    const QStringList lines = LogService::instance().logs().mid(m_logMark);
    QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                           [](const QString &line) {
                               return line.contains(QLatin1StringView("bringing the VPN tunnel up again"));
                           }),
             1);
    QVERIFY(logContains(QStringLiteral("error re-establishing VPN tunnel - ")));
    QVERIFY(logContains(QStringLiteral("the agent could not read the VPN password from the keyring")));
    QVERIFY(!logContains(m_lab.eapPassword()));
}

// The keyring was locked since the password went into it, and its unlock prompt cannot be shown
// (or the user dismissed it).
void TestNetworkManagerLab::lockedKeyringEndsTheTunnelAndSaysSo()
{
    if (keyringCondition() != "locked") {
        QSKIP("runs in its own process, with ULVEX_TEST_KEYRING=locked");
    }
    VPNPasswordStore passwords;
    std::optional<VPNPasswordStore::Stored> stored;
    passwords.store(m_lab.eapPassword(),
                    [&stored](const VPNPasswordStore::Stored &answer) { stored = answer; });
    QTRY_VERIFY(stored.has_value());
    QCOMPARE(AsyncKeychain::statusName(stored->keyring), QStringLiteral("ok"));
    QVERIFY(TestSupport::lockDefaultKeyring());

    startWithTunnelWantedFromEarlierRun(stored->reference);

    expectKeepUpEndedBy(TunnelFailure::Kind::keyringLocked);
    QVERIFY(logContains(QStringLiteral("Secret Service collection stayed locked")));
}

// No Secret Service on the session bus in this run, though an earlier one kept the password there.
void TestNetworkManagerLab::missingKeyringEndsTheTunnelAndSaysSo()
{
    if (keyringCondition() != "none") {
        QSKIP("runs in its own process, with ULVEX_TEST_KEYRING=none");
    }
    // A bus nobody listens on; nothing in this process has used the session bus yet.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ulvex-test/bus");

    startWithTunnelWantedFromEarlierRun(QByteArrayLiteral("/org/freedesktop/secrets/collection/login/1"));

    expectKeepUpEndedBy(TunnelFailure::Kind::keyringMissing);
    QVERIFY(logContains(QStringLiteral("Secret Service unavailable")));
}

// NetworkManager asks the agent for another connection of the same user, and someone other than
// NetworkManager asks for the client's own: neither gets the password.
void TestNetworkManagerLab::agentAnswersForItsOwnConnectionOnly()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    QVERIFY(disconnectAndWait());

    NetworkManagerBus::Settings other = connectionSettings(clientConnections().constFirst());
    other[QStringLiteral("connection")][QStringLiteral("uuid")] =
        QStringLiteral("0b5e1c6a-7d1f-4a2e-9c3b-5e8f0a1d2c4b");
    other[QStringLiteral("connection")][QStringLiteral("id")] = QStringLiteral("another VPN");
    NetworkManagerBus::StringMap data;
    other[QStringLiteral("vpn")][QStringLiteral("data")].value<QDBusArgument>() >> data;
    other[QStringLiteral("vpn")][QStringLiteral("data")] = QVariant::fromValue(data);
    const QDBusMessage added = callNetworkManager(
        NetworkManagerNames::settingsPath, NetworkManagerNames::settingsInterface,
        QStringLiteral("AddConnection2"), {QVariant::fromValue(other), quint32(0x2), QVariantMap()});
    QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));
    const QString otherPath = added.arguments().value(0).value<QDBusObjectPath>().path();
    const auto removeOther = qScopeGuard([otherPath] {
        callNetworkManager(otherPath, NetworkManagerNames::connectionInterface, QStringLiteral("Delete"));
    });

    const QString owner =
        QDBusConnection::systemBus().interface()->serviceOwner(NetworkManagerNames::service);
    const QDBusObjectPath none{QStringLiteral("/")};
    const QDBusMessage activated =
        callNetworkManager(NetworkManagerNames::managerPath, NetworkManagerNames::managerInterface,
                           QStringLiteral("ActivateConnection"),
                           {QVariant::fromValue(QDBusObjectPath(otherPath)), QVariant::fromValue(none),
                            QVariant::fromValue(none)});
    QVERIFY2(activated.type() == QDBusMessage::ReplyMessage, qPrintable(activated.errorMessage()));
    const QString activePath = activated.arguments().value(0).value<QDBusObjectPath>().path();
    NetworkManagerSignalRelay relay(owner, activePath, NetworkManagerNames::activeInterface, nullptr);
    QSignalSpy states(&relay, &NetworkManagerSignalRelay::StateChanged);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(states.cbegin(), states.cend(),
                                         [](const QVariantList &change) {
                                             return change.value(0).toUInt() ==
                                                    static_cast<quint32>(
                                                        NetworkManagerNames::ActiveState::deactivated);
                                         }),
                             20000);
    QCOMPARE(states.constLast().value(1).toUInt(), static_cast<quint32>(ActiveStateReason::noSecrets));

    // Root of the desktop is not NetworkManager either, though the bus lets it call any agent.
    const std::optional<LabControlChannel::Answer> asked =
        LabControlChannel::run(m_lab.value(QStringLiteral("ULVEX_LAB_DIR")),
                               {QStringLiteral("ask-agent"), QDBusConnection::systemBus().baseService(),
                                NetworkManagerProfile::connectionUuid()});
    QVERIFY(asked);
    QVERIFY(asked->status != 0);
    QVERIFY2(asked->output.contains("org.freedesktop.NetworkManager.SecretAgent.PermissionDenied"),
             asked->output.constData());
    QVERIFY(!asked->output.contains(m_lab.eapPassword().toUtf8()));
    QVERIFY(logContains(
        QStringLiteral("the VPN secret agent refused a request - it did not come from NetworkManager")));

    // Nor is another program of the same user; the bus itself turns it away.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QDBusConnection::systemBus().baseService(), NetworkManagerNames::secretAgentPath,
        NetworkManagerNames::secretAgentInterface, QStringLiteral("GetSecrets"));
    ask.setArguments({QVariant::fromValue(connectionSettings(clientConnections().constFirst())),
                      QVariant::fromValue(QDBusObjectPath(clientConnections().constFirst())),
                      QStringLiteral("vpn"), QStringList(), quint32(0)});
    QDBusConnection other2 =
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("asker"));
    const auto closeOther = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("asker")); });
    const QDBusMessage answer = other2.call(ask, QDBus::BlockWithGui, 10000);
    QCOMPARE(answer.type(), QDBusMessage::ErrorMessage);
    QVERIFY(!answer.errorMessage().contains(m_lab.eapPassword()));
}

void TestNetworkManagerLab::tunnelStoppedOutsideStaysDown()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    QCOMPARE(runNmcli({QStringLiteral("connection"), QStringLiteral("down"),
                       NetworkManagerProfile::connectionUuid()}),
             0);
    QVERIFY(waitForStatus(VPNManagerStatus::disconnected, 10000));
    QVERIFY(!m_tunnel->isOnDemandEnabled());
    QVERIFY(m_recorder->failures.isEmpty());
    QVERIFY(logContains(QStringLiteral("the VPN tunnel was stopped outside the client")));
}

void TestNetworkManagerLab::tunnelStartedOutsideIsFollowed()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    QVERIFY(disconnectAndWait());
    m_recorder->statuses.clear();
    // nmcli has no password to give: the client's agent answers.
    QCOMPARE(runNmcli({QStringLiteral("connection"), QStringLiteral("up"),
                       NetworkManagerProfile::connectionUuid()}),
             0);
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 20000));
    QVERIFY(m_tunnel->isOnDemandEnabled());
}

void TestNetworkManagerLab::tunnelOutlivesClient()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    const QString active = clientActiveConnection();
    m_tunnel.reset();
    QCOMPARE(clientActiveConnection(), active);

    m_recorder->statuses.clear();
    m_tunnel = makeTunnel();
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 10000));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
    QVERIFY(m_tunnel->isOnDemandEnabled());
}

void TestNetworkManagerLab::droppedTunnelComesBack()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    m_recorder->statuses.clear();
    QVERIFY(m_lab.run(QStringLiteral("kill-charon-nm")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_recorder->statuses.isEmpty(), 20000);
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 30000));
    QVERIFY(m_recorder->failures.isEmpty());
    QVERIFY(logContains(QStringLiteral("bringing the VPN tunnel up again")));
    // A tunnel that was up and comes back by itself is reconnecting, not a first attempt.
    QVERIFY(m_recorder->statuses.contains(VPNManagerStatus::reconnecting));
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
}

// The server dies while connected: what the tunnel held stays held, and once charon-nm's tunnel is
// gone, nothing goes out in clear while keep-up tries to bring it back, nor after the
// user disconnects with the kill switch on. Without it, traffic flows again.
void TestNetworkManagerLab::nothingLeavesInClearWhileTunnelIsWanted()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    // IPv6 that the tunnel does not carry is refused.
    QString rules;
    QCOMPARE(
        LabEnvironment::execute(QStringLiteral("ip"), {QStringLiteral("-6"), QStringLiteral("rule")}, &rules),
        0);
    QVERIFY2(rules.contains(QLatin1StringView("unreachable")), qPrintable(rules));

    QVERIFY(m_lab.run(QStringLiteral("watch-clear")));
    const auto restart = qScopeGuard([this] { m_lab.run(QStringLiteral("start-server")); });
    QVERIFY(m_lab.run(QStringLiteral("kill-server")));
    QVERIFY(!probeInternet());
    m_recorder->statuses.clear();
    QVERIFY(m_lab.run(QStringLiteral("kill-charon-nm")));
    QVERIFY(waitForStatus(VPNManagerStatus::reconnecting, 20000));
    QVERIFY(!probeInternet());
    m_tunnel->setBlockTrafficWhenOff(true);
    QVERIFY(disconnectAndWait());
    QVERIFY(!probeInternet());
    const QByteArray heldBack = clearCount();
    QVERIFY2(heldBack.startsWith("0\n"), heldBack.constData());

    QVERIFY(m_lab.run(QStringLiteral("watch-clear")));
    m_tunnel->setBlockTrafficWhenOff(false);
    QTRY_VERIFY_WITH_TIMEOUT(probeInternet(), 10000);
    const QByteArray flowing = clearCount();
    QVERIFY2(flowing.contains("> 10.252.0.1"), flowing.constData());
}

// The desktop's link carries IPv6 to the "internet", which leaves in clear without a tunnel. A
// server that offers the tunnel no IPv6 leaves it to the block: while the tunnel is up, IPv6 goes
// nowhere.
void TestNetworkManagerLab::ipv6IsHeldWhenTheServerOffersNone()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    const QString internet6 = m_lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP6"));
    const auto ping6 = [&internet6] {
        return LabEnvironment::execute(QStringLiteral("ping"),
                                       {QStringLiteral("-n"), QStringLiteral("-6"), QStringLiteral("-c"),
                                        QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("2"),
                                        internet6}) == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ping6(), 10000);
    QVERIFY(m_lab.run(QStringLiteral("offer-no-ipv6")));
    const auto restore = qScopeGuard([this] { QVERIFY(m_lab.run(QStringLiteral("load-server"))); });
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    QVERIFY(m_lab.run(QStringLiteral("watch-clear")));
    QVERIFY(!ping6());
    QVERIFY(probeInternet());
    const QByteArray held = clearCount();
    QVERIFY2(held.startsWith("0\n"), held.constData());
}

// charon-nm runs no dead-peer detection: the client's own check through the tunnel notices a server
// that died, the traffic is held meanwhile, and the tunnel comes back by itself with the server.
void TestNetworkManagerLab::deadServerIsNoticedByTheClient()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("the VPN tunnel is checked by pings to ") +
                                         m_lab.value(QStringLiteral("ULVEX_LAB_TUNNEL_DNS_IP"))),
                             10000);
    m_recorder->statuses.clear();
    QVERIFY(m_lab.run(QStringLiteral("watch-clear")));
    const auto restart = qScopeGuard([this] { m_lab.run(QStringLiteral("start-server")); });

    QVERIFY(m_lab.run(QStringLiteral("kill-server")));
    QElapsedTimer sinceKill;
    sinceKill.start();
    QVERIFY(waitForStatus(VPNManagerStatus::reconnecting, 15000));
    qInfo("a dead server was noticed after %lld ms", sinceKill.elapsed());
    QVERIFY(logContains(QStringLiteral("the VPN tunnel stopped carrying traffic")));
    QVERIFY(!probeInternet());

    QVERIFY(m_lab.run(QStringLiteral("start-server")));
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 60000));
    QVERIFY(probeInternet());
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
    QVERIFY(m_recorder->failures.isEmpty());
    const QByteArray clear = clearCount();
    QVERIFY2(clear.startsWith("0\n"), clear.constData());
}

// While connected, NetworkManager's resolver configuration names the server's DNS server first, and
// a query to it reaches it from the tunnel's own address; after the disconnect the local network's
// resolver is first again. /etc/resolv.conf is never NetworkManager's to write in the lab.
void TestNetworkManagerLab::dnsGoesToTheTunnelsServer()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    const QString resolvConf = QStringLiteral("/run/NetworkManager/resolv.conf");
    const QString tunnelDns = m_lab.value(QStringLiteral("ULVEX_LAB_TUNNEL_DNS_IP"));
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    QTRY_COMPARE(DnsProbe::nameservers(TestSupport::readFile(resolvConf)).value(0), tunnelDns);
    QVERIFY(!TestSupport::readFile(QStringLiteral("/etc/resolv.conf")).contains(tunnelDns.toUtf8()));

    const QString tunnelAddress = sourceAddress();
    QVERIFY2(QHostAddress(tunnelAddress)
                 .isInSubnet(QHostAddress::parseSubnet(m_lab.value(QStringLiteral("ULVEX_LAB_POOL")))),
             qPrintable(tunnelAddress));
    const std::optional<QString> failure = DnsProbe::failureOfQueryFrom(m_lab, tunnelAddress);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    QVERIFY(disconnectAndWait());
    QTRY_COMPARE(DnsProbe::nameservers(TestSupport::readFile(resolvConf)), QStringList{desktopGateway});
}

// Another server while the block is up: its rules change in place, letting the new server through
// and no longer the old one; more than one address can pass; lifted, nothing of it stays.
void TestNetworkManagerLab::blockFollowsTheServer()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    const QString first = m_lab.value(QStringLiteral("ULVEX_LAB_SERVER_IP"));
    const QString second = m_lab.value(QStringLiteral("ULVEX_LAB_SECOND_SERVER_IP"));
    const auto reaches = [](const QString &address) {
        return LabEnvironment::execute(QStringLiteral("ping"),
                                       {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
                                        QStringLiteral("-W"), QStringLiteral("2"), address}) == 0;
    };
    QObject context;
    NetworkManagerTrafficBlock block(&context);
    block.setRunning(true);
    const auto lift = qScopeGuard([&block] { block.lift(); });
    int applied = 0;
    block.hold({first}, [&applied] { ++applied; });
    QTRY_COMPARE(applied, 1);
    QVERIFY(reaches(first));
    QVERIFY(!reaches(second));

    block.hold({second}, [&applied] { ++applied; });
    QTRY_COMPARE(applied, 2);
    QVERIFY(reaches(second));
    QVERIFY(!reaches(first));
    QVERIFY(logContains(QStringLiteral("traffic outside the VPN tunnel is blocked")));

    // The server and the service, as a kill switch holds while the tunnel is not wanted.
    block.hold({second, first}, [&applied] { ++applied; });
    QTRY_COMPARE(applied, 3);
    QVERIFY(reaches(second));
    QVERIFY(reaches(first));

    // Whoever waits for the block to settle finds its rules gone.
    block.lift();
    std::optional<QString> rulesWhenSettled;
    block.whenSettled([&rulesWhenSettled] {
        QString rules;
        LabEnvironment::execute(QStringLiteral("ip"), {QStringLiteral("rule")}, &rules);
        rulesWhenSettled = rules;
    });
    QVERIFY(!rulesWhenSettled);
    QTRY_VERIFY(rulesWhenSettled);
    QVERIFY2(!rulesWhenSettled->contains(QLatin1StringView("unreachable")), qPrintable(*rulesWhenSettled));
    QVERIFY(logContains(QStringLiteral("traffic outside the VPN tunnel flows again")));
    QVERIFY(reaches(first));
    QVERIFY(reaches(second));

    // Nothing under way: at once.
    bool settledAtOnce = false;
    block.whenSettled([&settledAtOnce] { settledAtOnce = true; });
    QVERIFY(settledAtOnce);
}

void TestNetworkManagerLab::networkManagerRestartIsSurvived()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    m_tunnel = makeTunnel();
    QVERIFY(connectAndWait(labSettings(m_lab.eapPassword())));
    m_recorder->statuses.clear();
    QVERIFY(m_lab.run(QStringLiteral("restart-nm")));
    QVERIFY(waitForStatus(VPNManagerStatus::connected, 60000));
    QVERIFY(m_recorder->statuses.contains(VPNManagerStatus::disconnected));
    QVERIFY(logContains(QStringLiteral("lost the connection to NetworkManager - ")));
    QVERIFY(m_recorder->failures.isEmpty());
}

void TestNetworkManagerLab::networkManagerNotRunningIsReported()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    QVERIFY(m_lab.run(QStringLiteral("stop-nm")));
    const auto restart = qScopeGuard([this] { QVERIFY(m_lab.run(QStringLiteral("start-nm"))); });
    m_tunnel = makeTunnel();
    std::optional<QString> completed;
    m_tunnel->connect(labSettings(m_lab.eapPassword()), [&completed](const std::optional<QString> &error) {
        completed = error.value_or(QString());
    });
    QTRY_VERIFY_WITH_TIMEOUT(completed.has_value(), 10000);
    QCOMPARE(m_recorder->failures.size(), 1);
    QCOMPARE(m_recorder->failures.constFirst().kind, TunnelFailure::Kind::serviceUnavailable);
    QCOMPARE(m_tunnel->connectionStatus(), std::optional(VPNConnectionStatus::disconnected));
    m_tunnel.reset();
}

// A desktop without network-manager-strongswan: the backend says what is missing, and so does the
// choice of backend (the desktop has no IKE daemon socket either).
void TestNetworkManagerLab::missingPluginIsReported()
{
    if (isGuest()) {
        QSKIP("the lab user's case");
    }
    QVERIFY(m_lab.run(QStringLiteral("hide-vpn-plugin")));
    const auto restore = qScopeGuard([this] { QVERIFY(m_lab.run(QStringLiteral("show-vpn-plugin"))); });
    m_tunnel = makeTunnel();
    m_tunnel->connect(labSettings(m_lab.eapPassword()), [](const std::optional<QString> &) {});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->failures.size(), 1, 20000);
    QCOMPARE(m_recorder->failures.constFirst().kind, TunnelFailure::Kind::backendMissing);
    QVERIFY(QTest::qWaitFor(
        [this] { return m_tunnel->connectionStatus() == VPNConnectionStatus::disconnected; }));
    m_tunnel.reset();

    StatusRecorder recorder;
    ChosenTunnelManager chosen;
    chosen.setDelegate(&recorder);
    QTRY_VERIFY_WITH_TIMEOUT(TunnelBackendChoice::shared().decision().has_value(), 10000);
    QCOMPARE(TunnelBackendChoice::shared().decision()->backend, TunnelBackendChoice::Backend::none);
    chosen.connect(labSettings(m_lab.eapPassword()), [](const std::optional<QString> &) {});
    QCOMPARE(recorder.failures.size(), 1);
    QCOMPARE(recorder.failures.constFirst().kind, TunnelFailure::Kind::backendMissing);
    QVERIFY(logContains(
        QStringLiteral("tunnel backend - none: NetworkManager runs without the strongSwan plugin")));
}

// Run as the lab's guest, whom polkit does not let manage connections (a user outside an active
// desktop session).
void TestNetworkManagerLab::polkitRefusalIsReported()
{
    if (!isGuest()) {
        QSKIP("runs as the lab's guest user");
    }
    m_tunnel = makeTunnel();
    std::optional<QString> completed;
    m_tunnel->connect(labSettings(m_lab.eapPassword()), [&completed](const std::optional<QString> &error) {
        completed = error.value_or(QString());
    });
    QTRY_VERIFY_WITH_TIMEOUT(completed.has_value(), 20000);
    QCOMPARE(m_recorder->failures.size(), 1);
    QCOMPARE(m_recorder->failures.constFirst().kind, TunnelFailure::Kind::accessDenied);
    QVERIFY(clientConnections().isEmpty());
    QVERIFY(!m_recorder->statuses.contains(VPNManagerStatus::connecting));
}

QTEST_GUILESS_MAIN(TestNetworkManagerLab)
#include "tst_networkmanager_lab.moc"
