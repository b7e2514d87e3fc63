// The connection orchestrator and the coordinator against the sandbox backend: the toggle in each
// tunnel status, the connection-config outcomes and their alerts, a selection that changes while the
// configuration is on its way, the delayed retry and second toggle, and orchestrators released with
// work still pending. A substitute tunnel manager holds the statuses; the real tunnel is in the lab
// tests.

#include "OrchestratorTestSupport.h"
#include "SandboxBackend.h"
#include "api/APIManager.h"
#include "api/NetworkRequestInterceptor.h"
#include "api/ServersAPIService.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "resources/Localization.h"
#include "storage/AppSettings.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"
#include "vpn/ServerOrdering.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using namespace OrchestratorTest;

// Registers the optional status types with Qt's meta-type system so that QTest data columns and
// QFETCH can carry them. Without this, the `addColumn` calls for the toggle and selection tables
// would not compile.
Q_DECLARE_METATYPE(std::optional<VPNConnectionStatus>)
Q_DECLARE_METATYPE(std::optional<VPNManagerStatus>)

namespace {

// The access code every test signs in with. `connectPath` embeds the same code, so the two must
// change together, or the request counts and faults below would target a path the orchestrator
// never calls.
const QString code = QStringLiteral("ULVEX-ORCHESTRATOR");
const QString connectPath = QStringLiteral("/api/v2/keys/own/ULVEX-ORCHESTRATOR/connect/ipsec_eap/");

// Builds a sandbox fault that applies to the connection-config path and copies each given field
// onto it. Since `insert` replaces existing keys, a "path" in the fields would override the
// default. For example, `{{"delay_ms", 300}}` becomes `{"path": connectPath, "delay_ms": 300}`.
QJsonObject connectFault(const QJsonObject &fields)
{
    QJsonObject object{{QStringLiteral("path"), connectPath}};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    return object;
}

// A server that carries only an id and a city, with the name set to the city. It is enough for the
// ordering test, which looks only at cities and ids.
ServerModel cityServer(qint64 id, const QString &city)
{
    ServerModel server;
    server.id = id;
    server.city = city;
    server.name = city;
    return server;
}

// Keeps the list order, so comparing the result checks the order of the servers as well as their
// ids.
QList<qint64> idsOf(const QList<ServerModel> &servers)
{
    QList<qint64> ids;
    for (const ServerModel &server : servers) {
        ids.append(server.id);
    }
    return ids;
}

// The server ids of each connect call the substitute tunnel received, in call order. Comparing
// against a one-element list proves that exactly one connect happened and names its server.
QList<qint64> connectedIds(const TunnelRecord &record)
{
    QList<qint64> ids;
    for (const VPNSettings &settings : record.connects) {
        ids.append(settings.server.id);
    }
    return ids;
}

// Waits, with the event loop running, until a timer of the given length has fired: long enough for
// anything scheduled with a shorter delay to have run.
void runEventsFor(std::chrono::milliseconds span)
{
    // The flag is captured by reference and only set from the event loop that `qWaitFor` runs. The
    // 10 s margin keeps a slow machine from failing the wait. A failed QVERIFY here returns from
    // this helper only, so the caller carries on.
    bool fired = false;
    QTimer::singleShot(span, [&fired] { fired = true; });
    QVERIFY(QTest::qWaitFor([&fired] { return fired; }, int(span.count()) + 10'000));
}

} // namespace

// Takes its backend, tunnel record, coordinator, alert and screen recorders, and log helpers from
// the private fixture base. Each test runs against a freshly signed-in coordinator.
class TestVPNHelper final : public QObject, private CoordinatorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void toggleInEachStatus_data();
    void toggleInEachStatus();
    void configReplyLeadsTo_data();
    void configReplyLeadsTo();
    void connectWithEmptyCacheDoesNothing();
    void toggleWhileDisconnectingRetries_data();
    void toggleWhileDisconnectingRetries();
    void retryAfterReleaseDoesNothing();
    void selectionChangedWhileConfigInFlight();
    void configWaitsUntilTheBlockHasSettled();
    void releasedOrchestratorWithReplyInFlight();
    void quittingWithConfigRequestQueuedExits();
    void failedConnectionAttemptIsLogged();
    void connectedServerRecordedOnlyOnceUp_data();
    void connectedServerRecordedOnlyOnceUp();
    void statusIsLoggedRecordedAndAnnounced_data();
    void statusIsLoggedRecordedAndAnnounced();
    void statusWithoutCoordinatorIsOnlyRecorded();
    void blockTrafficWhenOffFollowsTheStoredChoice();

    void selectingAServer_data();
    void selectingAServer();
    void configureBetweenTheTogglesMovesTheSecondOne();
    void secondToggleAfterReleaseDoesNothing();
    void withoutOrchestratorNothingHappens();
    void serversAreSortedByCity();
    void codePointOrder_data();
    void codePointOrder();
    void tunnelChangingAnswersTheNetworkMonitor();
    void tunnelsOwnRouteChangesAreKnown_data();
    void tunnelsOwnRouteChangesAreKnown();

private:
    void reportStatus(VPNManagerStatus status);
    void releaseWithWorkPendingAndVerifyNothingConnects();
};

// The sandbox backend is started once for the whole run and stopped in `cleanupTestCase`, so tests
// share it but not its fault queue or request log.
void TestVPNHelper::initTestCase()
{
    startBackend();
}

void TestVPNHelper::init()
{
    // If sign-in failed there is no usable coordinator, so the remaining setup is skipped and the
    // test is reported as failed.
    signInWithNewCoordinator(code);
    if (QTest::currentTestFailed())
        return;
    configureAndWaitForFetch();
    // Clears the requests made during setup, so each test's count of config requests starts at
    // zero.
    QVERIFY(m_backend.clearRequests());
}

void TestVPNHelper::cleanup()
{
    // Runs after each test, including failed ones, so a test's coordinator and tunnel never reach
    // the next test.
    releaseAll();
}

void TestVPNHelper::cleanupTestCase()
{
    stopBackend();
}

// Feeds a status as if it came from the tunnel manager, through the delegate the orchestrator
// registered on the substitute. If no delegate is set, the QVERIFY fails and returns from this
// helper only.
void TestVPNHelper::reportStatus(VPNManagerStatus status)
{
    QVERIFY(m_tunnel->delegate != nullptr);
    m_tunnel->delegate->didReceiveStatus(status);
}

// The coordinator goes while a delayed step (100 ms) is pending: well past its delay the tunnel is
// gone and neither it nor the backend was asked to connect.
void TestVPNHelper::releaseWithWorkPendingAndVerifyNothingConnects()
{
    releaseCoordinator();
    // 300 ms is three times the 100 ms delay both callers set, so the pending step would certainly
    // have run by now.
    runEventsFor(300ms);
    QVERIFY(m_tunnel->destroyed);
    QVERIFY(m_tunnel->connects.isEmpty());
    QCOMPARE(m_backend.requests(connectPath).size(), 0);
}

void TestVPNHelper::toggleInEachStatus_data()
{
    // Tunnel status before the click, and the expected result. Absent, invalid and disconnected
    // lead to a connect with no disconnect. Connected, connecting and reasserting lead to one
    // disconnect and no fetch. Only the connected row clears the connected-server record.
    QTest::addColumn<std::optional<VPNConnectionStatus>>("status");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<int>("disconnects");
    QTest::addColumn<bool>("clearsConnectedServer");

    QTest::newRow("no configuration object") << std::optional<VPNConnectionStatus>() << true << 0 << false;
    QTest::newRow("invalid") << std::optional(VPNConnectionStatus::invalid) << true << 0 << false;
    QTest::newRow("disconnected") << std::optional(VPNConnectionStatus::disconnected) << true << 0 << false;
    QTest::newRow("connected") << std::optional(VPNConnectionStatus::connected) << false << 1 << true;
    QTest::newRow("connecting") << std::optional(VPNConnectionStatus::connecting) << false << 1 << false;
    QTest::newRow("reasserting") << std::optional(VPNConnectionStatus::reasserting) << false << 1 << false;
}

void TestVPNHelper::toggleInEachStatus()
{
    QFETCH(std::optional<VPNConnectionStatus>, status);
    QFETCH(bool, connects);
    QFETCH(int, disconnects);
    QFETCH(bool, clearsConnectedServer);

    // The substitute reports this as the system's status when the orchestrator asks during the
    // toggle.
    m_tunnel->status = status;
    // Marks the log's current end, so `messagesSince` sees only what this toggle writes.
    const qsizetype mark = logMark();
    orchestrator()->toggleConnection();
    QCOMPARE(m_tunnel->disconnects, disconnects);
    QCOMPARE(messagesSince(mark).contains(QStringLiteral("successfully set new connected server to NIL")),
             clearsConnectedServer);
    if (connects) {
        // A connect first needs the configuration fetched from the backend, so it arrives
        // asynchronously; the wait allows up to 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, 15'000);
        // The orchestrator must connect to the stored selection, remember it as the last selected
        // server, and pass on the sandbox's configuration for this code unchanged.
        const VPNSettings &settings = m_tunnel->connects.constFirst();
        const std::optional<ServerModel> selected = UserPreferences().selectedServer();
        QVERIFY(selected);
        QCOMPARE(settings.server.id, selected->id);
        QCOMPARE(orchestrator()->lastSelectedServer()->id, selected->id);
        QCOMPARE(settings.config.username, QStringLiteral("orchestrator-eap-user"));
        QCOMPARE(settings.config.password, QStringLiteral("orchestrator-eap-password"));
        QCOMPARE(settings.config.domain, QStringLiteral("vpn.orchestrator.test"));
        QCOMPARE(settings.config.ip, selected->ip);
        QVERIFY(m_alerts->texts.isEmpty());
    } else {
        // Nothing is fetched: the click only takes the tunnel down.
        QCOMPARE(m_backend.requests(connectPath).size(), 0);
        QVERIFY(m_tunnel->connects.isEmpty());
    }
}

void TestVPNHelper::configReplyLeadsTo_data()
{
    // Each row gives the fault injected on the config request, the single alert it must produce,
    // and which of the three stored keys the failure removes. Rows not listed in `forgottenKeys`
    // must keep their old value.
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QStringList>("forgottenKeys");

    const QString connectionError = localized(QStringLiteral("connection_error"));
    const QStringList allKeys{ServersHelper::serverConfigDataKey, ServersHelper::certificateIssuerNameKey,
                              ServersHelper::vpnLocalIdentifierKey};

    // A successful reply with null data removes only the server-config key.
    QTest::newRow("200 without config")
        << connectFault({{QStringLiteral("status"), 200},
                         {QStringLiteral("body"), QStringLiteral(R"({"code":200,"errors":[],"data":null})")}})
        << connectionError << QStringList{ServersHelper::serverConfigDataKey};
    // The body's code and message are used even though the HTTP status is 400, so the service's
    // reason text becomes the alert.
    QTest::newRow("403 key expired")
        << connectFault(
               {{QStringLiteral("status"), 400},
                {QStringLiteral("body"),
                 QStringLiteral(
                     R"({"code":403,"message":"Forbidden","errors":[{"message":"Key expired","reason":"key_expired"}],"data":null})")}})
        << QStringLiteral("Key expired") << QStringList();
    QTest::newRow("status 403 with the service's reason")
        << connectFault(
               {{QStringLiteral("status"), 403},
                {QStringLiteral("body"),
                 QStringLiteral(
                     R"({"code":403,"message":"Forbidden","errors":[{"message":"Key expired","reason":"key_expired"}],"data":null})")}})
        << QStringLiteral("Key expired") << QStringList();
    QTest::newRow("status 410 with only a message")
        << connectFault(
               {{QStringLiteral("status"), 410},
                {QStringLiteral("body"),
                 QStringLiteral(R"({"code":410,"message":"Server retired","errors":[],"data":null})")}})
        << QStringLiteral("Server retired") << QStringList();
    // A reply whose ip is not an address is rejected before any connect and shows the generic
    // connection error, with all keys kept.
    QTest::newRow("tunnel address that is no address")
        << connectFault(
               {{QStringLiteral("status"), 200},
                {QStringLiteral("body"),
                 QStringLiteral(
                     R"({"code":200,"errors":[],"data":{"id":1,"way":"ipsec_eap","is_active":true,)"
                     R"("config":{"username":"u","password":"p","ip":"-v x","domain":"d"},"key_id":2}})")}})
        << connectionError << QStringList();
    QTest::newRow("400 without errors")
        << connectFault({{QStringLiteral("status"), 400},
                         {QStringLiteral("body"), QStringLiteral(R"({"code":400,"errors":[],"data":null})")}})
        << connectionError << QStringList();
    // 503 with a count of 3, and a dropped connection, are the rows that remove all three keys.
    QTest::newRow("request failed") << connectFault(
                                           {{QStringLiteral("status"), 503}, {QStringLiteral("count"), 3}})
                                    << connectionError << allKeys;
    QTest::newRow("no network") << connectFault({{QStringLiteral("drop"), true}}) << connectionError
                                << allKeys;
}

void TestVPNHelper::configReplyLeadsTo()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, alert);
    QFETCH(QStringList, forgottenKeys);

    const QStringList allKeys{ServersHelper::serverConfigDataKey, ServersHelper::certificateIssuerNameKey,
                              ServersHelper::vpnLocalIdentifierKey};
    // Every key is first set to "old", so afterwards a missing key can only mean the failure path
    // removed it.
    for (const QString &key : allKeys) {
        AppSettings::open(QString())->setValue(key, QStringLiteral("old"));
    }
    QVERIFY(m_backend.addFault(fault));
    orchestrator()->toggleConnection();
    // Comparing against a one-element list also checks that exactly one alert was shown.
    QTRY_COMPARE_WITH_TIMEOUT(m_alerts->texts, QStringList{alert}, 15'000);
    QVERIFY(m_tunnel->connects.isEmpty());
    for (const QString &key : allKeys) {
        QCOMPARE(AppSettings::open(QString())->contains(key), !forgottenKeys.contains(key));
    }
}

void TestVPNHelper::connectWithEmptyCacheDoesNothing()
{
    // No cached servers and no selection, so the toggle has nothing to connect to.
    UserPreferences().setAllSavedServers(QList<ServerModel>());
    UserPreferences().setSelectedServer(std::nullopt);
    const qsizetype mark = logMark();
    orchestrator()->toggleConnection();
    QVERIFY(!orchestrator()->lastSelectedServer());
    // Neither the selection lookup nor the orchestrator writes anything.
    QCOMPARE(messagesSince(mark), QStringList());
    // Gives any work scheduled by the toggle time to run before checking that no request or alert
    // followed.
    runEventsFor(200ms);
    QCOMPARE(m_backend.requests(connectPath).size(), 0);
    QVERIFY(m_alerts->texts.isEmpty());
}

void TestVPNHelper::toggleWhileDisconnectingRetries_data()
{
    // The rows cover: the tunnel down by the first retry; still going down then, needing further
    // retries; and a different server selected before the retry.
    QTest::addColumn<bool>("stillDisconnectingAtRetry");
    QTest::addColumn<bool>("selectionChanges");

    QTest::newRow("down by the retry") << false << false;
    QTest::newRow("still going down at the retry") << true << false;
    QTest::newRow("another server chosen meanwhile") << false << true;
}

void TestVPNHelper::toggleWhileDisconnectingRetries()
{
    QFETCH(bool, stillDisconnectingAtRetry);
    QFETCH(bool, selectionChanges);

    // Shortens the retry wait so that the retries below happen within the test's timeouts.
    orchestrator()->setRetryDelay(100ms);
    const qint64 selected = helper()->selectedServer()->id;
    // A toggle while disconnecting asks for the disconnect, schedules a retry, and remembers the
    // server selected at this moment.
    m_tunnel->status = VPNConnectionStatus::disconnecting;
    orchestrator()->toggleConnection();
    QCOMPARE(m_tunnel->disconnects, 1);
    QCOMPARE(orchestrator()->lastSelectedServer()->id, selected);
    // The selection changes after the toggle. The row expects the retry to give up rather than
    // connect either server.
    if (selectionChanges) {
        const QList<ServerModel> servers = m_coordinator->servers();
        const auto other =
            std::find_if(servers.cbegin(), servers.cend(),
                         [selected](const ServerModel &server) { return server.id != selected; });
        UserPreferences().setSelectedServer(*other);
    }
    if (stillDisconnectingAtRetry) {
        // Each retry that finds it still going down asks again and waits another round.
        QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->disconnects, 3, 5000);
    }
    // Once the system reports disconnected, the next retry goes on to connect.
    m_tunnel->status = VPNConnectionStatus::disconnected;
    if (selectionChanges) {
        runEventsFor(300ms);
        QCOMPARE(m_backend.requests(connectPath).size(), 0);
        QVERIFY(m_tunnel->connects.isEmpty());
        return;
    }
    // Exactly one connect, to the server that was selected at the time of the click.
    QTRY_COMPARE_WITH_TIMEOUT(connectedIds(*m_tunnel), QList<qint64>{selected}, 15'000);
}

void TestVPNHelper::retryAfterReleaseDoesNothing()
{
    orchestrator()->setRetryDelay(100ms);
    // A retry is pending when the coordinator is released; the helper checks that it never
    // connects.
    m_tunnel->status = VPNConnectionStatus::disconnecting;
    orchestrator()->toggleConnection();
    QCOMPARE(m_tunnel->disconnects, 1);
    m_tunnel->status = VPNConnectionStatus::disconnected;
    releaseWithWorkPendingAndVerifyNothingConnects();
}

void TestVPNHelper::selectionChangedWhileConfigInFlight()
{
    const QList<ServerModel> servers = m_coordinator->servers();
    const qint64 first = helper()->selectedServer()->id;
    const ServerModel second = *std::find_if(
        servers.cbegin(), servers.cend(), [first](const ServerModel &server) { return server.id != first; });
    // The first configuration arrives while the second server is already chosen, and before the
    // second server's own configuration.
    QVERIFY(m_backend.addFault(connectFault({{QStringLiteral("delay_ms"), 300}})));
    QVERIFY(m_backend.addFault(connectFault({{QStringLiteral("delay_ms"), 900}})));
    orchestrator()->toggleConnection();
    // The second server is chosen only after the first request has reached the backend, so that
    // request is surely in flight.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend.requests(connectPath).size(), 1, 10'000);
    helper()->selectServer(second);
    // The new selection starts its own config request.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend.requests(connectPath).size(), 2, 10'000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_tunnel->connects.isEmpty(), 15'000);
    // Only the second server is connected: the first reply, which arrives while the second server
    // is already chosen, does not connect.
    QCOMPARE(connectedIds(*m_tunnel), QList<qint64>{second.id});
    QVERIFY(m_alerts->texts.isEmpty());
}

// The request for the configuration goes out in the clear: while the block of an attempt that has
// just ended still comes down, it would find the way shut and fail.
void TestVPNHelper::configWaitsUntilTheBlockHasSettled()
{
    // While this is set, the substitute reports that the block is still coming down and keeps each
    // caller's callback instead of running it.
    m_tunnel->blockSettling = true;
    orchestrator()->toggleConnection();
    // The toggle registered exactly one callback to run when the block has settled.
    QCOMPARE(m_tunnel->blockSettledWaiters.size(), 1);
    // A false result from `qWaitFor` means a full second passed with no config request, which is
    // what the test expects while the block is settling.
    QVERIFY(!QTest::qWaitFor([this] { return !m_backend.requests(connectPath).isEmpty(); }, 1000));

    m_tunnel->blockSettling = false;
    // `std::exchange` empties the waiter list before any callback runs, so a callback that
    // registers again does not change the list being iterated.
    for (const std::function<void()> &settled : std::exchange(m_tunnel->blockSettledWaiters, {}))
        settled();
    QTRY_COMPARE_WITH_TIMEOUT(m_backend.requests(connectPath).size(), 1, 10'000);
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, 10'000);
    QVERIFY(m_alerts->texts.isEmpty());
}

void TestVPNHelper::releasedOrchestratorWithReplyInFlight()
{
    // Kept so that the first orchestrator's tunnel can be checked after the fixture's pointer
    // moves on.
    const std::shared_ptr<TunnelRecord> oldTunnel = m_tunnel;
    // The first config request is answered after 300 ms and the second after 900 ms, so the old
    // reply lands while the new orchestrator is waiting.
    QVERIFY(m_backend.addFault(connectFault({{QStringLiteral("delay_ms"), 300}})));
    QVERIFY(m_backend.addFault(connectFault({{QStringLiteral("delay_ms"), 900}})));
    orchestrator()->toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(m_backend.requests(connectPath).size(), 1, 10'000);

    // Logout and a new main screen: the orchestrator is replaced while its reply is on the way.
    m_tunnel = std::make_shared<TunnelRecord>();
    m_screen = std::make_unique<RecordingMainScreen>();
    configureAndWaitForFetch();
    // Runs the deferred deletions now, so the old tunnel manager is destroyed before it is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(oldTunnel->destroyed);

    // The new orchestrator's own request is answered after the old one's.
    orchestrator()->toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, 15'000);
    // The old orchestrator's reply arrived after its release, and nothing reached its tunnel.
    QVERIFY(oldTunnel->connects.isEmpty());
    QVERIFY(m_alerts->texts.isEmpty());
}

void TestVPNHelper::quittingWithConfigRequestQueuedExits()
{
    // A child application quits while its config request is queued; the queued handlers hold the
    // last reference to the server list manager when Qt discards them.
    QProcess child;
    // The child executable's path comes from a build macro; the child runs with no arguments.
    child.start(QStringLiteral(ULVEX_VPNHELPER_QUIT_CHILD), QStringList());
    QVERIFY2(child.waitForStarted(10'000), qPrintable(child.errorString()));
    // On a 30 s timeout the child is killed first, so the failure reported below leaves no process
    // behind.
    const bool finished = child.waitForFinished(30'000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5'000);
    }
    QVERIFY2(finished, "the application hung while quitting");
    // The child's own marker shows it really reached the queued state, so a pass cannot come from
    // it quitting earlier.
    QVERIFY(child.readAllStandardOutput().contains("config request queued"));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void TestVPNHelper::failedConnectionAttemptIsLogged()
{
    // The client's own tunnel manager, with no IKE daemon behind its socket.
    qputenv("ULVEX_VICI_SOCKET", QByteArrayLiteral("/nonexistent/charon.vici"));
    qputenv("ULVEX_TUNNEL_BACKEND", QByteArrayLiteral("vici"));
    // An empty factory drops the substitute, so the orchestrator built by the next configure uses
    // the client's tunnel manager.
    m_coordinator->setTunnelManagerFactory({});
    configureAndWaitForFetch();
    const qsizetype mark = logMark();
    orchestrator()->toggleConnection();
    QTRY_VERIFY_WITH_TIMEOUT(
        !messagesSince(mark).filter(QStringLiteral("Error while connecting VPN - ")).isEmpty(), 15'000);
    const QStringList messages = messagesSince(mark);
    const QStringList failures = messages.filter(QStringLiteral("Error while connecting VPN - "));
    // Exactly one error line is logged for the single attempt.
    QCOMPARE(failures.size(), 1);
    // Nothing was connected: the connected-server record stays as it was.
    QVERIFY(messages.filter(QStringLiteral("successfully set new connected server")).isEmpty());
    QVERIFY(!AppSettings::open(QString())->contains(UserPreferences::connectedServerKey));
}

// The record names the server of an attempt only once its tunnel is up; an attempt that ends down
// leaves no trace in it.
void TestVPNHelper::connectedServerRecordedOnlyOnceUp_data()
{
    // `askedForFirst` runs the connect call's completion with no error before any status arrives.
    // `statuses` are then reported in order. `recorded` says whether the connected server must end
    // up stored.
    QTest::addColumn<bool>("askedForFirst");
    QTest::addColumn<QList<VPNManagerStatus>>("statuses");
    QTest::addColumn<bool>("recorded");
    using S = VPNManagerStatus;
    QTest::newRow("up") << false << QList<S>{S::connecting, S::connected} << true;
    // As both backends do: the call completes without an error once the tunnel is asked for.
    QTest::newRow("asked for, then up") << true << QList<S>{S::connecting, S::connected} << true;
    // The daemon's report of the state the attempt starts from may come after the request.
    QTest::newRow("down before it starts, then up")
        << true << QList<S>{S::disconnected, S::connecting, S::connected} << true;
    QTest::newRow("refused") << false << QList<S>{S::connecting, S::disconnected} << false;
    QTest::newRow("asked for, then refused") << true << QList<S>{S::connecting, S::disconnected} << false;
    // A connected status after the attempt was refused must not count as that attempt's success.
    QTest::newRow("refused, then an old tunnel reported up")
        << false << QList<S>{S::connecting, S::disconnected, S::connected} << false;
}

void TestVPNHelper::connectedServerRecordedOnlyOnceUp()
{
    QFETCH(bool, askedForFirst);
    QFETCH(QList<VPNManagerStatus>, statuses);
    QFETCH(bool, recorded);
    // Removing the key first means any value found afterwards was written by this attempt.
    AppSettings::open(QString())->remove(UserPreferences::connectedServerKey);
    const qint64 selected = helper()->selectedServer()->id;
    orchestrator()->toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, 15'000);
    if (askedForFirst)
        m_tunnel->completions.constFirst()(std::nullopt);
    for (const VPNManagerStatus status : statuses)
        reportStatus(status);
    // An invalid QVariant means the key is absent, that is, nothing was recorded.
    const QVariant stored = AppSettings::open(QString())->value(UserPreferences::connectedServerKey);
    QCOMPARE(stored.isValid(), recorded);
    if (recorded) {
        // The stored bytes must decode to a server, and to the one selected before the click.
        const std::optional<ServerModel> server = ServerModel::decode(stored.toByteArray());
        QVERIFY(server);
        QCOMPARE(server->id, selected);
    }
}

void TestVPNHelper::statusIsLoggedRecordedAndAnnounced_data()
{
    // Each row casts a raw value to the status type and gives the name expected in the log. The
    // row with 9 expects the name "unknown".
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("name");

    QTest::newRow("0") << 0 << QStringLiteral("connected");
    QTest::newRow("1") << 1 << QStringLiteral("connecting");
    QTest::newRow("2") << 2 << QStringLiteral("disconnected");
    QTest::newRow("3") << 3 << QStringLiteral("disconnecting");
    QTest::newRow("4") << 4 << QStringLiteral("noCertificate");
    QTest::newRow("5") << 5 << QStringLiteral("noCertificateSettings");
    QTest::newRow("6") << 6 << QStringLiteral("reconnecting");
    QTest::newRow("9") << 9 << QStringLiteral("unknown");
}

void TestVPNHelper::statusIsLoggedRecordedAndAnnounced()
{
    QFETCH(int, raw);
    QFETCH(QString, name);

    // The int is cast directly, so values with no named status are reported too.
    const auto status = static_cast<VPNManagerStatus>(raw);
    int announcements = 0;
    QObject observer;
    // Runs when the status notification is posted. The check inside proves the status is stored
    // before observers are told.
    NotificationCenter::observe(&NotificationCenter::vpnStatus, &observer, [&] {
        // Observers read the status from the coordinator's orchestrator, already recorded.
        QCOMPARE(m_coordinator->vpnHelper()->vpnStatus(), std::optional(status));
        ++announcements;
    });
    const qsizetype mark = logMark();
    reportStatus(status);
    // Exactly one log line, naming the status.
    QCOMPARE(messagesSince(mark), QStringList{QStringLiteral("received status from VPNManager - ") + name});
    QCOMPARE(orchestrator()->vpnStatus(), std::optional(status));
    // The main screen got the status once, and the notification was posted once.
    QCOMPARE(m_screen->statuses, QList<VPNManagerStatus>{status});
    QCOMPARE(announcements, 1);
}

void TestVPNHelper::statusWithoutCoordinatorIsOnlyRecorded()
{
    int announcements = 0;
    QObject observer;
    NotificationCenter::observe(&NotificationCenter::vpnStatus, &observer,
                                [&announcements] { ++announcements; });
    auto record = std::make_shared<TunnelRecord>();
    // An orchestrator with no coordinator. Its tunnel wraps the shared record, whose delegate it
    // sets, so statuses can be fed through `record->delegate`.
    VPNHelper orphan(std::make_shared<UserPreferences>(), nullptr,
                     std::make_unique<HeldStatusTunnel>(record));
    record->delegate->didReceiveStatus(VPNManagerStatus::connected);
    QCOMPARE(orphan.vpnStatus(), std::optional(VPNManagerStatus::connected));
    // The status is stored, but with no coordinator no notification is posted.
    QCOMPARE(announcements, 0);
}

// The tunnel manager gets the user's choice at start and again whenever the user changes it.
void TestVPNHelper::blockTrafficWhenOffFollowsTheStoredChoice()
{
    // A separate settings file in a temporary directory keeps this change away from the stored
    // preferences the other tests read.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const auto storage =
        std::make_shared<UserPreferences>(directory.filePath(QStringLiteral("settings.conf")));
    storage->setBlockTrafficWhenOff(true);
    auto record = std::make_shared<TunnelRecord>();
    VPNHelper orphan(storage, nullptr, std::make_unique<HeldStatusTunnel>(record));
    // The constructor passes the stored choice to the tunnel manager.
    QVERIFY(record->blockTrafficWhenOff);

    storage->setBlockTrafficWhenOff(false);
    // Changing the stored value alone does not reach the tunnel; only the notification below makes
    // the orchestrator read it again.
    QVERIFY(record->blockTrafficWhenOff);
    NotificationCenter::instance().post(QString(NotificationName::blockTrafficWhenOff));
    QVERIFY(!record->blockTrafficWhenOff);
}

void TestVPNHelper::selectingAServer_data()
{
    // `recorded` is the status the orchestrator was told, `system` is what the tunnel reports when
    // asked, and `disconnects` is how many disconnects the selection causes at once.
    QTest::addColumn<std::optional<VPNManagerStatus>>("recorded");
    QTest::addColumn<VPNConnectionStatus>("system");
    QTest::addColumn<int>("disconnects");

    QTest::newRow("connected: down, then up again")
        << std::optional(VPNManagerStatus::connected) << VPNConnectionStatus::connected << 1;
    QTest::newRow("connecting: cancelled, then up again")
        << std::optional(VPNManagerStatus::connecting) << VPNConnectionStatus::connecting << 1;
    QTest::newRow("disconnected: one toggle")
        << std::optional(VPNManagerStatus::disconnected) << VPNConnectionStatus::disconnected << 0;
    QTest::newRow("no status yet: one toggle")
        << std::optional<VPNManagerStatus>() << VPNConnectionStatus::disconnected << 0;
    QTest::newRow("disconnecting: retried, one toggle")
        << std::optional(VPNManagerStatus::disconnecting) << VPNConnectionStatus::disconnecting << 1;
}

void TestVPNHelper::selectingAServer()
{
    QFETCH(std::optional<VPNManagerStatus>, recorded);
    QFETCH(VPNConnectionStatus, system);
    QFETCH(int, disconnects);

    // The second toggle runs 200 ms after the first, and retries run every 50 ms, so every row
    // finishes within the timeouts.
    constexpr auto secondToggle = 200ms;
    m_coordinator->setSecondToggleDelay(secondToggle);
    orchestrator()->setRetryDelay(50ms);
    if (recorded) {
        reportStatus(*recorded);
    }
    m_tunnel->status = system;
    const QList<ServerModel> servers = m_coordinator->servers();
    const qint64 current = helper()->selectedServer()->id;
    const ServerModel next =
        *std::find_if(servers.cbegin(), servers.cend(),
                      [current](const ServerModel &server) { return server.id != current; });

    helper()->selectServer(next);
    QCOMPARE(m_tunnel->disconnects, disconnects);
    // The main screen shows the new location at once, before any reconnect.
    QCOMPARE(m_screen->shownLocation.value_or(ServerModel()).id, next.id);
    // The daemon takes the tunnel down at once.
    m_tunnel->status = VPNConnectionStatus::disconnected;
    QTRY_COMPARE_WITH_TIMEOUT(connectedIds(*m_tunnel), QList<qint64>{next.id}, 15'000);
    // Nothing more follows: no further toggle is pending.
    runEventsFor(secondToggle * 3);
    QCOMPARE(connectedIds(*m_tunnel), QList<qint64>{next.id});
    QCOMPARE(m_tunnel->disconnects, disconnects);
}

void TestVPNHelper::configureBetweenTheTogglesMovesTheSecondOne()
{
    // The second toggle is pending for 300 ms while the orchestrator is replaced.
    m_coordinator->setSecondToggleDelay(300ms);
    reportStatus(VPNManagerStatus::connected);
    m_tunnel->status = VPNConnectionStatus::connected;
    const std::shared_ptr<TunnelRecord> oldTunnel = m_tunnel;
    const qint64 current = helper()->selectedServer()->id;
    const QList<ServerModel> servers = m_coordinator->servers();
    helper()->selectServer(
        *std::find_if(servers.cbegin(), servers.cend(),
                      [current](const ServerModel &server) { return server.id != current; }));
    // The first toggle disconnects the old tunnel at once.
    QCOMPARE(oldTunnel->disconnects, 1);

    // The replacement orchestrator gets a new record; the pending second toggle must connect
    // through it and not through the old one.
    m_tunnel = std::make_shared<TunnelRecord>();
    configureAndWaitForFetch();
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), 1, 15'000);
    QVERIFY(oldTunnel->connects.isEmpty());
}

void TestVPNHelper::secondToggleAfterReleaseDoesNothing()
{
    // A 100 ms second toggle is still pending when the helper releases the coordinator.
    m_coordinator->setSecondToggleDelay(100ms);
    reportStatus(VPNManagerStatus::connected);
    m_tunnel->status = VPNConnectionStatus::connected;
    const qint64 current = helper()->selectedServer()->id;
    const QList<ServerModel> servers = m_coordinator->servers();
    helper()->selectServer(
        *std::find_if(servers.cbegin(), servers.cend(),
                      [current](const ServerModel &server) { return server.id != current; }));
    releaseWithWorkPendingAndVerifyNothingConnects();
}

void TestVPNHelper::withoutOrchestratorNothingHappens()
{
    // A service that was never configured has no orchestrator. Each query returns empty or false,
    // and applying the selection does not create one.
    GlobalVPNService fresh;
    QVERIFY(fresh.servers().isEmpty());
    QVERIFY(!fresh.isTunnelChanging());
    fresh.applySelectedServer();
    QVERIFY(!fresh.vpnHelper());
    QVERIFY(!fresh.selectedServerForConnection());
}

void TestVPNHelper::serversAreSortedByCity()
{
    // City order is case-sensitive by code point, and equal cities keep their cached order. So 3
    // and 5 ("Amsterdam") come first, then 1 and 4 ("Zurich"), then 2, whose lowercase "a" sorts
    // after "Z".
    const QList<ServerModel> cached{
        cityServer(1, QStringLiteral("Zurich")), cityServer(2, QStringLiteral("amsterdam")),
        cityServer(3, QStringLiteral("Amsterdam")), cityServer(4, QStringLiteral("Zurich")),
        cityServer(5, QStringLiteral("Amsterdam"))};
    UserPreferences().setAllSavedServers(cached);
    QCOMPARE(idsOf(m_coordinator->servers()), (QList<qint64>{3, 5, 1, 4, 2}));
}

void TestVPNHelper::codePointOrder_data()
{
    // `less` is the expected result of the strict comparison, so equal strings give false.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("less");

    QTest::newRow("upper before lower") << QStringLiteral("Zurich") << QStringLiteral("amsterdam") << true;
    // A string sorts before any longer string it is a prefix of.
    QTest::newRow("prefix first") << QStringLiteral("Rom") << QStringLiteral("Rome") << true;
    QTest::newRow("equal") << QStringLiteral("Oslo") << QStringLiteral("Oslo") << false;
    // U+FFFD sorts before U+1F600, although its UTF-16 unit is greater than the surrogate's.
    QTest::newRow("beyond the basic plane")
        << QString(QChar(0xFFFD)) << QString::fromUcs4(U"\U0001F600") << true;
    QTest::newRow("beyond the basic plane, reversed")
        << QString::fromUcs4(U"\U0001F600") << QString(QChar(0xFFFD)) << false;
}

void TestVPNHelper::codePointOrder()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, less);
    // Compares by whole code points rather than UTF-16 units, which matters only for characters
    // beyond the basic plane.
    QCOMPARE(ServerOrdering::codePointLess(left, right), less);
}

void TestVPNHelper::tunnelChangingAnswersTheNetworkMonitor()
{
    // With no status reported yet, the tunnel does not count as changing.
    QVERIFY(!m_coordinator->isTunnelChanging());
    // Connecting, disconnecting and reconnecting count as changing; connected does not.
    reportStatus(VPNManagerStatus::connecting);
    QVERIFY(m_coordinator->isTunnelChanging());
    reportStatus(VPNManagerStatus::connected);
    QVERIFY(!m_coordinator->isTunnelChanging());
    reportStatus(VPNManagerStatus::disconnecting);
    QVERIFY(m_coordinator->isTunnelChanging());
    reportStatus(VPNManagerStatus::reconnecting);
    QVERIFY(m_coordinator->isTunnelChanging());
}

// The routes of a tunnel change under the network monitor when the user takes it down or when it is
// lost; not when it goes down for another reason (the network itself went away).
void TestVPNHelper::tunnelsOwnRouteChangesAreKnown_data()
{
    // Each row says whether the user clicks to disconnect, which status follows, and whether the
    // orchestrator must treat the route change as the tunnel's own.
    QTest::addColumn<bool>("userDisconnects");
    QTest::addColumn<VPNManagerStatus>("status");
    QTest::addColumn<bool>("ownChange");
    QTest::newRow("user disconnect") << true << VPNManagerStatus::disconnected << true;
    QTest::newRow("tunnel lost") << false << VPNManagerStatus::reconnecting << true;
    QTest::newRow("taken down from outside") << false << VPNManagerStatus::disconnected << false;
}

void TestVPNHelper::tunnelsOwnRouteChangesAreKnown()
{
    QFETCH(bool, userDisconnects);
    QFETCH(VPNManagerStatus, status);
    QFETCH(bool, ownChange);
    // Both the system's view and the orchestrator's recorded status start as connected, so a
    // toggle disconnects.
    m_tunnel->status = VPNConnectionStatus::connected;
    reportStatus(VPNManagerStatus::connected);
    // A tunnel that has been up since before the check has made no recent route change.
    QVERIFY(!orchestrator()->changedRoutesRecently());
    if (userDisconnects) {
        // A user disconnect: one disconnect, after which the tunnel reports that it is going down.
        orchestrator()->toggleConnection();
        QCOMPARE(m_tunnel->disconnects, 1);
        reportStatus(VPNManagerStatus::disconnecting);
    }
    reportStatus(status);
    // The change counts as the tunnel's own only after a user disconnect or a lost tunnel; a
    // disconnect from outside does not.
    QCOMPARE(orchestrator()->changedRoutesRecently(), ownChange);
    // Up again: a path lost now is the network's.
    reportStatus(VPNManagerStatus::connected);
    QVERIFY(!orchestrator()->changedRoutesRecently());
}

QTEST_GUILESS_MAIN(TestVPNHelper)
#include "tst_vpnhelper.moc"
