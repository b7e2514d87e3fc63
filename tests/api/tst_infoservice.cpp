// The IP detector against the sandbox backend: anonymous, uncached, any status with a location body
// is a success, transport failures pass through unchanged.

#include "ApiTestHelpers.h"
#include "SandboxBackend.h"
#include "api/BackendEnvironment.h"
#include "api/InfoService.h"
#include "storage/UserDataManager.h"

#include <QJsonArray>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The detector endpoint as a path string, used both to aim sandbox faults at it and to filter the
// sandbox's request log.
const QString detectorPath = QString(BackendEnvironment::detectorEndpoint);

// Gathers what the two callbacks of one detectLocation call saw; calls() lets a test check that
// exactly one of them ran, once.
struct DetectOutcome
{
    int successes = 0;
    int failures = 0;
    // Overwritten by whichever callback runs, so it holds the thread of the last callback only; it
    // stays true if none ran.
    bool mainThread = true;
    std::optional<LocationResponseModel> location;
    std::optional<ApiError> error;
    int calls() const { return successes + failures; }
};

// Starts one detection on the shared service and runs the event loop until a callback has fired or
// 20 seconds pass; the callbacks capture outcome by reference and fill it in place.
DetectOutcome detect()
{
    DetectOutcome outcome;
    InfoService::shared().detectLocation(
        [&](const LocationResponseModel &location) {
            ++outcome.successes;
            outcome.mainThread = ApiTest::onMainThread();
            outcome.location = location;
        },
        [&](const ApiError &error) {
            ++outcome.failures;
            outcome.mainThread = ApiTest::onMainThread();
            outcome.error = error;
        });
    // A timeout is not reported here: the outcome comes back with calls() at 0, and the caller's
    // count check fails instead.
    static_cast<void>(QTest::qWaitFor([&] { return outcome.calls() > 0; }, 20'000));
    return outcome;
}

} // namespace

class TestInfoService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void detectLocation_data();
    void detectLocation();
    void requestIsAnonymousEvenWithStoredToken();
    void nothingIsServedFromACache();
    void timeoutIsTheTransportError();

private:
    SandboxBackend m_backend;
};

void TestInfoService::initTestCase()
{
    // Qt's test mode moves the standard locations to test folders, so tokens stored by these tests
    // stay out of the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_backend.start());
    m_backend.exportClientEnvironment();
}

void TestInfoService::init()
{
    // Every test starts from a cleared backend and the default timeout, because
    // timeoutIsTheTransportError shortens the timeout on the shared service.
    QVERIFY(m_backend.reset());
    InfoService::shared().setTimeout(InfoService::defaultTimeout);
}

void TestInfoService::cleanupTestCase()
{
    m_backend.stop();
}

void TestInfoService::detectLocation_data()
{
    // An empty fault object means the backend serves its normal answer; city is checked only on
    // success, and transportFailure picks which error accessor the failure is checked with.
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("transportFailure");

    const QString location = QStringLiteral(
        R"({"data":{"ip":"198.51.100.7","city":{"city":"Oslo","country_name":"Norway","country_code":"NO"}}})");
    QTest::newRow("the caller's own address") << QJsonObject() << true << QStringLiteral("Loopback") << false;
    // A 500 or 401 status with a location body still succeeds because the status is ignored; the
    // single-request check below shows that the 401 triggers no token renewal.
    QTest::newRow("500 with a location body")
        << ApiTest::fault(detectorPath, 500, location) << true << QStringLiteral("Oslo") << false;
    QTest::newRow("401 with a location body is not renewed")
        << ApiTest::fault(detectorPath, 401, location) << true << QStringLiteral("Oslo") << false;
    // A body with data but no inner city fails in the same way as an HTML page or an empty body:
    // responseIsNil.
    QTest::newRow("data without the inner city")
        << ApiTest::fault(detectorPath, 200, QStringLiteral(R"({"data":{"ip":"198.51.100.7"}})")) << false
        << QString() << false;
    QTest::newRow("error page") << ApiTest::fault(detectorPath, 502,
                                                  QStringLiteral("<html>bad gateway</html>"))
                                << false << QString() << false;
    QTest::newRow("empty body") << ApiTest::fault(detectorPath, 200, QString()) << false << QString()
                                << false;
    // A fault with drop set and no status cuts the connection, so the failure is a transport error
    // rather than a backend one.
    QTest::newRow("dropped connection")
        << QJsonObject{{QStringLiteral("path"), detectorPath}, {QStringLiteral("drop"), true}} << false
        << QString() << true;
}

void TestInfoService::detectLocation()
{
    QFETCH(QJsonObject, fault);
    QFETCH(bool, succeeds);
    QFETCH(QString, city);
    QFETCH(bool, transportFailure);
    if (!fault.isEmpty()) {
        QVERIFY(m_backend.addFault(fault));
    }

    const DetectOutcome outcome = detect();

    QCOMPARE(outcome.calls(), 1);
    QVERIFY(outcome.mainThread);
    QCOMPARE(outcome.successes == 1, succeeds);
    if (succeeds) {
        QCOMPARE(outcome.location->city, city);
        if (fault.isEmpty()) {
            QCOMPARE(outcome.location->ip, QStringLiteral("127.0.0.1"));
            QCOMPARE(outcome.location->countryCode, QStringLiteral("LO"));
        }
    } else if (transportFailure) {
        // Only the presence of a transport error is checked here; its code is checked in
        // timeoutIsTheTransportError.
        QVERIFY(outcome.error->transportError() != nullptr);
    } else {
        QCOMPARE(*outcome.error->backendError(), BackendError::responseIsNil);
    }
    // Sent once: no retries and no renewal on this request.
    QCOMPARE(m_backend.requests().size(), 1);
    // The total and the per-path counts are both 1, so no refresh or other request went out
    // alongside.
    QCOMPARE(m_backend.requests(detectorPath).size(), 1);
}

void TestInfoService::requestIsAnonymousEvenWithStoredToken()
{
    // A stored session must not leak into the detector request; it is cleared afterwards because
    // init resets only the backend, not the session.
    UserDataManager::shared().storeTokens(QStringLiteral("stored-refresh"), QStringLiteral("stored-access"));
    QCOMPARE(detect().successes, 1);
    UserDataManager::shared().clearSession();

    // The sandbox's log records method, headers and body, so this request shows no Authorization
    // header, no cookie and no body.
    const QJsonObject request = m_backend.requests(detectorPath).first().toObject();
    QCOMPARE(ApiTest::authorizationCount(request), 0);
    QCOMPARE(request.value(QLatin1StringView("method")).toString(), QStringLiteral("GET"));
    QVERIFY(!ApiTest::header(request).contains(QLatin1StringView("cookie")));
    QCOMPARE(request.value(QLatin1StringView("body")), QJsonValue());
}

// Neither a cached answer nor a kept connection: the answer depends on the route, which a tunnel changes.
void TestInfoService::nothingIsServedFromACache()
{
    // Both detections succeed; the backend logs a different remote port for each, which shows that
    // a new connection was opened each time.
    QCOMPARE(detect().successes, 1);
    QCOMPARE(detect().successes, 1);
    const QJsonArray requests = m_backend.requests(detectorPath);
    QCOMPARE(requests.size(), 2);
    // Reads the client's source port as logged by the backend for the request at the given index.
    const auto port = [&requests](int index) {
        return requests.at(index).toObject().value(QLatin1StringView("remote_port")).toInt();
    };
    QVERIFY(port(0) != port(1));
}

void TestInfoService::timeoutIsTheTransportError()
{
    // A 300 ms client timeout against a 30 s backend delay makes the timeout fire first.
    InfoService::shared().setTimeout(300ms);
    QVERIFY(m_backend.addFault(
        QJsonObject{{QStringLiteral("path"), detectorPath}, {QStringLiteral("delay_ms"), 30'000}}));

    const DetectOutcome outcome = detect();

    QCOMPARE(outcome.failures, 1);
    // The timeout reaches the caller as the bare QNetworkReply code, not wrapped in another error
    // kind.
    QCOMPARE(outcome.error->transportError()->code, QNetworkReply::TimeoutError);
    // Resetting at once drops the reply the backend is still holding, before the next test's init
    // runs.
    QVERIFY(m_backend.reset());
}

QTEST_GUILESS_MAIN(TestInfoService)
#include "tst_infoservice.moc"
