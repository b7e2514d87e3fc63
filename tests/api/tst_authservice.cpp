// The account endpoints against the sandbox backend: code check, token request, renewal, what each
// request carries, and the device key.

#include "ApiTestHelpers.h"
#include "SandboxBackend.h"
#include "TestSupport.h"
#include "api/AuthService.h"
#include "api/HttpSession.h"

#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The sandbox knows this code as active; every test that needs a working session uses it.
const QString demoCode = QStringLiteral("ULVEX-DEMO-2026");
// These paths are compared with the paths the sandbox recorded, so they must match what the client
// sends exactly.
const QString tokenPath = QStringLiteral("/api/v2/token/obtain/key/");
const QString refreshPath = QStringLiteral("/api/v2/token/refresh/");

// Takes a code that is already percent-encoded; for example "..%2Fx" gives
// "/api/v2/keys/..%2Fx/retrieve/".
QString retrievePath(const QString &encodedCode)
{
    return QStringLiteral("/api/v2/keys/") + encodedCode + QStringLiteral("/retrieve/");
}

// Records both handlers on one object, so a test can wait until calls() reaches 1 and then see
// which handler ran and what it got.
template <typename Success, typename Failure>
struct Outcome
{
    int successes = 0;
    int failures = 0;
    // Starts true and is overwritten by each handler call; the tests read it only after calls()
    // has reached 1.
    bool mainThread = true;
    std::optional<Success> value;
    std::optional<Failure> error;
    int calls() const { return successes + failures; }

    // The handlers to give the service: each counts its call and keeps the thread and what it got.
    auto successHandler()
    {
        // Captures this, so the Outcome must live until the service has called back; the tests
        // keep it on the stack and wait for calls() first.
        return [this](const Success &received) {
            ++successes;
            mainThread = ApiTest::onMainThread();
            value = received;
        };
    }
    auto failureHandler()
    {
        return [this](const Failure &received) {
            ++failures;
            mainThread = ApiTest::onMainThread();
            error = received;
        };
    }
};

} // namespace

class TestAuthService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void verifyCode_data();
    void verifyCode();
    void refusedCertificateIsToldApart();
    void unsafeCodeStaysOneSegment_data();
    void unsafeCodeStaysOneSegment();
    void loginWithCode_data();
    void loginWithCode();
    void loginSendsDeviceIdentity();
    void loginThatNeverAnswersTimesOut();
    void callFromWorkerThreadAnswersOnMainThread();
    void refreshTokens_data();
    void refreshTokens();
    void deviceSerialNumber_data();
    void deviceSerialNumber();

private:
    // One sandbox serves every slot; init() resets it so each test function starts clean.
    SandboxBackend m_backend;
};

void TestAuthService::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_backend.start());
    m_backend.exportClientEnvironment();
}

void TestAuthService::init()
{
    // QTest runs init() before every test function and before every data row, so faults and
    // recorded requests from one row never reach the next.
    QVERIFY(m_backend.reset());
}

void TestAuthService::cleanupTestCase()
{
    m_backend.stop();
}

void TestAuthService::verifyCode_data()
{
    // verifyCode reads isActive only when succeeds is true, and reads expectedError and
    // expectedKind only when it is false.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<bool>("isActive");
    QTest::addColumn<BackendError>("expectedError");
    QTest::addColumn<CodeCheckFailure::Kind>("expectedKind");

    using Kind = CodeCheckFailure::Kind;
    const QJsonObject none;
    const QString validRecord = QStringLiteral(
        R"({"data":{"id":1,"key":"ULVEX-DEMO-2026","is_active":true,"active_till":"2030-01-01T00:00:00.000+0000",)"
        R"("can_activate":true}})");
    QTest::newRow("active code") << demoCode << none << true << true << BackendError::unknown
                                 << Kind::codeRefused;
    // Inactive and expired codes still reach the success handler; only isActive tells them apart
    // from the active code.
    QTest::newRow("inactive code") << QStringLiteral("ULVEX-INACTIVE") << none << true << false
                                   << BackendError::unknown << Kind::codeRefused;
    QTest::newRow("expired code") << QStringLiteral("ULVEX-EXPIRED") << none << true << false
                                  << BackendError::unknown << Kind::codeRefused;
    QTest::newRow("unknown code") << QStringLiteral("NO-SUCH-CODE") << none << false << false
                                  << BackendError::responseCodeNotSuccess << Kind::codeRefused;
    // The status decides the outcome, not the body: a 404 that carries a valid record is still a
    // failure.
    QTest::newRow("404 with a valid record")
        << demoCode << ApiTest::fault(retrievePath(demoCode), 404, validRecord) << false << false
        << BackendError::responseCodeNotSuccess << Kind::codeRefused;
    QTest::newRow("401 refuses the code")
        << demoCode << ApiTest::fault(retrievePath(demoCode), 401, QStringLiteral("{}")) << false << false
        << BackendError::responseCodeNotSuccess << Kind::codeRefused;
    // A 5xx is reported as the service failing and sent only once, as the request count in
    // verifyCode confirms.
    QTest::newRow("500 is not retried, the service is failing")
        << demoCode << ApiTest::fault(retrievePath(demoCode), 500, validRecord) << false << false
        << BackendError::responseCodeNotSuccess << Kind::serviceFailing;
    QTest::newRow("502 is the service failing")
        << demoCode << ApiTest::fault(retrievePath(demoCode), 502, QStringLiteral("<html>")) << false << false
        << BackendError::responseCodeNotSuccess << Kind::serviceFailing;
    QTest::newRow("429 is the service, not the code")
        << demoCode << ApiTest::fault(retrievePath(demoCode), 429, QStringLiteral("{}")) << false << false
        << BackendError::responseCodeNotSuccess << Kind::serviceFailing;
    // A 200 body that does not decode gives the same responseIsNil as a dropped connection; only
    // the kind (serviceFailing against noNetwork) tells the two apart.
    QTest::newRow("200 that does not decode")
        << demoCode << ApiTest::fault(retrievePath(demoCode), 200, QStringLiteral("<html>")) << false << false
        << BackendError::responseIsNil << Kind::serviceFailing;
    // A dropped connection is built by hand as a fault object with a drop flag, since
    // ApiTest::fault takes a status and a body.
    QTest::newRow("dropped connection")
        << demoCode
        << QJsonObject{{QStringLiteral("path"), retrievePath(demoCode)}, {QStringLiteral("drop"), true}}
        << false << false << BackendError::responseIsNil << Kind::noNetwork;
}

void TestAuthService::verifyCode()
{
    QFETCH(QString, code);
    QFETCH(QJsonObject, fault);
    QFETCH(bool, succeeds);
    QFETCH(bool, isActive);
    QFETCH(BackendError, expectedError);
    QFETCH(CodeCheckFailure::Kind, expectedKind);
    // An empty fault object means the row runs against the sandbox's normal answers.
    if (!fault.isEmpty()) {
        QVERIFY(m_backend.addFault(fault));
    }

    Outcome<CodeResponseModel, CodeCheckFailure> outcome;
    AuthService::shared().verifyCode(code, outcome.successHandler(), outcome.failureHandler());
    // Waits up to 10 s for the first handler call; a second call arriving before the check would
    // make the count 2 and fail.
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls(), 1, 10'000);

    QVERIFY(outcome.mainThread);
    QCOMPARE(outcome.successes == 1, succeeds);
    if (succeeds) {
        QCOMPARE(outcome.value->key, code);
        QCOMPARE(outcome.value->isActive, isActive);
        QVERIFY(outcome.value->activeTill.has_value());
    } else {
        QCOMPARE(outcome.error->error, expectedError);
        QCOMPARE(outcome.error->kind, expectedKind);
    }
    // Exactly one request is recorded on the code's retrieve path in every row, so none of these
    // statuses is retried.
    const QJsonArray sent = m_backend.requests(retrievePath(code));
    QCOMPARE(sent.size(), 1);
    const QJsonObject request = sent.first().toObject();
    QCOMPARE(request.value(QLatin1StringView("method")).toString(), QStringLiteral("GET"));
    // The recorded headers map each name to an array of values; only the first content-type value
    // is compared.
    QCOMPARE(ApiTest::header(request).value(QLatin1StringView("content-type")).toArray().first().toString(),
             QStringLiteral("application/json"));
    // Checking a code carries no Authorization header.
    QCOMPARE(ApiTest::authorizationCount(request), 0);
}

// The sandbox's certificate is trusted in this process, so the request layer's outcome of a refused
// one is given here as Qt reports it.
void TestAuthService::refusedCertificateIsToldApart()
{
    // The response is built by hand with no network, so only CodeCheckFailure::fromResponse is
    // tested: a handshake failure becomes certificateRefused, while the error stays responseIsNil.
    HttpResponse response;
    response.error = HttpClientError::sessionTaskFailed(
        {QNetworkReply::SslHandshakeFailedError,
         QStringLiteral("SSL handshake failed: The host name did not match any of the valid hosts")});
    const CodeCheckFailure failure = CodeCheckFailure::fromResponse(response);
    QCOMPARE(failure.kind, CodeCheckFailure::Kind::certificateRefused);
    QCOMPARE(failure.error, BackendError::responseIsNil);
    // The log line starts with a fixed phrase and keeps Qt's own message; QVERIFY2 prints the
    // whole line if the check fails.
    QVERIFY2(failure.logLine().startsWith(QStringLiteral("the service's certificate was refused - ")) &&
                 failure.logLine().contains(QStringLiteral("did not match")),
             qPrintable(failure.logLine()));
}

void TestAuthService::unsafeCodeStaysOneSegment_data()
{
    QTest::addColumn<QString>("code");
    // Each unsafe character must be percent-encoded inside the one segment; in "a b%2F" the
    // percent itself becomes "%25", which gives "a%20b%252F".
    QTest::addColumn<QString>("sentPath"); // empty: nothing may be sent
    QTest::newRow("parent directory") << QStringLiteral("../x") << retrievePath(QStringLiteral("..%2Fx"));
    QTest::newRow("query and fragment")
        << QStringLiteral("a?b#c") << retrievePath(QStringLiteral("a%3Fb%23c"));
    QTest::newRow("blank and percent")
        << QStringLiteral("a b%2F") << retrievePath(QStringLiteral("a%20b%252F"));
    // A code of ".." or an empty code is refused before anything is sent.
    QTest::newRow("dot dot") << QStringLiteral("..") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAuthService::unsafeCodeStaysOneSegment()
{
    QFETCH(QString, code);
    QFETCH(QString, sentPath);
    std::optional<CodeCheckFailure> error;
    AuthService::shared().verifyCode(
        code, [](const CodeResponseModel &) { QFAIL("no such code exists"); },
        [&](const CodeCheckFailure &failure) { error = failure; });
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 10'000);

    const QJsonArray sent = m_backend.requests();
    // When nothing is sent, the failure is responseIsNil with the kind codeRefused, and the
    // sandbox's log stays empty.
    if (sentPath.isEmpty()) {
        QCOMPARE(error->error, BackendError::responseIsNil);
        QCOMPARE(error->kind, CodeCheckFailure::Kind::codeRefused);
        QVERIFY(sent.isEmpty());
        return;
    }
    // The backend saw one unknown code in the code's segment, no query and no other path.
    QCOMPARE(error->error, BackendError::responseCodeNotSuccess);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toObject().value(QLatin1StringView("path")).toString(), sentPath);
    // An empty query proves that "?" did not start a query string and "#" did not cut the path.
    QCOMPARE(sent.first().toObject().value(QLatin1StringView("query")).toString(), QString());
}

void TestAuthService::loginWithCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("bodyCode");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("hasTokens");
    QTest::addColumn<HttpClientError::Kind>("errorKind");

    const QJsonObject none;
    // Written into the rows that succeed, where loginWithCode does not read errorKind.
    const auto noKind = HttpClientError::Kind::invalidURL;
    const QString limitWithoutData = QStringLiteral(
        R"({"code":400,"message":"limit","errors":[{"message":"limit","reason":"connections_limit"}]})");
    QTest::newRow("active code") << demoCode << none << true << 200 << QString() << true << noKind;
    // A 400 that carries the expected body still reaches the success handler, with no tokens and a
    // single error whose reason says why.
    QTest::newRow("connection limit") << QStringLiteral("ULVEX-FULL") << none << true << 400
                                      << QStringLiteral("connections_limit") << false << noKind;
    QTest::newRow("inactive code") << QStringLiteral("ULVEX-INACTIVE") << none << true << 400
                                   << QStringLiteral("key_inactive") << false << noKind;
    QTest::newRow("400 without data")
        << demoCode << ApiTest::fault(tokenPath, 400, limitWithoutData) << false << 0 << QString() << false
        << HttpClientError::Kind::responseSerializationFailed;
    // A 503 is not retried (one request, checked below), and its plain-text body fails to decode.
    QTest::newRow("503 is not retried")
        << demoCode << ApiTest::fault(tokenPath, 503, QStringLiteral("busy")) << false << 0 << QString()
        << false << HttpClientError::Kind::responseSerializationFailed;
    QTest::newRow("empty body") << demoCode << ApiTest::fault(tokenPath, 200, QString()) << false << 0
                                << QString() << false << HttpClientError::Kind::responseSerializationFailed;
    // A dropped connection is the only row that fails with sessionTaskFailed instead of a decode
    // failure.
    QTest::newRow("dropped connection")
        << demoCode << QJsonObject{{QStringLiteral("path"), tokenPath}, {QStringLiteral("drop"), true}}
        << false << 0 << QString() << false << HttpClientError::Kind::sessionTaskFailed;
}

void TestAuthService::loginWithCode()
{
    QFETCH(QString, code);
    QFETCH(QJsonObject, fault);
    QFETCH(bool, succeeds);
    QFETCH(int, bodyCode);
    QFETCH(QString, reason);
    QFETCH(bool, hasTokens);
    QFETCH(HttpClientError::Kind, errorKind);
    if (!fault.isEmpty()) {
        QVERIFY(m_backend.addFault(fault));
    }

    Outcome<LoginResponseModel, HttpClientError> outcome;
    AuthService::shared().loginWithCode(code, outcome.successHandler(), outcome.failureHandler());
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls(), 1, 10'000);

    QVERIFY(outcome.mainThread);
    QCOMPARE(outcome.successes == 1, succeeds);
    if (succeeds) {
        QCOMPARE(outcome.value->base.code, bodyCode);
        QCOMPARE(outcome.value->accessToken.has_value(), hasTokens);
        QCOMPARE(outcome.value->refreshToken.has_value(), hasTokens);
        // The errors list is read only when the row names a reason.
        if (!reason.isEmpty()) {
            QCOMPARE(outcome.value->base.errors->size(), 1);
            QCOMPARE(outcome.value->base.errors->first().reason, reason);
        }
    } else {
        QCOMPARE(outcome.error->kind, errorKind);
    }
    // Each row sends exactly one token request, so no failure here triggers a second attempt.
    QCOMPARE(m_backend.requests(tokenPath).size(), 1);
}

void TestAuthService::loginSendsDeviceIdentity()
{
    std::optional<LoginResponseModel> reply;
    AuthService::shared().loginWithCode(
        demoCode, [&](const LoginResponseModel &model) { reply = model; }, [](const HttpClientError &) {});
    QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 10'000);

    const QJsonObject request = m_backend.requests(tokenPath).first().toObject();
    QCOMPARE(request.value(QLatin1StringView("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(ApiTest::header(request).value(QLatin1StringView("content-type")).toArray().first().toString(),
             QStringLiteral("application/json"));
    QCOMPARE(ApiTest::authorizationCount(request), 0);
    // The body holds the code under "key" and a device object whose key is the default
    // deviceSerialNumber(), with the os and the application type.
    const QJsonObject body = ApiTest::jsonBody(request);
    QCOMPARE(body.value(QLatin1StringView("key")).toString(), demoCode);
    const QJsonObject device = body.value(QLatin1StringView("device")).toObject();
    QCOMPARE(device.value(QLatin1StringView("key")).toString(), AuthService::deviceSerialNumber());
    QCOMPARE(device.value(QLatin1StringView("os")).toString(), QStringLiteral("linux"));
    QCOMPARE(device.value(QLatin1StringView("application_type")).toString(),
             QStringLiteral("native-application"));
}

void TestAuthService::loginThatNeverAnswersTimesOut()
{
    // Shortens the shared session's timeout to 300 ms; it is set back right after the wait, before
    // the comparisons, because a failed QCOMPARE returns from the function.
    HttpSession::defaultSession().setTransferTimeout(300ms);
    QVERIFY(m_backend.addFault(
        QJsonObject{{QStringLiteral("path"), tokenPath}, {QStringLiteral("delay_ms"), 30'000}}));
    std::optional<HttpClientError> error;
    AuthService::shared().loginWithCode(
        demoCode, [](const LoginResponseModel &) { QFAIL("the backend never answered"); },
        [&](const HttpClientError &failure) { error = failure; });
    QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), 10'000);
    HttpSession::defaultSession().setTransferTimeout(HttpSession::defaultTransferTimeout);

    QCOMPARE(error->kind, HttpClientError::Kind::sessionTaskFailed);
    QCOMPARE(error->transport.code, QNetworkReply::TimeoutError);
    QCOMPARE(m_backend.requests(tokenPath).size(), 1);
}

void TestAuthService::callFromWorkerThreadAnswersOnMainThread()
{
    std::optional<bool> answeredOnMainThread;
    // QThread::create runs the call on a new thread; both handlers record whether they ran on the
    // main thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        AuthService::shared().verifyCode(
            demoCode, [&](const CodeResponseModel &) { answeredOnMainThread = ApiTest::onMainThread(); },
            [&](const CodeCheckFailure &) { answeredOnMainThread = ApiTest::onMainThread(); });
    }));
    worker->start();
    // The worker only has to issue the call; the handler can run only once the QTRY below turns
    // the main event loop.
    QVERIFY(worker->wait(10'000));
    QTRY_VERIFY_WITH_TIMEOUT(answeredOnMainThread.has_value(), 10'000);
    QVERIFY(*answeredOnMainThread);
    QCOMPARE(m_backend.requests(retrievePath(demoCode)).size(), 1);
}

void TestAuthService::refreshTokens_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("useIssuedToken");
    QTest::addColumn<bool>("succeeds");

    // A refresh reply that lacks the refresh token, or that carries a numeric code, counts as a
    // failure even with status 200.
    QTest::newRow("issued refresh token") << QJsonObject() << true << true;
    QTest::newRow("unknown refresh token") << QJsonObject() << false << false;
    QTest::newRow("reply with the access token only")
        << ApiTest::fault(refreshPath, 200, QStringLiteral(R"({"access":"new-access"})")) << true << false;
    QTest::newRow("reply with a numeric code")
        << ApiTest::fault(refreshPath, 200, QStringLiteral(R"({"code":1,"access":"a","refresh":"r"})"))
        << true << false;
    QTest::newRow("dropped connection")
        << QJsonObject{{QStringLiteral("path"), refreshPath}, {QStringLiteral("drop"), true}} << true
        << false;
}

void TestAuthService::refreshTokens()
{
    QFETCH(QJsonObject, fault);
    QFETCH(bool, useIssuedToken);
    QFETCH(bool, succeeds);
    std::optional<LoginResponseModel> login;
    // Each row first logs in to get a fresh pair, so "issued refresh token" has a real token to
    // renew.
    AuthService::shared().loginWithCode(
        demoCode, [&](const LoginResponseModel &model) { login = model; }, [](const HttpClientError &) {});
    QTRY_VERIFY_WITH_TIMEOUT(login.has_value(), 10'000);
    const QString refreshToken = useIssuedToken ? *login->refreshToken : QStringLiteral("not-a-token");
    if (!fault.isEmpty()) {
        QVERIFY(m_backend.addFault(fault));
    }

    int failures = 0;
    std::optional<std::pair<QString, QString>> renewed;
    bool mainThread = false;
    AuthService::shared().refreshTokens(
        refreshToken,
        [&](const QString &refresh, const QString &access) {
            renewed = std::pair{refresh, access};
            mainThread = ApiTest::onMainThread();
        },
        [&] {
            ++failures;
            mainThread = ApiTest::onMainThread();
        });
    // Counts success and failure together and waits until exactly one of them has happened.
    QTRY_COMPARE_WITH_TIMEOUT(failures + (renewed ? 1 : 0), 1, 10'000);

    QVERIFY(mainThread);
    QCOMPARE(renewed.has_value(), succeeds);
    if (succeeds) {
        // A successful renewal gives a pair that differs from the one issued at login.
        QVERIFY(renewed->first != *login->refreshToken);
        QVERIFY(renewed->second != *login->accessToken);
    }
    const QJsonArray sent = m_backend.requests(refreshPath);
    QCOMPARE(sent.size(), 1);
    // The sandbox records the refresh value as "sha256:" followed by its digest, so the test
    // compares digests and the raw token never appears in the request log.
    QCOMPARE(ApiTest::jsonBody(sent.first().toObject()).value(QLatin1StringView("refresh")).toString(),
             QStringLiteral("sha256:") + SandboxBackend::digest(refreshToken));
}

void TestAuthService::deviceSerialNumber_data()
{
    // A null QByteArray means no file is written, while QByteArray("") writes an empty file; this
    // is what separates the last two rows.
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QByteArray>("sameKeyAs");
    // Blanks and line endings around the id are trimmed, so these rows must give the same key as
    // the bare id.
    QTest::newRow("trailing newline") << QByteArrayLiteral("0123456789abcdef0123456789abcdef\n")
                                      << QByteArrayLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("blanks around") << QByteArrayLiteral("  0123456789abcdef0123456789abcdef \r\n")
                                   << QByteArrayLiteral("0123456789abcdef0123456789abcdef");
    // An empty file and a missing file both give the key "Unknown".
    QTest::newRow("empty file") << QByteArray("") << QByteArray();
    QTest::newRow("no file") << QByteArray() << QByteArray();
}

void TestAuthService::deviceSerialNumber()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, sameKeyAs);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("machine-id"));
    const QString reference = directory.filePath(QStringLiteral("reference"));
    if (!content.isNull()) {
        QVERIFY(TestSupport::writeFile(path, content));
    }
    // The path argument names the file the id is read from.
    const QString key = AuthService::deviceSerialNumber(path);
    if (sameKeyAs.isNull()) {
        QCOMPARE(key, QStringLiteral("Unknown"));
        return;
    }
    QVERIFY(TestSupport::writeFile(reference, sameKeyAs));
    // The reference file holds only the bare id; equal keys show that the trimming happens before
    // the key is derived.
    QCOMPARE(key, AuthService::deviceSerialNumber(reference));
    // The raw machine id never leaves the host.
    QVERIFY(!key.contains(QString::fromLatin1(sameKeyAs)));
    // The key always has 32 characters and never contains the raw id.
    QCOMPARE(key.size(), 32);
}

QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_authservice.moc"
