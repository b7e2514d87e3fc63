/*
 * Runs the sandbox backend as a child process and talks to its admin listener over loopback HTTP.
 * start() learns both ports from the first two lines the process prints. Every admin call sends a
 * request to the admin port, waits in a local event loop and returns the reply's JSON object. The
 * public helpers judge success by a keyword in that object, so an unreachable listener or a reply
 * that is not JSON gives false.
 */
#include "SandboxBackend.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

constexpr int startBoundMs = 15'000;
constexpr int adminBoundMs = 10'000;

} // namespace

SandboxBackend::~SandboxBackend()
{
    stop();
}

bool SandboxBackend::start(const QString &dataFile)
{
    // Port 0 lets the system pick free ports, and the ones in use are read back from standard
    // output.
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--admin"), QStringLiteral("127.0.0.1:0")};
    if (!dataFile.isEmpty()) {
        arguments << QStringLiteral("--data") << dataFile;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ULVEX_SANDBOX_BACKEND), arguments);
    if (!m_process.waitForStarted(startBoundMs)) {
        return false;
    }
    QByteArray output;
    const QDeadlineTimer deadline(startBoundMs);
    // One deadline covers the whole read. The loop also stops as soon as the process exits.
    while (output.count('\n') < 2 && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        output += m_process.readAllStandardOutput();
    }
    const QList<QByteArray> lines = output.split('\n');
    // Output "41234\n41235\n" splits into three parts, the last one empty. Fewer than three parts
    // means fewer than two whole lines.
    if (lines.size() < 3) {
        return false;
    }
    m_port = lines.at(0).toInt();
    m_adminPort = lines.at(1).toInt();
    // A line that is not a number converts to 0, which makes the start fail.
    return m_port > 0 && m_adminPort > 0;
}

void SandboxBackend::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    // Terminates first and kills only if the process is still there after five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void SandboxBackend::exportClientEnvironment(Trust trust) const
{
    // The URL uses the port found by start(); before a successful start that port is 0.
    qputenv("ULVEX_API_BASE_URL", baseUrl().toUtf8());
    if (trust == Trust::testCa)
        qputenv("ULVEX_EXTRA_CA", caFile().toUtf8());
    else
        qunsetenv("ULVEX_EXTRA_CA");
}

QString SandboxBackend::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

QString SandboxBackend::caFile()
{
    return QStringLiteral(ULVEX_SANDBOX_CA);
}

QString SandboxBackend::demoDataFile()
{
    return QStringLiteral(ULVEX_SANDBOX_DEMO_DATA);
}

bool SandboxBackend::addFault(const QJsonObject &fault)
{
    return admin("POST", QStringLiteral("/faults"), QJsonDocument(fault).toJson())
        .contains(QLatin1StringView("added"));
}

bool SandboxBackend::addFaults(const QJsonArray &faults)
{
    return admin("POST", QStringLiteral("/faults"), QJsonDocument(faults).toJson())
        .contains(QLatin1StringView("added"));
}

bool SandboxBackend::expireTokens(const QString &kind)
{
    const QJsonObject body{{QStringLiteral("tokens"), kind}};
    return admin("POST", QStringLiteral("/expire"), QJsonDocument(body).toJson())
        .contains(QLatin1StringView("expired"));
}

bool SandboxBackend::reset()
{
    return admin("POST", QStringLiteral("/reset"), QByteArrayLiteral("{}"))
        .contains(QLatin1StringView("reset"));
}

bool SandboxBackend::clearRequests()
{
    return admin("DELETE", QStringLiteral("/requests")).contains(QLatin1StringView("cleared"));
}

bool SandboxBackend::clearFaults()
{
    return admin("DELETE", QStringLiteral("/faults")).contains(QLatin1StringView("cleared"));
}

QJsonArray SandboxBackend::requests(const QString &path)
{
    const QJsonArray all =
        admin("GET", QStringLiteral("/requests")).value(QLatin1StringView("requests")).toArray();
    if (path.isEmpty()) {
        return all;
    }
    QJsonArray matching;
    for (const QJsonValue &entry : all) {
        if (entry.toObject().value(QLatin1StringView("path")).toString() == path) {
            matching.append(entry);
        }
    }
    return matching;
}

QString SandboxBackend::digest(const QString &secret)
{
    // Lower-case hex of SHA-256 over the secret's UTF-8 bytes.
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QJsonObject SandboxBackend::admin(const QByteArray &method, const QString &path, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_adminPort).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The transfer timeout aborts a stalled reply, which still emits finished and so ends the loop
    // below.
    request.setTransferTimeout(adminBoundMs);
    QNetworkReply *reply = body.isEmpty() ? manager.sendCustomRequest(request, method)
                                          : manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit finished again, so the loop runs only while
    // it is pending.
    if (!reply->isFinished()) {
        loop.exec();
    }
    // A network error or a body that is not JSON gives an empty object.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}
