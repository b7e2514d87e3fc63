#include "SandboxBackend.h"
#include "api/BackendEnvironment.h"
#include "api/HttpClientError.h"
#include "api/HttpSession.h"
#include "api/ServiceAddresses.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// Behind a kill switch only the service's addresses pass and no name resolves. The test runs in a
// network namespace of its own, where no resolver answers: the sandbox backend on loopback stands
// for the service, under the name its certificate carries.
class TestServiceAddresses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void serviceIsReachedAtItsKnownAddress();
    void otherHostsAreNotPinned();

private:
    HttpResponse get(const QString &url);

    SandboxBackend m_backend;
    QString m_serviceUrl;
};

void TestServiceAddresses::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("ULVEX_PING_NETNS"))
        QSKIP("needs a network namespace of its own (root), where no name resolves");
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_backend.start());
    m_serviceUrl = QStringLiteral("https://backend.ulvex.test:%1").arg(m_backend.port());
    qputenv("ULVEX_API_BASE_URL", m_serviceUrl.toUtf8());
    qputenv("ULVEX_EXTRA_CA", SandboxBackend::caFile().toUtf8());
    // What an earlier run resolved while the network was open.
    QSettings settings;
    settings.setValue(QStringLiteral("serviceHost"), QStringLiteral("backend.ulvex.test"));
    settings.setValue(QStringLiteral("serviceAddresses"), QStringList{QStringLiteral("127.0.0.1")});
    settings.sync();
    QCOMPARE(ServiceAddresses::shared().addresses(), QStringList{QStringLiteral("127.0.0.1")});
}

HttpResponse TestServiceAddresses::get(const QString &url)
{
    HttpSession session;
    std::optional<HttpResponse> response;
    HttpRequest request;
    request.url = url;
    session.send(request, [&response](const HttpResponse &answer) { response = answer; });
    if (!QTest::qWaitFor([&response] { return response.has_value(); }, 20000))
        return {};
    return *response;
}

// The name does not resolve; the request goes to the known address, the certificate is still
// checked against the name, and the service sees its own name as the host.
void TestServiceAddresses::serviceIsReachedAtItsKnownAddress()
{
    QVERIFY(m_backend.clearRequests());
    const HttpResponse response = get(m_serviceUrl + BackendEnvironment::detectorEndpoint);
    QVERIFY2(!response.error, response.error ? qPrintable(response.error->diagnostic()) : "");
    QCOMPARE(response.status, 200);
    const QJsonArray requests = m_backend.requests(QString(BackendEnvironment::detectorEndpoint));
    QCOMPARE(requests.size(), 1);
    const QJsonArray hosts = requests.first()
                                 .toObject()
                                 .value(QLatin1StringView("headers"))
                                 .toObject()
                                 .value(QLatin1StringView("host"))
                                 .toArray();
    QCOMPARE(hosts, QJsonArray{QStringLiteral("backend.ulvex.test:%1").arg(m_backend.port())});
}

void TestServiceAddresses::otherHostsAreNotPinned()
{
    QVERIFY(m_backend.clearRequests());
    const HttpResponse response = get(QStringLiteral("https://other.ulvex.test:%1").arg(m_backend.port()) +
                                      BackendEnvironment::detectorEndpoint);
    QVERIFY(response.error);
    QVERIFY(!response.status);
    QVERIFY(m_backend.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestServiceAddresses)
#include "tst_serviceaddresses.moc"
