// One whole conversation with the sandbox backend, as the application holds it: check the code,
// obtain tokens, list servers, get the connection config, detect the location, have the access
// token expire, renew on the next request, and carry on. Also checks that no token or password
// reaches the application log or the backend's request log.

#include "ApiTestHelpers.h"
#include "SandboxBackend.h"
#include "api/APIManager.h"
#include "api/AuthService.h"
#include "api/InfoService.h"
#include "api/NetworkRequestInterceptor.h"
#include "api/ServersAPIService.h"
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"
#include "storage/UserDataManager.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString demoCode = QStringLiteral("ULVEX-DEMO-2026");

template <typename Value, typename Error>
struct Result
{
    std::optional<Value> value;
    std::optional<Error> error;
    bool done() const { return value || error; }
};

} // namespace

class TestBackendConversation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fullConversation();

private:
    std::optional<ServersResponseModel> listServers();
    std::optional<ConnectionConfigResponseModel> connectionConfig();

    SandboxBackend m_backend;
    std::optional<ServerModel> m_selected;
    int m_unauthorizedPosts = 0;
};

void TestBackendConversation::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_backend.start());
    m_backend.exportClientEnvironment();
    UserDataManager::makeSessionKeychain()->wipeKeychain();
    ServersAPIService::setSelectedServerSource([this] { return m_selected; });
    NotificationCenter::observe(&NotificationCenter::unauthorized, this, [this] { ++m_unauthorizedPosts; });
}

void TestBackendConversation::cleanupTestCase()
{
    ServersAPIService::setSelectedServerSource({});
    m_backend.stop();
}

std::optional<ServersResponseModel> TestBackendConversation::listServers()
{
    Result<ServersResponseModel, NetworkError> result;
    ServersAPIService service;
    service.getServers(
        ServerConnectType::ipsec_eap, [&](const ServersResponseModel &model) { result.value = model; },
        [&](NetworkError error) { result.error = error; });
    static_cast<void>(QTest::qWaitFor([&] { return result.done(); }, 20'000));
    return result.value;
}

std::optional<ConnectionConfigResponseModel> TestBackendConversation::connectionConfig()
{
    Result<ConnectionConfigResponseModel, ApiError> result;
    ServersAPIService service;
    service.getConnectionConfig([&](const ConnectionConfigResponseModel &model) { result.value = model; },
                                [&](const ApiError &error) { result.error = error; });
    static_cast<void>(QTest::qWaitFor([&] { return result.done(); }, 20'000));
    return result.value;
}

void TestBackendConversation::fullConversation()
{
    // 1. The login screen checks the code.
    Result<CodeResponseModel, CodeCheckFailure> record;
    AuthService::shared().verifyCode(
        demoCode, [&](const CodeResponseModel &model) { record.value = model; },
        [&](const CodeCheckFailure &error) { record.error = error; });
    QTRY_VERIFY_WITH_TIMEOUT(record.done(), 10'000);
    QVERIFY(record.value && record.value->isActive);
    UserDataManager::shared().setCodeData(record.value);

    // 2. It obtains the token pair and keeps the session.
    const std::optional<LoginResponseModel> login = ApiTest::signIn(demoCode);
    QVERIFY(login && login->base.code == 200);
    const QString firstAccess = *login->accessToken;
    const QString firstRefresh = *login->refreshToken;

    // 3. The server list for the one way this client uses.
    const std::optional<ServersResponseModel> servers = listServers();
    QVERIFY(servers && servers->data.items);
    QCOMPARE(servers->data.items->size(), 4);
    m_selected = servers->data.items->first();
    QCOMPARE(m_selected->name, QStringLiteral("Ulvex Lab"));
    QVERIFY(m_selected->icon.startsWith(m_backend.baseUrl() + QStringLiteral("/static/flags/")));

    // 4. The credentials of the selected server.
    const std::optional<ConnectionConfigResponseModel> config = connectionConfig();
    QVERIFY(config && config->data);
    QCOMPARE(config->base.code, 200);
    QCOMPARE(config->data->config.username, QStringLiteral("demo-eap-user"));
    QCOMPARE(config->data->config.ip, m_selected->ip);
    QCOMPARE(config->data->config.domain, QStringLiteral("vpn.ulvex.test"));
    QCOMPARE(config->data->keyId, record.value->id);

    // 5. Where the machine appears to be.
    Result<LocationResponseModel, ApiError> location;
    InfoService::shared().detectLocation([&](const LocationResponseModel &model) { location.value = model; },
                                         [&](const ApiError &error) { location.error = error; });
    QTRY_VERIFY_WITH_TIMEOUT(location.done(), 10'000);
    QVERIFY(location.value);
    QCOMPARE(location.value->ip, QStringLiteral("127.0.0.1"));

    // 6. The access token runs out; the next request renews the pair and goes on.
    QVERIFY(m_backend.expireTokens(QStringLiteral("access")));
    const std::optional<ServersResponseModel> serversAgain = listServers();
    QVERIFY(serversAgain && serversAgain->data.items);
    const QString renewedAccess = *UserDataManager::shared().accessToken();
    const QString renewedRefresh = *UserDataManager::shared().refreshToken();
    QVERIFY(renewedAccess != firstAccess);
    QVERIFY(renewedRefresh != firstRefresh);
    QCOMPARE(m_backend.requests(QStringLiteral("/api/v2/token/refresh/")).size(), 1);

    // 7. And continues with the renewed pair, without another renewal.
    const std::optional<ConnectionConfigResponseModel> configAgain = connectionConfig();
    QVERIFY(configAgain && configAgain->data);
    QCOMPARE(m_backend.requests(QStringLiteral("/api/v2/token/refresh/")).size(), 1);
    const QJsonObject lastRequest = m_backend.requests().last().toObject();
    QCOMPARE(ApiTest::authorizationDigest(lastRequest),
             SandboxBackend::digest(QStringLiteral("Bearer ") + renewedAccess));
    QCOMPARE(m_unauthorizedPosts, 0);

    // No secret of the conversation is in the application log or in what the backend logged.
    const QStringList secrets{firstAccess, firstRefresh, renewedAccess, renewedRefresh,
                              config->data->config.password};
    const QString applicationLog = LogService::instance().logs().join(QLatin1Char('\n'));
    const QString backendLog = QString::fromUtf8(QJsonDocument(m_backend.requests()).toJson());
    for (const QString &secret : secrets) {
        QVERIFY(!applicationLog.contains(secret));
        QVERIFY(!backendLog.contains(secret));
    }
}

QTEST_GUILESS_MAIN(TestBackendConversation)
#include "tst_backendconversation.moc"
