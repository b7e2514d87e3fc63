// The client's interface on the session bus as a script sees it: from a connection of its own on a
// private bus, against a coordinator signed in at the sandbox backend whose tunnel holds the status
// the test gives it. What a script may read (no secrets), what it may do (connect to the selected
// or a named server, disconnect) and what it is refused (before login, an unknown server).

#include "OrchestratorTestSupport.h"
#include "TestSupport.h"
#include "app/ClientBus.h"
#include "app/SingleInstance.h"
#include "base/AppConstants.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace OrchestratorTest;

namespace {

// The sign-in code that init hands to each new coordinator; serversCarryNoSecrets checks that it
// shows up in no answer and no property.
const QString code = QStringLiteral("ULVEX-ORCHESTRATOR");
// Upper bound in milliseconds (15 s) for every blocking bus call, QTRY wait and child process wait
// in this file.
constexpr int boundMs = 15'000;

// Maps read from a reply arrive as a QDBusArgument and are demarshalled here; other map variants
// convert directly. Any value that is not a map gives an empty map, which the tests read as "no
// server" for ConnectedServer and SelectedServer.
QVariantMap toMap(const QVariant &value)
{
    return value.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(value.value<QDBusArgument>())
                                             : value.toMap();
}

// Every value of the map as text, nested maps included.
QStringList valuesOf(const QVariantMap &map)
{
    // Recurses into each value that is itself a non-empty map. Because QVariantMap iterates in key
    // order, {"id": 11, "city": "Zurich"} gives ["Zurich", "11"].
    QStringList values;
    for (const QVariant &value : map) {
        const QVariantMap nested = toMap(value);
        values += nested.isEmpty() ? QStringList{value.toString()} : valuesOf(nested);
    }
    return values;
}

// A bus every user may connect to and use.
constexpr const char *openBusConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>\n"
    "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/><allow "
    "eavesdrop=\"true\"/><allow "
    "own=\"*\"/></policy>\n"
    "</busconfig>\n";

} // namespace

// Records the interface's signals as they arrive on the script's connection.
class BusSignals final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Keeps every StatusChanged argument in arrival order, repeats included, so a repeated
    // announcement would show up as an extra entry.
    void statusChanged(const QString &status) { statuses.append(status); }
    // Only changes to the client's own interface are kept; the invalidated-property list is
    // ignored.
    void propertiesChanged(const QString &interfaceName, const QVariantMap &changed, const QStringList &)
    {
        if (interfaceName == ClientBus::interfaceName)
            changes.append(changed);
    }

public:
    // Both lists are filled across the whole run through the connections made in initTestCase, and
    // init empties them before each test.
    QStringList statuses;
    QList<QVariantMap> changes;
};

// m_coordinator, m_tunnel, helper(), configureAndWaitForFetch and the sign-in helpers used below
// come from CoordinatorFixture, not from this class.
class TestClientBus final : public QObject, private CoordinatorFixture
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls initTestCase once, init and cleanup around each test function, and
    // cleanupTestCase last.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void beforeLoginEverythingIsRefused();
    void serversCarryNoSecrets();
    void unknownServerIsRefused_data();
    void unknownServerIsRefused();
    void connectToTheSelectedServerAndDisconnect();
    void connectToAnotherServerSelectsIt();
    void connectWhileUpToTheSameServerIsLeftAlone();
    void statusIsSignalledAndPropertiesFollow();
    void anotherUserIsRefused();

private:
    // Sends to the client's well-known name from the script's connection and returns the reply or
    // error message.
    QDBusMessage callClient(const QString &method, const QVariantList &arguments = {}) const;
    QVariantMap properties() const;
    // The held tunnel reports a status, as the daemon would.
    void reportStatus(VPNConnectionStatus system, VPNManagerStatus status);

    // Rebuilt in init for each test and destroyed in cleanup, so each test starts by owning the
    // name again as primary.
    std::unique_ptr<SingleInstance> m_instance;
    // Default-constructed as an unconnected placeholder; initTestCase puts the real connection in
    // place before any test runs.
    QDBusConnection m_script = QDBusConnection(QString());
    // Subscribed once on m_script in initTestCase and kept for the whole run.
    BusSignals m_signals;
};

void TestClientBus::initTestCase()
{
    startBackend();
    // Needed so that qdbus_cast can demarshal the aa{sv} reply of ListServers.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    // A second connection to the same private bus: the script's, not the client's.
    m_script = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("script"));
    QVERIFY(m_script.isConnected());
    // The match names the client's well-known name, not a unique connection name, so it covers
    // whichever instance owns that name in each test.
    QVERIFY(m_script.connect(AppConstants::bundleIdentifier, ClientBus::path, ClientBus::interfaceName,
                             QStringLiteral("StatusChanged"), &m_signals, SLOT(statusChanged(QString))));
    QVERIFY(m_script.connect(AppConstants::bundleIdentifier, ClientBus::path,
                             QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("PropertiesChanged"), &m_signals,
                             SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
}

void TestClientBus::init()
{
    // Sign-in comes before SingleInstance is built, so m_coordinator exists by the time a test
    // publishes it.
    signInWithNewCoordinator(code);
    m_instance = std::make_unique<SingleInstance>();
    // Primary means this process owns the name; cleanup has to have released the previous test's
    // instance for this to hold.
    QCOMPARE(m_instance->role(), SingleInstance::Role::primary);
    m_signals.statuses.clear();
    m_signals.changes.clear();
}

void TestClientBus::cleanup()
{
    // The instance is dropped before the fixture releases its objects.
    m_instance.reset();
    releaseAll();
}

void TestClientBus::cleanupTestCase()
{
    // The script's connection is closed before the backend stops.
    QDBusConnection::disconnectFromBus(QStringLiteral("script"));
    stopBackend();
}

QDBusMessage TestClientBus::callClient(const QString &method, const QVariantList &arguments) const
{
    // Connect is the only method here that takes an argument, passed as one string in arguments.
    QDBusMessage call = QDBusMessage::createMethodCall(AppConstants::bundleIdentifier, ClientBus::path,
                                                       ClientBus::interfaceName, method);
    call.setArguments(arguments);
    // The client answers from this same thread: the call must keep its events going.
    return m_script.call(call, QDBus::BlockWithGui, boundMs);
}

QVariantMap TestClientBus::properties() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(AppConstants::bundleIdentifier, ClientBus::path,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    // GetAll takes the interface name as its only argument and returns an a{sv}.
    call << QString(ClientBus::interfaceName);
    // On an error reply the first argument is the error text, not a map, so the result is an empty
    // map.
    return toMap(m_script.call(call, QDBus::BlockWithGui, boundMs).arguments().value(0));
}

void TestClientBus::reportStatus(VPNConnectionStatus system, VPNManagerStatus status)
{
    // The tunnel's own status is set before the delegate is told, so anything that reads the
    // tunnel while handling the notification already sees the new state.
    m_tunnel->status = system;
    m_tunnel->delegate->didReceiveStatus(status);
}

void TestClientBus::beforeLoginEverythingIsRefused()
{
    // Started, but no main screen has made an orchestrator yet.
    m_instance->publishCoordinator(*m_coordinator);
    for (const QString &method : {QStringLiteral("Disconnect"), QStringLiteral("ListServers")}) {
        QCOMPARE(callClient(method).errorName(), QString(ClientBus::Error::notLoggedIn));
    }
    // An empty server id stands for the currently selected server.
    QCOMPARE(callClient(QStringLiteral("Connect"), {QString()}).errorName(),
             QString(ClientBus::Error::notLoggedIn));
    QVariantMap shown = properties();
    QCOMPARE(shown.value(QStringLiteral("LoggedIn")).toBool(), false);
    QCOMPARE(shown.value(QStringLiteral("Status")).toString(), QStringLiteral("unknown"));

    // After a logout the orchestrator stays, the session does not.
    configureAndWaitForFetch();
    QTRY_VERIFY(properties().value(QStringLiteral("LoggedIn")).toBool());
    // Clears only the stored session; the orchestrator that was already made stays.
    UserDataManager::shared().clearSession();
    QCOMPARE(callClient(QStringLiteral("Connect"), {QString()}).errorName(),
             QString(ClientBus::Error::notLoggedIn));
    QCOMPARE(callClient(QStringLiteral("ListServers")).errorName(), QString(ClientBus::Error::notLoggedIn));
    shown = properties();
    QCOMPARE(shown.value(QStringLiteral("LoggedIn")).toBool(), false);
    // Once logged out, the selection is hidden from the bus too: toMap gives an empty map.
    QVERIFY(toMap(shown.value(QStringLiteral("SelectedServer"))).isEmpty());
    // No refused call may reach the tunnel.
    QVERIFY(m_tunnel->connects.isEmpty());
}

void TestClientBus::serversCarryNoSecrets()
{
    m_instance->publishCoordinator(*m_coordinator);
    configureAndWaitForFetch();
    const QDBusMessage reply = callClient(QStringLiteral("ListServers"));
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // One array of dictionaries, one dictionary per server.
    QCOMPARE(reply.signature(), QStringLiteral("aa{sv}"));
    const auto servers =
        qdbus_cast<QList<QVariantMap>>(reply.arguments().constFirst().value<QDBusArgument>());
    QStringList cities;
    for (const QVariantMap &server : servers) {
        // keys() comes back sorted, so this demands exactly these four keys and nothing else.
        QCOMPARE(server.keys(), QStringList({QStringLiteral("city"), QStringLiteral("countryCode"),
                                             QStringLiteral("id"), QStringLiteral("name")}));
        cities.append(server.value(QStringLiteral("city")).toString());
    }
    // The window's order: by city, code point order.
    QCOMPARE(cities, QStringList({QStringLiteral("Amsterdam"), QStringLiteral("Zurich"),
                                  QStringLiteral("amsterdam")}));
    // Neither the answers nor the properties hold a token or the code.
    QStringList everything;
    // Values from every server and from all properties are joined into one text that is searched
    // for each secret.
    for (const QVariantMap &server : servers)
        everything += valuesOf(server);
    everything += valuesOf(properties());
    const QString text = everything.join(u'|');
    for (const std::optional<QString> &secret :
         {UserDataManager::shared().accessToken(), UserDataManager::shared().refreshToken()}) {
        // Each token must exist and be non-empty first; an empty token would be found in any text
        // and prove nothing.
        QVERIFY(secret && !secret->isEmpty());
        QVERIFY(!text.contains(*secret));
    }
    QVERIFY(!text.contains(code));
}

void TestClientBus::unknownServerIsRefused_data()
{
    QTest::addColumn<QString>("serverId");
    // "11" is a real id in the list (see connectToAnotherServerSelectsIt), so the third row is
    // refused only if the whole string has to be an id, not just its leading number.
    QTest::newRow("an id not in the list") << "999";
    QTest::newRow("not a number") << "Zurich";
    QTest::newRow("a number and more") << "11; rm -rf";
}

void TestClientBus::unknownServerIsRefused()
{
    QFETCH(QString, serverId);
    m_instance->publishCoordinator(*m_coordinator);
    configureAndWaitForFetch();
    // Captured before the call so the test can show a refused Connect leaves the selection
    // unchanged.
    const std::optional<ServerModel> selectedBefore = m_coordinator->storage()->selectedServer();
    QCOMPARE(callClient(QStringLiteral("Connect"), {serverId}).errorName(),
             QString(ClientBus::Error::unknownServer));
    QCOMPARE(m_coordinator->storage()->selectedServer(), selectedBefore);
    QVERIFY(m_tunnel->connects.isEmpty());
}

void TestClientBus::connectToTheSelectedServerAndDisconnect()
{
    m_instance->publishCoordinator(*m_coordinator);
    configureAndWaitForFetch();
    // The call below passes an empty id, so the tunnel has to receive exactly this server.
    const std::optional<ServerModel> selected = helper()->selectedServer();
    QVERIFY(selected);

    QCOMPARE(callClient(QStringLiteral("Connect"), {QString()}).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, boundMs);
    QCOMPARE(m_tunnel->connects.constFirst().server.id, selected->id);

    // Down already: Disconnect has nothing to do.
    QCOMPARE(callClient(QStringLiteral("Disconnect")).type(), QDBusMessage::ReplyMessage);
    // No status has been reported since the connect, so the tunnel is not up and Disconnect ends
    // without asking it for anything.
    QCOMPARE(m_tunnel->disconnects, 0);

    // Once the tunnel reports connected, the same Disconnect call turns into one tunnel
    // disconnect.
    reportStatus(VPNConnectionStatus::connected, VPNManagerStatus::connected);
    QCOMPARE(callClient(QStringLiteral("Disconnect")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_tunnel->disconnects, 1);
}

void TestClientBus::connectToAnotherServerSelectsIt()
{
    m_instance->publishCoordinator(*m_coordinator);
    configureAndWaitForFetch();
    const QList<ServerModel> servers = m_coordinator->servers();
    // Server id 11 is Zurich and 12 is Amsterdam in the sandbox list.
    const auto zurich = std::find_if(servers.cbegin(), servers.cend(),
                                     [](const ServerModel &server) { return server.id == 11; });
    QVERIFY(zurich != servers.cend());
    // Selecting the server is enough to make the tunnel connect once.
    helper()->selectServer(*zurich);
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, boundMs);
    reportStatus(VPNConnectionStatus::connected, VPNManagerStatus::connected);

    // Up to Zurich; Amsterdam asked for: down, then (a second later) up to Amsterdam, as a choice
    // in the window. The call goes out without blocking, so that the tunnel can go down meanwhile.
    QDBusMessage call = QDBusMessage::createMethodCall(AppConstants::bundleIdentifier, ClientBus::path,
                                                       ClientBus::interfaceName, QStringLiteral("Connect"));
    call << QStringLiteral("12");
    // A blocking call would wait on an answer that comes only after the tunnel is down, and that
    // happens only below.
    const QDBusPendingCall pending = m_script.asyncCall(call, boundMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->disconnects, 1, boundMs);
    // Only the tunnel's status changes here, with no delegate notification; the pending Connect is
    // expected to finish once it sees the tunnel down.
    m_tunnel->status = VPNConnectionStatus::disconnected;
    QTRY_VERIFY(pending.isFinished());
    QVERIFY(!pending.isError());
    // A missing selection becomes a default ServerModel, whose id fails the comparison instead of
    // crashing.
    QCOMPARE(m_coordinator->storage()->selectedServer().value_or(ServerModel()).id, 12);
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 2, boundMs);
    QCOMPARE(m_tunnel->disconnects, 1);
    QCOMPARE(m_tunnel->connects.constLast().server.id, 12);
}

void TestClientBus::connectWhileUpToTheSameServerIsLeftAlone()
{
    m_instance->publishCoordinator(*m_coordinator);
    configureAndWaitForFetch();
    const std::optional<ServerModel> selected = helper()->selectedServer();
    QCOMPARE(callClient(QStringLiteral("Connect"), {QString()}).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, boundMs);

    // Both while connecting and while connected, an empty id and the selected server's own id must
    // each leave the tunnel untouched.
    for (const VPNConnectionStatus system :
         {VPNConnectionStatus::connecting, VPNConnectionStatus::connected}) {
        m_tunnel->status = system;
        QCOMPARE(callClient(QStringLiteral("Connect"), {QString()}).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(callClient(QStringLiteral("Connect"), {QString::number(selected->id)}).type(),
                 QDBusMessage::ReplyMessage);
    }
    // Still only the first connect, and no disconnect, after the four calls in the loop.
    QCOMPARE(m_tunnel->connects.size(), 1);
    QCOMPARE(m_tunnel->disconnects, 0);
}

void TestClientBus::statusIsSignalledAndPropertiesFollow()
{
    m_instance->publishCoordinator(*m_coordinator);
    configureAndWaitForFetch();
    // The coming login announces itself through PropertiesChanged, and its last change carries
    // LoggedIn true.
    QTRY_VERIFY(!m_signals.changes.isEmpty());
    QVERIFY(m_signals.changes.constLast().value(QStringLiteral("LoggedIn")).toBool());
    const std::optional<ServerModel> selected = helper()->selectedServer();
    QCOMPARE(callClient(QStringLiteral("Connect"), {QString()}).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, boundMs);

    reportStatus(VPNConnectionStatus::connecting, VPNManagerStatus::connecting);
    reportStatus(VPNConnectionStatus::connected, VPNManagerStatus::connected);
    // The public address is set on the coordinator and has to come out as a PropertiesChanged
    // entry for PublicAddress.
    m_coordinator->setPublicAddress(QStringLiteral("10.99.0.7"));
    // One StatusChanged per reported status, in the same order.
    QTRY_COMPARE(m_signals.statuses,
                 QStringList({QStringLiteral("connecting"), QStringLiteral("connected")}));
    QTRY_COMPARE(m_signals.changes.constLast().value(QStringLiteral("PublicAddress")).toString(),
                 QStringLiteral("10.99.0.7"));

    const QVariantMap shown = properties();
    QCOMPARE(shown.value(QStringLiteral("Status")).toString(), QStringLiteral("connected"));
    // While connected, ConnectedServer and SelectedServer both carry the server the empty-id
    // Connect used.
    QCOMPARE(toMap(shown.value(QStringLiteral("ConnectedServer"))).value(QStringLiteral("id")).toLongLong(),
             selected->id);
    QCOMPARE(toMap(shown.value(QStringLiteral("SelectedServer"))).value(QStringLiteral("id")).toLongLong(),
             selected->id);

    reportStatus(VPNConnectionStatus::disconnected, VPNManagerStatus::disconnected);
    QTRY_COMPARE(m_signals.statuses.constLast(), QStringLiteral("disconnected"));
    // After the disconnect, ConnectedServer becomes an empty map.
    QVERIFY(toMap(properties().value(QStringLiteral("ConnectedServer"))).isEmpty());
    // A status that does not change is not announced again (the bus keeps the client's messages in
    // order, so any signal would be here before the answer to the next call).
    reportStatus(VPNConnectionStatus::disconnected, VPNManagerStatus::disconnected);
    properties();
    // Three: connecting, connected, disconnected; the repeated disconnected added nothing.
    QCOMPARE(m_signals.statuses.size(), 3);
}

// A bus that lets every user in (a session bus is the user's alone unless its configuration says
// otherwise): a call from another user's connection is refused, the same call from the user's own
// goes through to the ordinary checks.
void TestClientBus::anotherUserIsRefused()
{
    // Running dbus-send under another uid through setpriv needs root.
    if (::getuid() != 0)
        QSKIP("needs root to call as another user");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Others get read and search access so that a process under another uid can reach the socket
    // inside the folder.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadOther | QFile::ExeOther));
    const QString socket = folder.filePath(QStringLiteral("bus"));
    const QString config = folder.filePath(QStringLiteral("open-bus.conf"));
    // The configuration's %1 becomes the socket path the daemon listens on.
    QVERIFY(TestSupport::writeFile(config, QString::fromLatin1(openBusConfig).arg(socket).toUtf8()));
    QProcess daemon;
    // --nofork keeps the daemon a child of this QProcess, so terminate below ends it.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork")});
    QVERIFY(daemon.waitForStarted());
    // The daemon creates the socket file once it listens; connecting earlier would fail.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), boundMs);
    const QString address = QStringLiteral("unix:path=") + socket;
    {
        // The scope makes sure this connection handle and the SingleInstance on it are gone before
        // disconnectFromBus closes the named connection.
        const QDBusConnection openBus = QDBusConnection::connectToBus(address, QStringLiteral("open"));
        QVERIFY(openBus.isConnected());
        // Built on the open bus instead of the default session bus, so it owns the name there.
        SingleInstance onOpenBus(openBus);
        QCOMPARE(onOpenBus.role(), SingleInstance::Role::primary);
        onOpenBus.publishCoordinator(*m_coordinator);
        configureAndWaitForFetch();

        // Prefixes setpriv's user options to a dbus-send call of ListServers and returns stderr
        // followed by stdout as one text.
        auto callAs = [&address](const QStringList &user) -> QByteArray {
            QProcess caller;
            caller.start(QStringLiteral("setpriv"),
                         user + QStringList{QStringLiteral("dbus-send"), QStringLiteral("--bus=") + address,
                                            QStringLiteral("--print-reply"),
                                            QStringLiteral("--dest=com.ulvex.vpn"),
                                            QStringLiteral("/com/ulvex/vpn"),
                                            QStringLiteral("com.ulvex.vpn.ListServers")});
            // The client answers from this thread: wait with its events going.
            if (!QTest::qWaitFor([&caller] { return caller.state() == QProcess::NotRunning; }, boundMs))
                return "the call did not end";
            return QByteArray(caller.readAllStandardError() + caller.readAllStandardOutput());
        };
        // A uid and gid other than the owner's, with supplementary groups cleared, so nothing of
        // root's identity is left.
        const QByteArray asNobody = callAs({QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups")});
        // The refusal is the bus error AccessDenied, and no server name leaks out with it.
        QVERIFY2(asNobody.contains("org.freedesktop.DBus.Error.AccessDenied"), asNobody.constData());
        QVERIFY(!asNobody.contains("Zurich"));
        // Same uid as the client (root, as checked above), so the call passes through to the
        // ordinary checks and lists servers.
        const QByteArray asOwner = callAs({QStringLiteral("--reuid=0")});
        QVERIFY2(asOwner.contains("Zurich"), asOwner.constData());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("open"));
    daemon.terminate();
    // The daemon has to end within the bound, or the test fails.
    QVERIFY(daemon.waitForFinished(boundMs));
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestClientBus)
#include "tst_clientbus.moc"
