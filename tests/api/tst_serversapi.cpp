// The server catalogue on the authorised session, against the sandbox backend: the interceptor's
// bearer header, 5xx retries, token renewal and its bounds, status validation, decoding, and the
// mapping of failures to NetworkError.

#include "ApiTestHelpers.h"
#include "SandboxBackend.h"
#include "TestSupport.h"
#include "api/APIManager.h"
#include "api/BackendEnvironment.h"
#include "api/HttpSession.h"
#include "api/NetworkHelper.h"
#include "api/NetworkRequestInterceptor.h"
#include "api/ServersAPIService.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Paths as the sandbox logs them; connectPath embeds demoCode and the ipsec_eap way, so it has to
// change along with either of them.
const QString serversPath = QStringLiteral("/api/v2/servers/list/");
const QString refreshPath = QStringLiteral("/api/v2/token/refresh/");
const QString demoCode = QStringLiteral("ULVEX-DEMO-2026");
const QString connectPath = QStringLiteral("/api/v2/keys/own/ULVEX-DEMO-2026/connect/ipsec_eap/");

// For the server list, the failure callback gets the mapped NetworkError, while ConfigOutcome
// below keeps the full ApiError.
struct ServersOutcome
{
    int successes = 0;
    int failures = 0;
    // Combined with && in each callback, so a single callback off the main thread keeps it false.
    bool mainThread = true;
    std::optional<ServersResponseModel> model;
    std::optional<NetworkError> error;
    int calls() const { return successes + failures; }
};

struct ConfigOutcome
{
    int successes = 0;
    int failures = 0;
    bool mainThread = true;
    std::optional<ConnectionConfigResponseModel> model;
    std::optional<ApiError> error;
    int calls() const { return successes + failures; }
};

// Sets only the id and ip; the 200 credentials row expects this same ip in the returned config.
ServerModel serverWithId(qint64 id)
{
    ServerModel server;
    server.id = id;
    server.ip = QStringLiteral("10.251.0.1");
    return server;
}

} // namespace

class TestServersApi final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void serverList_data();
    void serverList();
    void bearerHeaderIsSentExactlyOnce();
    void noBearerHeaderWithoutToken();
    void detectorUrlNeverCarriesBearer();
    void renewalRetriesWithNewTokensAndStoresThem();
    void unauthorizedWithoutRefreshTokenSkipsRenewal();
    void concurrentUnauthorizedRepliesShareOneRenewal();
    void serverErrorRetriesWaitTheRealDelay();
    void transferTimeoutEndsTheRequest();
    void replyAfterReleaseCallsNothing();
    void keptConnectionsEndWhenTheTunnelChanges();

    void connectionConfig_data();
    void connectionConfig();
    void connectionConfigNeedsCodeAndServer_data();
    void connectionConfigNeedsCodeAndServer();
    void accessCodeIsOnePathSegment();
    void dotSegmentCodeIsNotSent();

    void mapToNetworkError_data();
    void mapToNetworkError();
    void networkErrorDescriptionIsLocalised();

private:
    ServersOutcome fetchServers();
    ConfigOutcome fetchConfig();

    SandboxBackend m_backend;
    // Read through the selected-server source installed in initTestCase; init sets it to server 1,
    // and tests may change or clear it before fetching.
    std::optional<ServerModel> m_selected;
    // Counts posts of the unauthorized notification; init sets it back to 0.
    int m_unauthorizedPosts = 0;
};

void TestServersApi::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_backend.start());
    m_backend.exportClientEnvironment();
    // Wiping the session keychain keeps tokens from an earlier run out of these tests.
    UserDataManager::makeSessionKeychain()->wipeKeychain();
    // A short retry delay lets retry rows finish quickly; init sets it again because
    // serverErrorRetriesWaitTheRealDelay switches to the default.
    APIManager::interceptor().setRetryDelay(20ms);
    // The source captures this, so cleanupTestCase clears it before the test object goes away.
    ServersAPIService::setSelectedServerSource([this] { return m_selected; });
    NotificationCenter::observe(&NotificationCenter::unauthorized, this, [this] { ++m_unauthorizedPosts; });
}

void TestServersApi::init()
{
    QVERIFY(m_backend.reset());
    // Each test starts signed in with fresh tokens. The request log is cleared afterwards so the
    // sign-in traffic is not counted by the checks.
    UserDataManager::shared().clearSession();
    QVERIFY(ApiTest::signIn(demoCode));
    QVERIFY(m_backend.clearRequests());
    m_selected = serverWithId(1);
    m_unauthorizedPosts = 0;
    APIManager::interceptor().setRetryDelay(20ms);
    // Restored because transferTimeoutEndsTheRequest shortens it on the shared session.
    APIManager::session().setTransferTimeout(HttpSession::defaultTransferTimeout);
}

void TestServersApi::cleanupTestCase()
{
    ServersAPIService::setSelectedServerSource({});
    m_backend.stop();
}

// Sends one ipsec_eap list request through a fresh service and waits up to 30 s for either
// callback; the service lives until the wait ends.
ServersOutcome TestServersApi::fetchServers()
{
    ServersOutcome outcome;
    ServersAPIService service;
    service.getServers(
        ServerConnectType::ipsec_eap,
        [&](const ServersResponseModel &model) {
            ++outcome.successes;
            outcome.mainThread = outcome.mainThread && ApiTest::onMainThread();
            outcome.model = model;
        },
        [&](NetworkError error) {
            ++outcome.failures;
            outcome.mainThread = outcome.mainThread && ApiTest::onMainThread();
            outcome.error = error;
        });
    // The caller checks the count of calls; a missing callback shows there.
    static_cast<void>(QTest::qWaitFor([&] { return outcome.calls() > 0; }, 30'000));
    return outcome;
}

// Needs the stored code and the selected server; without either it fails locally, as
// connectionConfigNeedsCodeAndServer checks.
ConfigOutcome TestServersApi::fetchConfig()
{
    ConfigOutcome outcome;
    ServersAPIService service;
    service.getConnectionConfig(
        [&](const ConnectionConfigResponseModel &model) {
            ++outcome.successes;
            outcome.mainThread = outcome.mainThread && ApiTest::onMainThread();
            outcome.model = model;
        },
        [&](const ApiError &error) {
            ++outcome.failures;
            outcome.mainThread = outcome.mainThread && ApiTest::onMainThread();
            outcome.error = error;
        });
    // The caller checks the count of calls; a missing callback shows there.
    static_cast<void>(QTest::qWaitFor([&] { return outcome.calls() > 0; }, 30'000));
    return outcome;
}

void TestServersApi::serverList_data()
{
    // Per row: backend faults, the outcome, the NetworkError compared on failure, the item count,
    // the number of list and refresh requests, and the unauthorized notifications posted.
    QTest::addColumn<QJsonArray>("faults");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("expectedError");
    QTest::addColumn<int>("expectedItems"); // -1: reply without a list
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("renewals");
    QTest::addColumn<int>("unauthorizedPosts");

    const QString envelope400 = QStringLiteral(
        R"({"code":400,"message":"bad","errors":[{"message":"bad","reason":"bad"}],"data":{"items":[]}})");
    const QString unknownWay = QStringLiteral(
        R"({"code":200,"data":{"items":[{"id":9,"name":"n","ip":"192.0.2.9","country_code":"FR","city":"c",)"
        R"("icon":"i","ways":["wireguard"],"is_default":false}]}})");
    // Placeholder for success rows; the error column is only compared when the request fails.
    const auto none = NetworkError::unknown;

    // The sandbox's default catalogue holds four servers.
    QTest::newRow("200 with the catalogue") << QJsonArray() << true << int(none) << 4 << 1 << 0 << 0;
    // A reply without an items list still decodes; items is then empty, shown by -1.
    QTest::newRow("200 without items")
        << QJsonArray{ApiTest::fault(serversPath, 200, QStringLiteral(R"({"code":200,"data":{}})"))} << true
        << int(none) << -1 << 1 << 0 << 0;
    // A fault count of 2 answers 503 twice, then the normal reply: three sends and a success.
    QTest::newRow("503 503 200") << QJsonArray{ApiTest::fault(serversPath, 503, QStringLiteral("busy"), 2)}
                                 << true << int(none) << 4 << 3 << 0 << 0;
    // Three 500s use up the retries, so there are three sends and the unacceptable status maps to
    // technicalErrorOnClientSide.
    QTest::newRow("500 three times") << QJsonArray{ApiTest::fault(serversPath, 500, QStringLiteral("down"),
                                                                  3)}
                                     << false << int(NetworkError::technicalErrorOnClientSide) << 0 << 3 << 0
                                     << 0;
    // Client errors such as 404 and 400 are sent once: only 5xx statuses are retried.
    QTest::newRow("404 is not retried")
        << QJsonArray{ApiTest::fault(serversPath, 404, QStringLiteral(R"({"code":404})"))} << false
        << int(NetworkError::technicalErrorOnClientSide) << 0 << 1 << 0 << 0;
    QTest::newRow("400 with an envelope")
        << QJsonArray{ApiTest::fault(serversPath, 400, envelope400)} << false
        << int(NetworkError::technicalErrorOnClientSide) << 0 << 1 << 0 << 0;
    // A 200 whose body is not JSON, or is empty, maps to errorParsingJson.
    QTest::newRow("200 with an error page")
        << QJsonArray{ApiTest::fault(serversPath, 200, QStringLiteral("<html>"))} << false
        << int(NetworkError::errorParsingJson) << 0 << 1 << 0 << 0;
    // The server stays in the reply (without the unknown way); the server list manager decides.
    QTest::newRow("200 with an unknown way")
        << QJsonArray{ApiTest::fault(serversPath, 200, unknownWay)} << true << int(none) << 1 << 1 << 0 << 0;
    QTest::newRow("200 with an empty body")
        << QJsonArray{ApiTest::fault(serversPath, 200, QString())} << false
        << int(NetworkError::errorParsingJson) << 0 << 1 << 0 << 0;
    // One 401 leads to one renewal and a resend with the new token: two sends, then success.
    QTest::newRow("401 then renewal") << QJsonArray{ApiTest::fault(serversPath, 401, QStringLiteral("{}"))}
                                      << true << int(none) << 4 << 2 << 1 << 0;
    // With endless 401s the client renews twice, sends three times, then gives up with one
    // unauthorized notification.
    QTest::newRow("401 storm is bounded")
        << QJsonArray{ApiTest::fault(serversPath, 401, QStringLiteral("{}"), 100)} << false
        << int(NetworkError::unknown) << 0 << 3 << 2 << 1;
    // A refused renewal, or a renewal reply without both tokens, ends at once with one send and
    // one notification.
    QTest::newRow("401 and renewal refused")
        << QJsonArray{ApiTest::fault(serversPath, 401, QStringLiteral("{}")),
                      ApiTest::fault(refreshPath, 401, QStringLiteral(R"({"code":"token_not_valid"})"))}
        << false << int(NetworkError::unknown) << 0 << 1 << 1 << 1;
    QTest::newRow("401 and renewal without tokens")
        << QJsonArray{ApiTest::fault(serversPath, 401, QStringLiteral("{}")),
                      ApiTest::fault(refreshPath, 200, QStringLiteral(R"({"access":"only-access"})"))}
        << false << int(NetworkError::unknown) << 0 << 1 << 1 << 1;
    // A dropped connection is not retried and maps to unknown.
    QTest::newRow("dropped connection")
        << QJsonArray{QJsonObject{{QStringLiteral("path"), serversPath}, {QStringLiteral("drop"), true}}}
        << false << int(NetworkError::unknown) << 0 << 1 << 0 << 0;
}

void TestServersApi::serverList()
{
    QFETCH(QJsonArray, faults);
    QFETCH(bool, succeeds);
    QFETCH(int, expectedError);
    QFETCH(int, expectedItems);
    QFETCH(int, sends);
    QFETCH(int, renewals);
    QFETCH(int, unauthorizedPosts);
    // Taken before the request so the test can confirm the refresh token is untouched when no
    // renewal runs.
    const std::optional<QString> tokensBefore = UserDataManager::shared().refreshToken();
    if (!faults.isEmpty()) {
        QVERIFY(m_backend.addFaults(faults));
    }

    const ServersOutcome outcome = fetchServers();

    QCOMPARE(outcome.calls(), 1);
    QVERIFY(outcome.mainThread);
    QCOMPARE(outcome.successes == 1, succeeds);
    if (succeeds) {
        QCOMPARE(outcome.model->data.items.has_value(), expectedItems >= 0);
        if (expectedItems >= 0) {
            QCOMPARE(outcome.model->data.items->size(), expectedItems);
        }
    } else {
        QCOMPARE(int(*outcome.error), expectedError);
    }
    const QJsonArray sent = m_backend.requests(serversPath);
    QCOMPARE(sent.size(), sends);
    // Every send, including 5xx retries and resends after renewal, keeps the GET method and the
    // ways=ipsec_eap query.
    for (const QJsonValue &request : sent) {
        QCOMPARE(request.toObject().value(QLatin1StringView("query")).toString(),
                 QStringLiteral("ways=ipsec_eap"));
        QCOMPARE(request.toObject().value(QLatin1StringView("method")).toString(), QStringLiteral("GET"));
    }
    QCOMPARE(m_backend.requests(refreshPath).size(), renewals);
    QCOMPARE(m_unauthorizedPosts, unauthorizedPosts);
    // Only compared when no renewal ran, because a renewal replaces the stored tokens.
    if (renewals == 0) {
        QCOMPARE(UserDataManager::shared().refreshToken(), tokensBefore);
    }
}

void TestServersApi::bearerHeaderIsSentExactlyOnce()
{
    // The access token from init's sign-in.
    const QString token = *UserDataManager::shared().accessToken();
    QCOMPARE(fetchServers().successes, 1);
    const QJsonObject request = m_backend.requests(serversPath).first().toObject();
    QCOMPARE(ApiTest::authorizationCount(request), 1);
    // The sandbox logs a digest of the Authorization header, so the expected header is digested
    // the same way.
    QCOMPARE(ApiTest::authorizationDigest(request),
             SandboxBackend::digest(QStringLiteral("Bearer ") + token));
}

void TestServersApi::noBearerHeaderWithoutToken()
{
    UserDataManager::shared().clearSession();
    const ServersOutcome outcome = fetchServers();
    // The backend refuses the anonymous request and no renewal is possible.
    QCOMPARE(outcome.error, NetworkError::unknown);
    const QJsonArray sent = m_backend.requests(serversPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(ApiTest::authorizationCount(sent.first().toObject()), 0);
    QCOMPARE(m_backend.requests(refreshPath).size(), 0);
    QCOMPARE(m_unauthorizedPosts, 1);
}

void TestServersApi::detectorUrlNeverCarriesBearer()
{
    // Sent straight through the session while signed in, so only the interceptor's URL check keeps
    // the bearer off the detector request.
    std::optional<HttpResponse> response;
    HttpRequest request;
    request.url = BackendEnvironment::detectorUrl();
    APIManager::session().send(request, [&](const HttpResponse &reply) { response = reply; });
    QTRY_VERIFY_WITH_TIMEOUT(response.has_value(), 10'000);
    QCOMPARE(response->status, 200);
    const QJsonArray sent = m_backend.requests(BackendEnvironment::detectorEndpoint);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(ApiTest::authorizationCount(sent.first().toObject()), 0);
}

void TestServersApi::renewalRetriesWithNewTokensAndStoresThem()
{
    const QString oldAccess = *UserDataManager::shared().accessToken();
    const QString oldRefresh = *UserDataManager::shared().refreshToken();
    // Expiring the access token makes the first list request return 401.
    QVERIFY(m_backend.expireTokens(QStringLiteral("access")));

    QCOMPARE(fetchServers().successes, 1);

    const QString newAccess = *UserDataManager::shared().accessToken();
    const QString newRefresh = *UserDataManager::shared().refreshToken();
    QVERIFY(newAccess != oldAccess);
    QVERIFY(newRefresh != oldRefresh);
    const QJsonArray sent = m_backend.requests(serversPath);
    QCOMPARE(sent.size(), 2);
    // The first send carries the old bearer and the resend the new one, so the resend uses the
    // renewed token.
    QCOMPARE(ApiTest::authorizationDigest(sent.at(0).toObject()),
             SandboxBackend::digest(QStringLiteral("Bearer ") + oldAccess));
    QCOMPARE(ApiTest::authorizationDigest(sent.at(1).toObject()),
             SandboxBackend::digest(QStringLiteral("Bearer ") + newAccess));
    const QJsonArray renewals = m_backend.requests(refreshPath);
    QCOMPARE(renewals.size(), 1);
    // The sandbox logs the refresh field as sha256: plus a digest of the token, so the old refresh
    // token was sent, and the renewal itself carries no bearer.
    QCOMPARE(ApiTest::jsonBody(renewals.first().toObject()).value(QLatin1StringView("refresh")).toString(),
             QStringLiteral("sha256:") + SandboxBackend::digest(oldRefresh));
    QCOMPARE(ApiTest::authorizationCount(renewals.first().toObject()), 0);

    // A new process reads the renewed pair from the session store, once quitting has finished the
    // keyring writes.
    UserDataManager::shared().finishWrites();
    // A second manager on a new session keychain reads back only what was written to the store.
    UserDataManager reloaded(QString(), UserDataManager::makeSessionKeychain());
    QVERIFY(TestSupport::waitUntilLoaded(reloaded));
    QCOMPARE(reloaded.accessToken(), newAccess);
    QCOMPARE(reloaded.refreshToken(), newRefresh);
}

void TestServersApi::unauthorizedWithoutRefreshTokenSkipsRenewal()
{
    // The access token stays but cannot be renewed, so the 401 ends with no refresh request.
    UserDataManager::shared().setRefreshToken(std::nullopt);
    QVERIFY(m_backend.expireTokens(QStringLiteral("access")));

    const ServersOutcome outcome = fetchServers();

    QCOMPARE(outcome.error, NetworkError::unknown);
    QCOMPARE(m_backend.requests(serversPath).size(), 1);
    QCOMPARE(m_backend.requests(refreshPath).size(), 0);
    QCOMPARE(m_unauthorizedPosts, 1);
}

void TestServersApi::concurrentUnauthorizedRepliesShareOneRenewal()
{
    // The backend accepts each refresh token once; a slow renewal lets every 401 arrive during it.
    QVERIFY(m_backend.expireTokens(QStringLiteral("access")));
    QVERIFY(m_backend.addFault(
        QJsonObject{{QStringLiteral("path"), refreshPath}, {QStringLiteral("delay_ms"), 500}}));
    // Three requests are started together on one service; each gets a 401 while the delayed
    // renewal runs.
    constexpr int requests = 3;
    int successes = 0;
    int failures = 0;
    ServersAPIService service;
    for (int i = 0; i < requests; ++i) {
        service.getServers(
            ServerConnectType::ipsec_eap, [&](const ServersResponseModel &) { ++successes; },
            [&](NetworkError) { ++failures; });
    }
    QTRY_COMPARE_WITH_TIMEOUT(successes + failures, requests, 20'000);

    QCOMPARE(successes, requests);
    // One refresh request serves all three, and each request is sent twice: 2 × 3 = 6 list sends,
    // and no notification.
    QCOMPARE(m_backend.requests(refreshPath).size(), 1);
    QCOMPARE(m_backend.requests(serversPath).size(), 2 * requests);
    QCOMPARE(m_unauthorizedPosts, 0);
}

// A connection kept from before a tunnel came up or went down is not used again (it may lead nowhere
// now); a request running at that moment still ends with its reply.
void TestServersApi::keptConnectionsEndWhenTheTunnelChanges()
{
    // Counts the distinct client ports in the backend's log of list requests, which is the number
    // of connections used.
    const auto connectionsUsed = [this] {
        QSet<int> ports;
        for (const QJsonValue &request : m_backend.requests(serversPath))
            ports.insert(request.toObject().value(QLatin1StringView("remote_port")).toInt());
        return ports.size();
    };
    QCOMPARE(fetchServers().successes, 1);
    QCOMPARE(fetchServers().successes, 1);
    // Two fetches in a row reuse one kept connection.
    QCOMPARE(connectionsUsed(), 1);

    // The 300 ms delay keeps the next request in flight when the tunnel status notification is
    // posted.
    QVERIFY(m_backend.addFault(
        QJsonObject{{QStringLiteral("path"), serversPath}, {QStringLiteral("delay_ms"), 300}}));
    int successes = 0;
    int failures = 0;
    ServersAPIService service;
    service.getServers(
        ServerConnectType::ipsec_eap, [&](const ServersResponseModel &) { ++successes; },
        [&](NetworkError) { ++failures; });
    // Posting vpnStatus while the request waits must not cut it off: it still ends with success.
    QVERIFY(NotificationCenter::instance().post(NotificationName::vpnStatus));
    QTRY_COMPARE_WITH_TIMEOUT(successes + failures, 1, 10'000);
    QCOMPARE(successes, 1);

    QCOMPARE(fetchServers().successes, 1);
    // The fetch after the notification opens a new connection, bringing the count to two.
    QCOMPARE(connectionsUsed(), 2);
}

void TestServersApi::serverErrorRetriesWaitTheRealDelay()
{
    // With the default retry delay, the gap between consecutive sends, taken from the backend's
    // time_ms stamps, must be at least 4900 ms.
    APIManager::interceptor().setRetryDelay(NetworkRequestInterceptor::defaultRetryDelay);
    QVERIFY(m_backend.addFault(ApiTest::fault(serversPath, 503, QStringLiteral("busy"), 2)));

    QCOMPARE(fetchServers().successes, 1);

    const QJsonArray sent = m_backend.requests(serversPath);
    QCOMPARE(sent.size(), 3);
    for (int i = 1; i < sent.size(); ++i) {
        const qint64 gap = sent.at(i).toObject().value(QLatin1StringView("time_ms")).toInteger() -
                           sent.at(i - 1).toObject().value(QLatin1StringView("time_ms")).toInteger();
        QVERIFY2(gap >= 4900, qPrintable(QStringLiteral("resent after %1 ms").arg(gap)));
    }
}

void TestServersApi::transferTimeoutEndsTheRequest()
{
    // A 400 ms transfer timeout against a 30 s backend delay.
    APIManager::session().setTransferTimeout(400ms);
    QVERIFY(m_backend.addFault(
        QJsonObject{{QStringLiteral("path"), serversPath}, {QStringLiteral("delay_ms"), 30'000}}));

    std::optional<HttpResponse> response;
    HttpRequest request;
    request.url = BackendEnvironment::baseUrl() + serversPath;
    // The accepted status range is set on the raw request because this test sends straight through
    // the session.
    request.acceptableStatus = std::pair{200, 299};
    APIManager::session().send(request, [&](const HttpResponse &reply) { response = reply; });
    QTRY_VERIFY_WITH_TIMEOUT(response.has_value(), 10'000);

    // A transport failure is never retried: it ends as the retry failure around the timeout.
    QVERIFY(!response->status);
    QCOMPARE(response->error->kind, HttpClientError::Kind::requestRetryFailed);
    QCOMPARE(response->error->retryClientError->reason, HttpClientError::Reason::dataFileNil);
    QCOMPARE(response->error->underlying->kind, HttpClientError::Kind::sessionTaskFailed);
    QCOMPARE(response->error->underlying->transport.code, QNetworkReply::TimeoutError);
    QCOMPARE(m_backend.requests(serversPath).size(), 1);
    QVERIFY(m_backend.reset()); // releases the backend's waiting reply
}

void TestServersApi::replyAfterReleaseCallsNothing()
{
    // Two delayed answers: one for the released service's request and one for the fetch below, so
    // the first reply arrives after its service is gone.
    QVERIFY(m_backend.addFault(QJsonObject{{QStringLiteral("path"), serversPath},
                                           {QStringLiteral("delay_ms"), 300},
                                           {QStringLiteral("count"), 2}}));
    int releasedCalls = 0;
    {
        // The service is destroyed at the end of this block with its request still in flight; its
        // callbacks must never run.
        ServersAPIService released;
        released.getServers(
            ServerConnectType::ipsec_eap, [&](const ServersResponseModel &) { ++releasedCalls; },
            [&](NetworkError) { ++releasedCalls; });
    }
    // A second request with the same delay, sent after the first, ends after it.
    QCOMPARE(fetchServers().successes, 1);
    // Both requests must have reached the backend, and pending events are then processed, so a
    // late callback would have run before the count is checked.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend.requests(serversPath).size(), 2, 5000);
    QCoreApplication::processEvents();
    QCOMPARE(releasedCalls, 0);
}

void TestServersApi::connectionConfig_data()
{
    QTest::addColumn<qint64>("serverId");
    QTest::addColumn<QJsonArray>("faults");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("bodyCode");
    QTest::addColumn<QString>("firstReason"); // of the success model's errors; empty: none
    QTest::addColumn<bool>("hasConfig");
    QTest::addColumn<int>("errorKind");   // HttpClientError::Kind on failure
    // errorStatus is the HttpClientError status code, compared only when it is non-zero.
    QTest::addColumn<int>("errorStatus"); // the unacceptable status, 0 when none
    QTest::addColumn<int>("sends");

    const QJsonArray none;
    const int validation = int(HttpClientError::Kind::responseValidationFailed);
    const int serialization = int(HttpClientError::Kind::responseSerializationFailed);
    const int retryFailed = int(HttpClientError::Kind::requestRetryFailed);

    // Server 1 with no fault gives credentials; server 4 gives a 400 refusal that still decodes
    // into a success model with code 400 and reason server_not_found.
    QTest::newRow("200 with credentials")
        << qint64(1) << none << true << 200 << QString() << true << 0 << 0 << 1;
    QTest::newRow("400 refusal from the backend")
        << qint64(4) << none << true << 400 << QStringLiteral("server_not_found") << false << 0 << 0 << 1;
    // A 400 or 403 whose body is empty or lacks a code fails validation with that status; a 403 is
    // sent once.
    QTest::newRow("400 without a body")
        << qint64(1) << QJsonArray{ApiTest::fault(connectPath, 400, QString())} << false << 0 << QString()
        << false << validation << 400 << 1;
    QTest::newRow("400 with a body that does not decode")
        << qint64(1)
        << QJsonArray{ApiTest::fault(connectPath, 400, QStringLiteral(R"({"message":"no code"})"))} << false
        << 0 << QString() << false << validation << 400 << 1;
    QTest::newRow("403 is not retried")
        << qint64(1) << QJsonArray{ApiTest::fault(connectPath, 403, QStringLiteral("{}"))} << false << 0
        << QString() << false << validation << 403 << 1;
    // A 403 with a full envelope decodes as a success model with code 403 and no config.
    QTest::newRow("403 refusal with its reason")
        << qint64(1)
        << QJsonArray{ApiTest::fault(
               connectPath, 403,
               QStringLiteral(R"({"code":403,"message":"Key expired","errors":[{"message":"Key expired",)"
                              R"("reason":"key_expired"}],"data":null})"))}
        << true << 403 << QStringLiteral("key_expired") << false << 0 << 0 << 1;
    // 5xx is retried here too: three 503s mean three sends, then a validation failure carrying
    // 503.
    QTest::newRow("503 three times") << qint64(1)
                                     << QJsonArray{ApiTest::fault(connectPath, 503, QStringLiteral("x"), 3)}
                                     << false << 0 << QString() << false << validation << 503 << 3;
    // data null still decodes, as a success without a config.
    QTest::newRow("200 with data null")
        << qint64(1)
        << QJsonArray{ApiTest::fault(connectPath, 200, QStringLiteral(R"({"code":200,"data":null})"))} << true
        << 200 << QString() << false << 0 << 0 << 1;
    // A top-level array fails serialization; its status is not checked.
    QTest::newRow("200 that does not decode")
        << qint64(1) << QJsonArray{ApiTest::fault(connectPath, 200, QStringLiteral("[]"))} << false << 0
        << QString() << false << serialization << 0 << 1;
    // A refused renewal and a dropped connection both come back as requestRetryFailed after a
    // single send.
    QTest::newRow("401 and renewal refused")
        << qint64(1)
        << QJsonArray{ApiTest::fault(connectPath, 401, QStringLiteral("{}")),
                      ApiTest::fault(refreshPath, 401, QStringLiteral("{}"))}
        << false << 0 << QString() << false << retryFailed << 0 << 1;
    QTest::newRow("dropped connection")
        << qint64(1)
        << QJsonArray{QJsonObject{{QStringLiteral("path"), connectPath}, {QStringLiteral("drop"), true}}}
        << false << 0 << QString() << false << retryFailed << 0 << 1;
}

void TestServersApi::connectionConfig()
{
    QFETCH(qint64, serverId);
    QFETCH(QJsonArray, faults);
    QFETCH(bool, succeeds);
    QFETCH(int, bodyCode);
    QFETCH(QString, firstReason);
    QFETCH(bool, hasConfig);
    QFETCH(int, errorKind);
    QFETCH(int, errorStatus);
    QFETCH(int, sends);
    // Set before fetching because the service reads the selected server through the source
    // installed in initTestCase.
    m_selected = serverWithId(serverId);
    if (!faults.isEmpty()) {
        QVERIFY(m_backend.addFaults(faults));
    }

    const ConfigOutcome outcome = fetchConfig();

    QCOMPARE(outcome.calls(), 1);
    QVERIFY(outcome.mainThread);
    QCOMPARE(outcome.successes == 1, succeeds);
    if (succeeds) {
        QCOMPARE(outcome.model->base.code, bodyCode);
        QCOMPARE(outcome.model->data.has_value(), hasConfig);
        if (hasConfig) {
            QCOMPARE(outcome.model->data->config.username, QStringLiteral("demo-eap-user"));
            QCOMPARE(outcome.model->data->config.domain, QStringLiteral("vpn.ulvex.test"));
            QCOMPARE(outcome.model->data->config.ip, QStringLiteral("10.251.0.1"));
        }
        if (!firstReason.isEmpty()) {
            QCOMPARE(outcome.model->base.errors->first().reason, firstReason);
        }
    } else {
        const HttpClientError *error = outcome.error->httpClientError();
        QVERIFY(error != nullptr);
        QCOMPARE(int(error->kind), errorKind);
        if (errorStatus != 0) {
            QCOMPARE(error->statusCode, errorStatus);
        }
    }
    const QJsonArray sent = m_backend.requests(connectPath);
    QCOMPARE(sent.size(), sends);
    // Every row sends at least once, so the first logged request exists; it must be a JSON POST
    // naming the server id, with exactly one bearer.
    const QJsonObject first = sent.first().toObject();
    QCOMPARE(first.value(QLatin1StringView("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(ApiTest::jsonBody(first), QJsonObject({{QStringLiteral("server"), serverId}}));
    QCOMPARE(ApiTest::header(first).value(QLatin1StringView("content-type")).toArray().first().toString(),
             QStringLiteral("application/json"));
    QCOMPARE(ApiTest::authorizationCount(first), 1);
}

void TestServersApi::connectionConfigNeedsCodeAndServer_data()
{
    QTest::addColumn<bool>("withCode");
    QTest::addColumn<bool>("withServer");
    QTest::newRow("no stored code") << false << true;
    QTest::newRow("no selected server") << true << false;
}

void TestServersApi::connectionConfigNeedsCodeAndServer()
{
    QFETCH(bool, withCode);
    QFETCH(bool, withServer);
    if (!withCode) {
        // Clearing the session also removes the stored code.
        UserDataManager::shared().clearSession();
    }
    if (!withServer) {
        m_selected.reset();
    }

    const ConfigOutcome outcome = fetchConfig();

    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.successes, 0);
    // Either missing input fails with an empty domain and code 0 before anything is sent.
    const ApiError::EmptyDomainError *error = outcome.error->emptyDomainError();
    QVERIFY(error != nullptr);
    QCOMPARE(error->domain, QString());
    QCOMPARE(error->code, 0);
    QVERIFY(m_backend.requests().isEmpty());
}

void TestServersApi::accessCodeIsOnePathSegment()
{
    // A code with slash, question mark and hash characters has to stay inside one path segment.
    UserDataManager::shared().storeCode(QStringLiteral("../x?y#z"));

    const ConfigOutcome outcome = fetchConfig();

    // The backend sees one unknown code, not another path, query or fragment, and refuses it.
    QVERIFY(outcome.model);
    QCOMPARE(outcome.model->base.code, 404);
    const QJsonArray sent = m_backend.requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toObject().value(QLatin1StringView("path")).toString(),
             QStringLiteral("/api/v2/keys/own/..%2Fx%3Fy%23z/connect/ipsec_eap/"));
    QCOMPARE(sent.first().toObject().value(QLatin1StringView("query")).toString(), QString());
}

void TestServersApi::dotSegmentCodeIsNotSent()
{
    // A bare dot-dot segment cannot be encoded away, so building the URL fails as invalidURL and
    // nothing is sent.
    UserDataManager::shared().storeCode(QStringLiteral(".."));

    const ConfigOutcome outcome = fetchConfig();

    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.error->httpClientError()->kind, HttpClientError::Kind::invalidURL);
    QVERIFY(m_backend.requests().isEmpty());
}

void TestServersApi::mapToNetworkError_data()
{
    QTest::addColumn<std::shared_ptr<ApiError>>("error");
    QTest::addColumn<NetworkError>("expected");

    // Builds a bare transport error with the given code and an empty message.
    const auto transport = [](QNetworkReply::NetworkError code) {
        return std::make_shared<ApiError>(TransportError{code, QString()});
    };
    // Bare transport codes map by kind: timeout to requestTimedOut, host not found and refused to
    // serverIsUnavailable, a closed connection or network failure to networkIsUnavailable, and TLS
    // failure to unknown.
    QTest::newRow("bare timeout") << transport(QNetworkReply::TimeoutError) << NetworkError::requestTimedOut;
    QTest::newRow("bare host not found")
        << transport(QNetworkReply::HostNotFoundError) << NetworkError::serverIsUnavailable;
    QTest::newRow("bare connection refused")
        << transport(QNetworkReply::ConnectionRefusedError) << NetworkError::serverIsUnavailable;
    QTest::newRow("bare connection lost")
        << transport(QNetworkReply::RemoteHostClosedError) << NetworkError::networkIsUnavailable;
    QTest::newRow("bare network down")
        << transport(QNetworkReply::TemporaryNetworkFailureError) << NetworkError::networkIsUnavailable;
    QTest::newRow("bare TLS failure")
        << transport(QNetworkReply::SslHandshakeFailedError) << NetworkError::unknown;
    QTest::newRow("unacceptable status")
        << std::make_shared<ApiError>(HttpClientError::unacceptableStatusCode(500))
        << NetworkError::technicalErrorOnClientSide;
    QTest::newRow("decoding failed") << std::make_shared<ApiError>(HttpClientError::decodingFailed(QString()))
                                     << NetworkError::errorParsingJson;
    QTest::newRow("empty body") << std::make_shared<ApiError>(HttpClientError::emptyBody())
                                << NetworkError::errorParsingJson;
    // Only bare transport errors are inspected; the same timeout wrapped in sessionTaskFailed maps
    // to unknown.
    QTest::newRow("wrapped timeout is not inspected")
        << std::make_shared<ApiError>(
               HttpClientError::sessionTaskFailed(TransportError{QNetworkReply::TimeoutError, QString()}))
        << NetworkError::unknown;
    QTest::newRow("retry failure") << std::make_shared<ApiError>(HttpClientError::retryFailed(
                                          BackendError::unauthorization,
                                          HttpClientError::unacceptableStatusCode(401)))
                                   << NetworkError::unknown;
    QTest::newRow("API outcome") << std::make_shared<ApiError>(BackendError::responseIsNil)
                                 << NetworkError::unknown;
    // A null error pointer maps to unknown.
    QTest::newRow("no error") << std::shared_ptr<ApiError>() << NetworkError::unknown;
}

void TestServersApi::mapToNetworkError()
{
    QFETCH(std::shared_ptr<ApiError>, error);
    QFETCH(NetworkError, expected);
    ServersAPIService service;
    // The mapping is called directly on the service's api with a raw pointer, so no request is
    // involved.
    QCOMPARE(service.api->mapToNetworkError(error.get()), expected);
}

void TestServersApi::networkErrorDescriptionIsLocalised()
{
    // The description is the localized text for the error's key; unknown uses the key
    // unknown_error.
    QCOMPARE(NetworkErrors::errorDescription(NetworkError::requestTimedOut),
             localized(QStringLiteral("request_timed_out")));
    QCOMPARE(NetworkErrors::localizationKey(NetworkError::unknown), QLatin1StringView("unknown_error"));
}

QTEST_GUILESS_MAIN(TestServersApi)
#include "tst_serversapi.moc"
