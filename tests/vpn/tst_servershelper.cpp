// The server list manager against the sandbox backend: the fetch with its cache fallback and capped
// retries, favourites, the selection with its random pick, the connection-config checks.

#include "OrchestratorTestSupport.h"
#include "SandboxBackend.h"
#include "api/APIManager.h"
#include "api/NetworkRequestInterceptor.h"
#include "api/ServersAPIService.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "storage/AppSettings.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"
#include "vpn/ServerOrdering.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;
using namespace OrchestratorTest;

namespace {

// The access code that init passes to the fixture's signInWithNewCoordinator before every test.
const QString code = QStringLiteral("ULVEX-ORCHESTRATOR");
// Faults are registered against this path, and requests(serversPath) counts the list fetches the
// helper made.
const QString serversPath = QStringLiteral("/api/v2/servers/list/");

ServerModel server(qint64 id, const QString &name, const QString &city)
{
    ServerModel model;
    model.id = id;
    model.name = name;
    model.city = city;
    model.ip = QStringLiteral("127.0.0.%1").arg(id);
    model.countryCode = QStringLiteral("XX");
    model.ways = {ServerConnectType::ipsec_eap};
    return model;
}

// Puts serversPath first and then copies each given field in after it, so a field named "path"
// would replace it. For example, fault({{"drop", true}, {"count", 2}}) gives {"path": serversPath,
// "drop": true, "count": 2}. In firstLaunchWithoutNetworkRetriesAndSaysSo, count 2 makes the
// backend see three requests, of which only the third brings the list.
QJsonObject fault(const QJsonObject &fields)
{
    QJsonObject object{{QStringLiteral("path"), serversPath}};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    return object;
}

// A successful reply with no items. The tests use it to log "received empty server list" and to
// replace a cached list with an empty one.
const QString emptyListBody =
    QStringLiteral(R"({"code":200,"message":"OK","errors":[],"data":{"items":[]}})");

} // namespace

// The fixture supplies m_backend, m_screen and m_coordinator, together with the configure and
// helper() calls used below.
class TestServersHelper final : public QObject, private CoordinatorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void fetchStoresListAndTellsTheScreen();
    void firstLaunchWithoutNetworkRetriesAndSaysSo();
    void unusableEntriesAreLeftOut();
    void emptySavedListRetriesWithGrowingDelay_data();
    void emptySavedListRetriesWithGrowingDelay();
    void retryDelayIsCappedAndResetByAFetchedList();
    void failureWithCachedServersKeepsThem();
    void emptyFetchedListReplacesCacheAndClearsFavourites();
    void selectionWhoseServerDisappearedPicksAnother();
    void selectionReturnsTheListsCopy();
    void noSelectionWithEmptyCache();
    void selectServerLogsAndStores_data();
    void selectServerLogsAndStores();
    void setConnectedServerLogs();
    void favouritesKeepDuplicatesAndSortByName();
    void unreadableFavouritesReadAsNone();
    void handleConfigResponse_data();
    void handleConfigResponse();
    void handleConfigFailureForgetsStoredConfig();
    void shortListPutsFavouritesThenTheBestFirst();
};

void TestServersHelper::initTestCase()
{
    // The sandbox backend is started once for the whole class and is stopped in cleanupTestCase.
    startBackend();
}

void TestServersHelper::init()
{
    // Each test gets a new coordinator and a fresh sign-in, so the screen counters start again
    // from zero.
    signInWithNewCoordinator(code);
    // Drops the requests that sign-in made, so the request counts in each test cover that test's
    // own fetches only.
    QVERIFY(m_backend.clearRequests());
}

void TestServersHelper::cleanup()
{
    // Releases what init set up, so the next test's configure starts from a new coordinator.
    releaseAll();
}

void TestServersHelper::cleanupTestCase()
{
    stopBackend();
}

// The first fetch with nothing cached shows the overlay once. Later fetches, once the coordinator
// holds a list, add no further overlay.
void TestServersHelper::fetchStoresListAndTellsTheScreen()
{
    const qsizetype mark = logMark();
    configureAndWaitForFetch();
    // Nothing was cached, so the screen showed the overlay while the first list loaded.
    QCOMPARE(m_screen->progressShows, 1);
    QCOMPARE(m_screen->serverListChanges, 1);
    const auto saved = UserPreferences().allSavedServers();
    QVERIFY(saved);
    QCOMPARE(saved->size(), 3);
    // The fetch asks the backend only for the connection ways this client offers.
    QCOMPARE(m_backend.requests(serversPath).first().toObject().value(QStringLiteral("query")).toString(),
             QStringLiteral("ways=ipsec_eap"));
    QString missing;
    // The list is saved to the cache before the count is logged.
    QVERIFY2(containsInOrder(messagesSince(mark),
                             {QStringLiteral("server list saved to local cache"),
                              QStringLiteral("received server list - count: 3")},
                             &missing),
             qPrintable(missing));

    // With servers cached, the next orchestrator's fetch shows no overlay: the coordinator has them.
    m_coordinator->configure(m_screen.get());
    QCOMPARE(m_screen->progressShows, 2); // the new orchestrator is not stored yet during its fetch
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 2, 15'000);
    // The orchestrator is stored by now, so a direct fetch leaves progressShows at 2 and only adds
    // one list change.
    helper()->fetchServers();
    QCOMPARE(m_screen->progressShows, 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 3, 15'000);
}

// Nothing is saved and the network drops twice. Each failure is retried, the screen hears of it
// once, and the third request brings the list.
void TestServersHelper::firstLaunchWithoutNetworkRetriesAndSaysSo()
{
    QVERIFY(m_backend.addFault(fault({{QStringLiteral("drop"), true}, {QStringLiteral("count"), 2}})));
    const qsizetype mark = logMark();
    configure();
    // The short delays keep the two retries within the wait below; 10 ms is the first delay and 40
    // ms the cap.
    helper()->setRetryDelays(10ms, 40ms);

    // Nothing was ever saved: two failures, each retried, the screen told once, then the list.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 1, 15'000);
    const QStringList messages = messagesSince(mark);
    QCOMPARE(messages.filter(QStringLiteral("error while fetching server list - ")).size(), 2);
    // No cache exists, so the cached-servers fallback line must not appear.
    QVERIFY(messages.filter(QStringLiteral("but we have cached servers")).isEmpty());
    // The unavailability notice appears once, although the fetch failed twice.
    QCOMPARE(m_screen->unavailabilityShows, 1);
    QCOMPARE(m_backend.requests(serversPath).size(), 3);
    QCOMPARE(UserPreferences().allSavedServers().value_or(QList<ServerModel>()).size(), 3);
    // No retry is still pending after the list arrives.
    QVERIFY(!helper()->isRetryPending());
}

void TestServersHelper::unusableEntriesAreLeftOut()
{
    // One entry with a bad id, one offering only a protocol this client lacks, one offering it
    // beside ours: the other servers survive.
    const QString body = QStringLiteral(R"({"code":200,"data":{"items":[
        {"id":"x","name":"Bad","ip":"203.0.113.1","country_code":"DE","city":"Berlin","icon":"i",
         "ways":["ipsec_eap"],"is_default":false},
        {"id":31,"name":"Wire","ip":"203.0.113.2","country_code":"DE","city":"Bonn","icon":"i",
         "ways":["wireguard"],"is_default":false},
        {"id":32,"name":"Both","ip":"203.0.113.3","country_code":"DE","city":"Köln","icon":"i",
         "ways":["wireguard","ipsec_eap"],"is_default":false},
        {"id":33,"name":"Plain","ip":"203.0.113.4","country_code":"FR","city":"Lyon","icon":"i",
         "ways":["ipsec_eap"],"is_default":true}]}})");
    // With status 200 and a body, the backend returns this body in place of the real list.
    QVERIFY(m_backend.addFault(fault({{QStringLiteral("status"), 200}, {QStringLiteral("body"), body}})));
    const qsizetype mark = logMark();
    configureAndWaitForFetch();
    const QList<ServerModel> saved = UserPreferences().allSavedServers().value_or(QList<ServerModel>());
    // Two of the four entries survive: the entry with the text id cannot be read, and 31 offers
    // only wireguard.
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(0).id, 32);
    // The "Both" entry keeps only the ways this client has, so wireguard is dropped from it.
    QCOMPARE(saved.at(0).ways, QList<ServerConnectType>{ServerConnectType::ipsec_eap});
    QCOMPARE(saved.at(1).id, 33);
    QString missing;
    // The unreadable entry is named by its position, 0, because it has no usable id. The dropped
    // wireguard server is named by its id, 31.
    QVERIFY2(
        containsInOrder(messagesSince(mark),
                        {QStringLiteral("skipped server list entry 0 - it could not be read"),
                         QStringLiteral("skipped server 31 - it offers no connection way of this client"),
                         QStringLiteral("received server list - count: 2")},
                        &missing),
        qPrintable(missing));
}

// Both rows fail four times in a row; "line" is the log prefix that each failure writes.
void TestServersHelper::emptySavedListRetriesWithGrowingDelay_data()
{
    QTest::addColumn<QJsonObject>("failure");
    QTest::addColumn<QString>("line");

    // Requests that are dropped on the network.
    QTest::newRow("no network") << fault({{QStringLiteral("drop"), true}, {QStringLiteral("count"), 4}})
                                << QStringLiteral("error while fetching server list - ");
    // Successful replies that carry no servers.
    QTest::newRow("empty list") << fault({{QStringLiteral("status"), 200},
                                          {QStringLiteral("body"), emptyListBody},
                                          {QStringLiteral("count"), 4}})
                                << QStringLiteral("received empty server list");
}

void TestServersHelper::emptySavedListRetriesWithGrowingDelay()
{
    QFETCH(QJsonObject, failure);
    QFETCH(QString, line);

    // An empty saved list counts as no list at all, so failures are retried instead of falling
    // back to the cache.
    UserPreferences().setAllSavedServers(QList<ServerModel>());
    QVERIFY(m_backend.addFault(failure));
    const qsizetype mark = logMark();
    configure();
    // A first delay of 100 ms and a cap of 400 ms make the growth and the cap both measurable
    // within the timeout.
    helper()->setRetryDelays(100ms, 400ms);

    // Four failures, then the real list: four retries, each after a longer pause than the last.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 1, 20'000);
    const QJsonArray requests = m_backend.requests(serversPath);
    // Four failures and then the real list make five requests.
    QCOMPARE(requests.size(), 5);
    // Each pause doubles until it reaches the cap: 100, 200, 400, then 400 again.
    const QList<qint64> expectedPauses{100, 200, 400, 400};
    for (int i = 1; i < requests.size(); ++i) {
        // The pause between two fetches is measured from the backend's own time stamps, not from
        // this process's clock.
        const qint64 pause = requests.at(i).toObject().value(QStringLiteral("time_ms")).toInteger() -
                             requests.at(i - 1).toObject().value(QStringLiteral("time_ms")).toInteger();
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(pause >= expectedPauses.at(i - 1) * 95 / 100 - 5,
                 qPrintable(QStringLiteral("retry %1 came after %2 ms").arg(i).arg(pause)));
    }
    const QStringList messages = messagesSince(mark);
    QCOMPARE(messages.filter(line).size(), 4);
    QVERIFY(messages.contains(QStringLiteral("received server list - count: 3")));
    // The fetched list resets the series to its first delay.
    QCOMPARE(helper()->nextRetryDelay(), 100ms);
    QVERIFY(!helper()->isRetryPending());
}

void TestServersHelper::retryDelayIsCappedAndResetByAFetchedList()
{
    UserPreferences().setAllSavedServers(QList<ServerModel>());
    QVERIFY(m_backend.addFault(fault({{QStringLiteral("drop"), true}, {QStringLiteral("count"), 6}})));
    configure();
    ServersHelper *servers = helper();
    // The defaults: one second first.
    QCOMPARE(servers->nextRetryDelay(), 1000ms);
    servers->setRetryDelays(10ms, 40ms);

    // The delay each failed fetch is about to wait, read when it logs its failure.
    QList<std::chrono::milliseconds> delays;
    QObject observer;
    // Each new log line is checked. A fetch failure line has just been written, so nextRetryDelay
    // at that moment is the pause that failure will wait.
    NotificationCenter::observe(&NotificationCenter::newLog, &observer, [&delays, servers] {
        // One entry before the current mark is the newest log line.
        const QStringList last = messagesSince(logMark() - 1);
        if (!last.isEmpty() &&
            last.constFirst().startsWith(QStringLiteral("error while fetching server list - "))) {
            delays.append(servers->nextRetryDelay());
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 1, 15'000);
    // Six failures double 10 to 20 to 40, then stay at the 40 ms cap.
    QCOMPARE(delays, (QList<std::chrono::milliseconds>{10ms, 20ms, 40ms, 40ms, 40ms, 40ms}));

    // The list that finally came resets the series.
    QCOMPARE(servers->nextRetryDelay(), 10ms);
    QVERIFY(!servers->isRetryPending());
    // Six failed requests plus the one that succeeded.
    QCOMPARE(m_backend.requests(serversPath).size(), 7);
}

// With a cached list, a server error falls back to it. The cache stays as it was, the coordinator
// gets the cached server, and no retry is scheduled even though the fault would fail two more
// requests.
void TestServersHelper::failureWithCachedServersKeepsThem()
{
    const QList<ServerModel> cached{server(21, QStringLiteral("Cached"), QStringLiteral("Oslo"))};
    UserPreferences().setAllSavedServers(cached);
    QVERIFY(m_backend.addFault(fault({{QStringLiteral("status"), 500}, {QStringLiteral("count"), 3}})));
    const qsizetype mark = logMark();
    configureAndWaitForFetch();
    QCOMPARE(UserPreferences().allSavedServers().value_or(QList<ServerModel>()), cached);
    QCOMPARE(m_coordinator->servers(), cached);
    QVERIFY(!helper()->isRetryPending());
    QVERIFY(messagesSince(mark).contains(QStringLiteral("received server list - count: 1")));
}

void TestServersHelper::emptyFetchedListReplacesCacheAndClearsFavourites()
{
    const ServerModel oslo = server(21, QStringLiteral("Oslo 1"), QStringLiteral("Oslo"));
    const ServerModel rome = server(22, QStringLiteral("Rome 1"), QStringLiteral("Rome"));
    UserPreferences().setAllSavedServers(QList<ServerModel>{oslo, rome});
    configureAndWaitForFetch();
    // Both cached servers are made favourites so that the empty list can be seen clearing them.
    helper()->addToFavourites(oslo);
    helper()->addToFavourites(rome);

    QVERIFY(m_backend.addFault(
        fault({{QStringLiteral("status"), 200}, {QStringLiteral("body"), emptyListBody}})));
    const qsizetype mark = logMark();
    helper()->fetchServers();
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->serverListChanges, 2, 15'000);
    // The saved value is an empty list, not an absent one: the empty reply replaced the cache.
    QCOMPARE(UserPreferences().allSavedServers(), std::optional(QList<ServerModel>()));
    QVERIFY(helper()->favouriteServers().isEmpty());
    QString missing;
    // Each favourite is removed and logged before the new count is reported.
    QVERIFY2(containsInOrder(messagesSince(mark),
                             {QStringLiteral("server Oslo/127.0.0.21 successfully removed from favorites"),
                              QStringLiteral("server Rome/127.0.0.22 successfully removed from favorites"),
                              QStringLiteral("received server list - count: 0")},
                             &missing),
             qPrintable(missing));
    // An empty fetched list is a result, not a failure, so no retry follows.
    QVERIFY(!helper()->isRetryPending());
}

void TestServersHelper::selectionWhoseServerDisappearedPicksAnother()
{
    // The stored selection names id 99, which the backend's list does not contain.
    UserPreferences().setSelectedServer(server(99, QStringLiteral("Gone"), QStringLiteral("Nowhere")));
    configureAndWaitForFetch();
    const std::optional<ServerModel> picked = helper()->selectedServer();
    QVERIFY(picked);
    // The replacement is picked from the fetched list, so any of the backend's three ids is
    // accepted.
    QVERIFY(QList<qint64>({11, 12, 13}).contains(picked->id));
    // The pick is written back, so later reads return the same server.
    QCOMPARE(UserPreferences().selectedServer().value_or(ServerModel()).id, picked->id);
    // Fixed from then on.
    QCOMPARE(helper()->selectedServer()->id, picked->id);
}

void TestServersHelper::selectionReturnsTheListsCopy()
{
    configureAndWaitForFetch();
    // Id 12 exists in the fetched list, but this stored copy has an outdated name and city.
    ServerModel stale = server(12, QStringLiteral("Old name"), QStringLiteral("Old city"));
    UserPreferences().setSelectedServer(stale);
    const std::optional<ServerModel> selected = helper()->selectedServer();
    QVERIFY(selected);
    // The selection is matched by id and returned as the fetched list holds it.
    QCOMPARE(selected->name, QStringLiteral("Amsterdam 1"));
    // Reading the selection does not rewrite the stored copy.
    QCOMPARE(UserPreferences().selectedServer()->name, QStringLiteral("Old name"));
}

void TestServersHelper::noSelectionWithEmptyCache()
{
    // Without a count, every fetch is dropped, so no list is ever saved.
    QVERIFY(m_backend.addFault(fault({{QStringLiteral("drop"), true}})));
    configure();
    // Hour-long delays keep the retry pending for the whole test, so no further fetch interferes
    // with it.
    helper()->setRetryDelays(1h, 1h);
    QTRY_VERIFY_WITH_TIMEOUT(helper()->isRetryPending(), 15'000);

    // Reading the selection, as the screens do while polling, neither writes nor logs.
    const qsizetype mark = logMark();
    for (int read = 0; read < 3; ++read)
        QVERIFY(!helper()->selectedServer());
    QCOMPARE(messagesSince(mark), QStringList());
    // With no servers to pick from, the selection key is never created.
    QVERIFY(!AppSettings::open(QString())->contains(UserPreferences::selectedServerKey));

    // A helper that was given no storage also reports no selection.
    ServersHelper withoutStorage;
    QVERIFY(!withoutStorage.selectedServer());
}

void TestServersHelper::selectServerLogsAndStores_data()
{
    // "automatic" is the value written under connectVPNWithAutoServerKey; an invalid QVariant
    // means the key stays unset.
    QTest::addColumn<QVariant>("automatic");
    QTest::addColumn<QString>("firstLine");

    // An unset key reads like false: the selection is logged as CUSTOM.
    QTest::newRow("unset") << QVariant() << QStringLiteral("Successfully set new CUSTOM server");
    QTest::newRow("false") << QVariant(false) << QStringLiteral("Successfully set new CUSTOM server");
    QTest::newRow("true") << QVariant(true) << QStringLiteral("Successfully set new OPTIMAL server");
}

void TestServersHelper::selectServerLogsAndStores()
{
    QFETCH(QVariant, automatic);
    QFETCH(QString, firstLine);

    // The unset row writes nothing, so the helper falls back to its default.
    if (automatic.isValid()) {
        AppSettings::open(QString())->setValue(ServersHelper::connectVPNWithAutoServerKey, automatic);
    }
    configureAndWaitForFetch();
    ServerModel paris = server(12, QStringLiteral("Paris 1"), QStringLiteral("Paris"));
    // The address differs from the list's copy. The log line and the stored value therefore show
    // that both come from the argument.
    paris.ip = QStringLiteral("10.1.2.3");
    const qsizetype mark = logMark();
    helper()->selectServer(paris);
    // The first three lines after the mark are the kind line, the name with its address, and the
    // id.
    QCOMPARE(messagesSince(mark).mid(0, 3),
             (QStringList{firstLine, QStringLiteral("Server name: Paris/10.1.2.3"),
                          QStringLiteral("Server ID: 12")}));
    QCOMPARE(UserPreferences().selectedServer()->ip, QStringLiteral("10.1.2.3"));
    // The coordinator applied it: the screen shows the selection as it is in the list.
    QVERIFY(m_screen->shownLocation);
    // Id 12 shows that the coordinator's screen was updated with this selection.
    QCOMPARE(m_screen->shownLocation->id, 12);
}

void TestServersHelper::setConnectedServerLogs()
{
    configureAndWaitForFetch();
    const ServerModel paris = server(12, QStringLiteral("Paris 1"), QStringLiteral("Paris"));
    const qsizetype mark = logMark();
    helper()->setConnectedServer(paris);
    // Clearing the connected server is logged separately as the NIL line.
    helper()->setConnectedServer(std::nullopt);
    QVERIFY(containsInOrder(messagesSince(mark),
                            {QStringLiteral("successfully set new connected server"),
                             QStringLiteral("server name: Paris/127.0.0.12"), QStringLiteral("server ID: 12"),
                             QStringLiteral("successfully set new connected server to NIL")}));
    // A cleared connected server is stored as the JSON text null, not removed.
    QCOMPARE(AppSettings::open(QString())->value(UserPreferences::connectedServerKey).toByteArray(),
             QByteArrayLiteral("null"));
}

void TestServersHelper::favouritesKeepDuplicatesAndSortByName()
{
    // A helper without a coordinator; favourites go straight to the settings file.
    ServersHelper servers;
    const ServerModel zurich = server(11, QStringLiteral("Zurich 1"), QStringLiteral("Zurich"));
    const ServerModel amsterdam = server(12, QStringLiteral("Amsterdam 1"), QStringLiteral("Amsterdam"));
    const qsizetype mark = logMark();
    servers.addToFavourites(zurich);
    servers.addToFavourites(amsterdam);
    servers.addToFavourites(zurich);
    // Adding Zurich twice keeps both copies, and the list is sorted by name, so Amsterdam comes
    // first.
    QCOMPARE(servers.favouriteServers(), (QList<ServerModel>{amsterdam, zurich, zurich}));
    QVERIFY(messagesSince(mark).contains(
        QStringLiteral("server Zurich/127.0.0.11 successfully saved to favorites")));

    // Removing Zurich takes out both copies, leaving Amsterdam alone.
    servers.removeFromFavourites(zurich);
    QCOMPARE(servers.favouriteServers(), QList<ServerModel>{amsterdam});
    QVERIFY(messagesSince(mark).contains(
        QStringLiteral("server Zurich/127.0.0.11 successfully removed from favorites")));
    // Stored as the wire form of a server list.
    const QString stored =
        AppSettings::open(QString())->value(ServersHelper::favouriteServerListKey).toString();
    // The stored string decodes with ServerModel::decodeList, the same as a server list.
    QCOMPARE(ServerModel::decodeList(stored.toUtf8()).value_or(QList<ServerModel>()),
             QList<ServerModel>{amsterdam});
}

void TestServersHelper::unreadableFavouritesReadAsNone()
{
    // A truncated JSON array that cannot be decoded.
    AppSettings::open(QString())->setValue(ServersHelper::favouriteServerListKey,
                                           QStringLiteral("[{\"id\":"));
    ServersHelper servers;
    const qsizetype mark = logMark();
    // Each read decodes the stored value again and logs its failure, and the broken value is not
    // rewritten, so two reads give two error lines.
    QVERIFY(servers.favouriteServers().isEmpty());
    QVERIFY(servers.favouriteServers().isEmpty());
    QCOMPARE(
        messagesSince(mark).filter(QStringLiteral("error while decoding favorite server list - ")).size(), 2);

    // The next change overwrites the broken value.
    const ServerModel oslo = server(21, QStringLiteral("Oslo 1"), QStringLiteral("Oslo"));
    // Adding a favourite starts from the empty list that the broken value read as.
    servers.addToFavourites(oslo);
    QCOMPARE(servers.favouriteServers(), QList<ServerModel>{oslo});
}

void TestServersHelper::handleConfigResponse_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("succeeds");
    // The text that the failure callback should receive. An empty optional means the failure
    // carries no message.
    QTest::addColumn<std::optional<QString>>("message");
    // Whether handling the reply removes the stored config key.
    QTest::addColumn<bool>("forgetsConfig");

    QTest::newRow("200 with config")
        << QByteArrayLiteral(
               R"({"code":200,"errors":[],"data":{"id":1,"way":"ipsec_eap","is_active":true,)"
               R"("config":{"username":"u","password":"p","ip":"10.0.0.1","domain":"d"},"key_id":2}})")
        << true << std::optional<QString>() << false;
    // A success code without data is a failure with no message, and the stored config is dropped.
    QTest::newRow("200 without config") << QByteArrayLiteral(R"({"code":200,"errors":[],"data":null})")
                                        << false << std::optional<QString>() << true;
    // The message comes from the first error only; the second is ignored.
    QTest::newRow("403 key expired")
        << QByteArrayLiteral(
               R"({"code":403,"errors":[{"message":"Key expired","reason":"expired"},{"message":"x","reason":"y"}]})")
        << false << std::optional<QString>(QStringLiteral("Key expired")) << false;
    QTest::newRow("400 without errors")
        << QByteArrayLiteral(R"({"code":400,"errors":[]})") << false << std::optional<QString>() << false;
    // When the errors list is empty, the envelope's own message is passed on.
    QTest::newRow("403 with only the envelope's message")
        << QByteArrayLiteral(R"({"code":403,"message":"Key expired","errors":[]})") << false
        << std::optional<QString>(QStringLiteral("Key expired")) << false;
    // A tunnel address with extra text after it is rejected. It fails without a message and keeps
    // the stored config.
    QTest::newRow("tunnel address that is no address")
        << QByteArrayLiteral(
               R"({"code":200,"errors":[],"data":{"id":1,"way":"ipsec_eap","is_active":true,)"
               R"("config":{"username":"u","password":"p","ip":"10.0.0.1 --up x","domain":"d"},"key_id":2}})")
        << false << std::optional<QString>() << false;
}

void TestServersHelper::handleConfigResponse()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, succeeds);
    QFETCH(std::optional<QString>, message);
    QFETCH(bool, forgetsConfig);

    // Each reply must decode, so every row tests the handling and not the parsing.
    const std::optional<ConnectionConfigResponseModel> model = ConnectionConfigResponseModel::decode(reply);
    QVERIFY(model);
    // A stored value seeded first lets the test see whether the handler removes it.
    AppSettings::open(QString())->setValue(ServersHelper::serverConfigDataKey, QByteArrayLiteral("old"));
    ServersHelper servers;
    // Storage is set because a helper without it leaves the stored config alone (see
    // handleConfigFailureForgetsStoredConfig).
    servers.setStorage(std::make_shared<UserPreferences>());
    std::optional<ServerConfigModel> config;
    // The outer optional records that the failure callback ran; the inner one is the message it
    // received.
    std::optional<std::optional<QString>> failure;
    servers.handleConfigResponse(
        *model, [&failure](const std::optional<QString> &text) { failure = text; },
        [&config](const ServerConfigModel &received) { config = received; });
    // Exactly one of the two callbacks runs for each reply.
    QCOMPARE(config.has_value(), succeeds);
    QCOMPARE(failure.has_value(), !succeeds);
    if (succeeds) {
        QCOMPARE(config->username, QStringLiteral("u"));
        QCOMPARE(config->ip, QStringLiteral("10.0.0.1"));
    } else {
        QCOMPARE(*failure, message);
    }
    QCOMPARE(AppSettings::open(QString())->contains(ServersHelper::serverConfigDataKey), !forgetsConfig);
}

void TestServersHelper::shortListPutsFavouritesThenTheBestFirst()
{
    // Six servers, of which only four have a ping level.
    QList<ServerModel> servers;
    for (qint64 id = 1; id <= 6; ++id)
        servers.append(server(id, QStringLiteral("S%1").arg(id), QStringLiteral("C%1").arg(id)));
    const QList<ServerPingModel> pings{{2, SignalLevelType::weak},
                                       {3, SignalLevelType::excellent},
                                       {5, SignalLevelType::excellent},
                                       {6, SignalLevelType::good}};
    const auto ids = [](const QList<ServerModel> &list) {
        QList<qint64> result;
        for (const ServerModel &model : list)
            result.append(model.id);
        return result;
    };
    // Favourite 4 comes first. Then come the excellent servers 3 and 5, then the good one, 6. The
    // limit of 4 cuts the list there.
    QCOMPARE(ids(ServerOrdering::shortList(servers, {servers.at(3)}, pings, 4)), (QList<qint64>{4, 3, 5, 6}));
    // Without favourites, the order is excellent 3 and 5, good 6, weak 2, then the unpinged 1 and
    // 4 in list order.
    QCOMPARE(ids(ServerOrdering::shortList(servers, {}, pings, 10)), (QList<qint64>{3, 5, 6, 2, 1, 4}));
    // Without pings, the list order is kept and cut to the limit.
    QCOMPARE(ids(ServerOrdering::shortList(servers, {}, {}, 2)), (QList<qint64>{1, 2}));
}

void TestServersHelper::handleConfigFailureForgetsStoredConfig()
{
    // All three keys are seeded, so the test can see whether the stored configuration is cleared
    // as a whole.
    const QStringList keys{ServersHelper::serverConfigDataKey, ServersHelper::certificateIssuerNameKey,
                           ServersHelper::vpnLocalIdentifierKey};
    for (const QString &key : keys) {
        AppSettings::open(QString())->setValue(key, QStringLiteral("old"));
    }
    int failures = 0;
    ServersHelper withoutStorage;
    // Without storage, the failure is still reported, with no message, but nothing stored is
    // touched.
    withoutStorage.handleConfigFailure([&failures](const std::optional<QString> &text) {
        QVERIFY(!text);
        ++failures;
    });
    for (const QString &key : keys) {
        QVERIFY(AppSettings::open(QString())->contains(key));
    }
    ServersHelper servers;
    servers.setStorage(std::make_shared<UserPreferences>());
    // With storage, the same call removes every one of the three keys.
    servers.handleConfigFailure([&failures](const std::optional<QString> &) { ++failures; });
    for (const QString &key : keys) {
        QVERIFY(!AppSettings::open(QString())->contains(key));
    }
    // Each handler call ran its callback exactly once.
    QCOMPARE(failures, 2);
}

QTEST_GUILESS_MAIN(TestServersHelper)
#include "tst_servershelper.moc"
