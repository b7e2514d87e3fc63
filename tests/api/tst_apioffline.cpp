// Every service when no backend listens at the base URL: each call ends with its own failure form,
// once, on the main thread.

#include "ApiTestHelpers.h"
#include "api/APIManager.h"
#include "api/AuthService.h"
#include "api/InfoService.h"
#include "api/NetworkHelper.h"
#include "api/ServersAPIService.h"
#include "storage/UserDataManager.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

class TestApiOffline final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void verifyCodeHasNoReply();
    void loginPassesTheTransportError();
    void refreshFails();
    void serverListFailsAsUnknown();
    void connectionConfigPassesTheRetryFailure();
    void detectorPassesThePlatformError();
};

void TestApiOffline::initTestCase()
{
    // Test mode sends QStandardPaths' writable locations to test folders, so the tokens and code
    // stored below don't touch the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe right after leaves that port with
    // no listener, so connections to it are refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    // Set before any service call, so every request in this test goes to the closed port.
    qputenv("ULVEX_API_BASE_URL", QStringLiteral("https://127.0.0.1:%1").arg(port).toUtf8());
    // A token pair and a code are in the shared store before the first call, so the calls below
    // run with a session in place.
    UserDataManager::shared().storeTokens(QStringLiteral("offline-refresh"),
                                          QStringLiteral("offline-access"));
    UserDataManager::shared().storeCode(QStringLiteral("ULVEX-DEMO-2026"));
    // Requests that need a selected server, such as the connection config, get one with id 1.
    ServersAPIService::setSelectedServerSource([] {
        ServerModel server;
        server.id = 1;
        return std::optional<ServerModel>(server);
    });
}

void TestApiOffline::cleanupTestCase()
{
    // Cleared so no later code in the process keeps reading the selected server or the stored
    // session.
    ServersAPIService::setSelectedServerSource({});
    UserDataManager::shared().clearSession();
}

void TestApiOffline::verifyCodeHasNoReply()
{
    // Both handlers raise this counter, so the check after the wait proves that exactly one
    // handler ran.
    int calls = 0;
    std::optional<CodeCheckFailure> error;
    AuthService::shared().verifyCode(
        QStringLiteral("ULVEX-DEMO-2026"), [&](const CodeResponseModel &) { ++calls; },
        [&](const CodeCheckFailure &failure) {
            ++calls;
            error = failure;
            QVERIFY(ApiTest::onMainThread());
        });
    // QTRY keeps the event loop turning while it polls, which lets the failed reply be delivered.
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 10'000);
    QCOMPARE(error->error, BackendError::responseIsNil);
    // With no reply at all, the error is responseIsNil and the kind is noNetwork, which is how the
    // caller tells this case apart from a refused code.
    QCOMPARE(error->kind, CodeCheckFailure::Kind::noNetwork);
    QCOMPARE(calls, 1);
}

void TestApiOffline::loginPassesTheTransportError()
{
    std::optional<HttpClientError> error;
    AuthService::shared().loginWithCode(
        QStringLiteral("ULVEX-DEMO-2026"), [](const LoginResponseModel &) { QFAIL("nobody answered"); },
        [&](const HttpClientError &failure) { error = failure; });
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 10'000);
    // Login gives the request layer's error as it is, so the refused connection is visible in its
    // transport code.
    QCOMPARE(error->kind, HttpClientError::Kind::sessionTaskFailed);
    QCOMPARE(error->transport.code, QNetworkReply::ConnectionRefusedError);
}

void TestApiOffline::refreshFails()
{
    bool failed = false;
    AuthService::shared().refreshTokens(
        QStringLiteral("offline-refresh"), [](const QString &, const QString &) { QFAIL("nobody answered"); },
        [&] { failed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(failed, 10'000);
}

void TestApiOffline::serverListFailsAsUnknown()
{
    std::optional<NetworkError> error;
    ServersAPIService service;
    service.getServers(
        ServerConnectType::ipsec_eap, [](const ServersResponseModel &) { QFAIL("nobody answered"); },
        [&](NetworkError failure) { error = failure; });
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 10'000);
    // The transport failure arrives wrapped by the request layer, which the mapping does not open.
    QCOMPARE(*error, NetworkError::unknown);
    // The same failure as the bare platform error maps to the server being unavailable.
    const ApiError bare(TransportError{QNetworkReply::ConnectionRefusedError, QString()});
    QCOMPARE(service.api->mapToNetworkError(&bare), NetworkError::serverIsUnavailable);
}

void TestApiOffline::connectionConfigPassesTheRetryFailure()
{
    std::optional<ApiError> error;
    ServersAPIService service;
    service.getConnectionConfig([](const ConnectionConfigResponseModel &) { QFAIL("nobody answered"); },
                                [&](const ApiError &failure) { error = failure; });
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 10'000);
    const HttpClientError *client = error->httpClientError();
    QVERIFY(client != nullptr);
    // The connection config request goes through the retry path; its final error is
    // requestRetryFailed, and the first refused connection is kept as the underlying error.
    QCOMPARE(client->kind, HttpClientError::Kind::requestRetryFailed);
    QCOMPARE(client->underlying->transport.code, QNetworkReply::ConnectionRefusedError);
}

void TestApiOffline::detectorPassesThePlatformError()
{
    std::optional<ApiError> error;
    InfoService::shared().detectLocation([](const LocationResponseModel &) { QFAIL("nobody answered"); },
                                         [&](const ApiError &failure) { error = failure; });
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 10'000);
    // Location detection keeps the bare transport error instead of wrapping it in a client error.
    QCOMPARE(error->transportError()->code, QNetworkReply::ConnectionRefusedError);
}

QTEST_GUILESS_MAIN(TestApiOffline)
#include "tst_apioffline.moc"
