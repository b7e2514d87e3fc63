#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <chrono>

// The sandbox backend as a test sees it: one process started on loopback with free ports, its base
// URL and test CA, and its admin listener (faults, request log, token expiry, reset). Requests to
// the admin listener wait for their answer with a bound.
class SandboxBackend final
{
    Q_DISABLE_COPY_MOVE(SandboxBackend)

public:
    SandboxBackend() = default;
    ~SandboxBackend();

    // Starts the backend with the data file (the demo data when empty); false when it does not
    // report its ports within the bound.
    bool start(const QString &dataFile = QString());
    void stop();

    // Whether the client trusts the backend's test CA.
    enum class Trust { testCa, systemOnly };

    // Points the client at this backend: ULVEX_API_BASE_URL, and ULVEX_EXTRA_CA unless the client
    // is to trust only the system's CAs, which never include the test CA. Must run before the first
    // request of the process.
    void exportClientEnvironment(Trust trust = Trust::testCa) const;

    QString baseUrl() const;
    static QString caFile();
    static QString demoDataFile();
    int port() const { return m_port; }

    bool addFault(const QJsonObject &fault);
    bool addFaults(const QJsonArray &faults);
    // Expires every token of the kind issued so far: "access", "refresh" or "all".
    bool expireTokens(const QString &kind = QStringLiteral("access"));
    // Tokens, device registrations, faults and the request log back to the start.
    bool reset();
    bool clearRequests();
    bool clearFaults();

    // The request log, optionally only the requests to one raw path.
    QJsonArray requests(const QString &path = QString());

    // The SHA-256 hex digest under which the log shows an Authorization value or a secret field.
    static QString digest(const QString &secret);

private:
    QJsonObject admin(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray());

    QProcess m_process;
    int m_port = 0;
    int m_adminPort = 0;
};
