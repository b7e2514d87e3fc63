/*
 * Reads the backend origin and the TLS trust from the environment once per process and caches both
 * in function-local statics. A missing or non-https ULVEX_API_BASE_URL falls back to the built-in
 * origin. ULVEX_EXTRA_CA adds PEM certificates on top of the system defaults.
 */
#include "api/BackendEnvironment.h"

#include <QSslCertificate>
#include <QUrl>
#include <QtGlobal>

#include <cstdio>

namespace {

QString readBaseUrl()
{
    QString url = qEnvironmentVariable("ULVEX_API_BASE_URL");
    if (url.isEmpty()) {
        // An unset or empty variable selects the built-in origin without a warning.
        return QString(BackendEnvironment::builtInBaseUrl);
    }
    // Tokens and credentials travel on this origin: only an https origin with a host is taken.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1StringView("https") || parsed.host().isEmpty()) {
        std::fprintf(stderr, "ULVEX_API_BASE_URL: not an https origin, using the built-in backend\n");
        return QString(BackendEnvironment::builtInBaseUrl);
    }
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

QSslConfiguration readSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString extraCaPath = qEnvironmentVariable("ULVEX_EXTRA_CA");
    if (extraCaPath.isEmpty()) {
        return configuration;
    }
    const QList<QSslCertificate> extraCas = QSslCertificate::fromPath(extraCaPath, QSsl::Pem);
    if (extraCas.isEmpty()) {
        // Only a warning: an empty list is still added below and changes nothing.
        std::fprintf(stderr, "ULVEX_EXTRA_CA: no PEM certificate in %s\n", qPrintable(extraCaPath));
    }
    configuration.addCaCertificates(extraCas);
    return configuration;
}

} // namespace

namespace BackendEnvironment {

QString baseUrl()
{
    // Read on the first call only; later changes to the environment are not seen.
    static const QString url = readBaseUrl();
    return url;
}

QSslConfiguration sslConfiguration()
{
    static const QSslConfiguration configuration = readSslConfiguration();
    return configuration;
}

QString detectorUrl()
{
    return baseUrl() + detectorEndpoint;
}

} // namespace BackendEnvironment
