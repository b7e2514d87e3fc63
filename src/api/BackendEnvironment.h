#pragma once

#include <QSslConfiguration>
#include <QString>

// Where the backend is and how it is trusted. The origin is built in; tests and the demo point the
// client at the sandbox backend with ULVEX_API_BASE_URL and add its test CA with ULVEX_EXTRA_CA (a
// PEM file). Certificate verification is never turned off: extra CAs only add trust anchors.
namespace BackendEnvironment {

// The built-in backend origin: scheme https, no trailing slash.
inline constexpr QLatin1StringView builtInBaseUrl{"https://api.ulvex.com"};

// The origin every service uses: ULVEX_API_BASE_URL when it is an https URL (a trailing slash is
// dropped), else the built-in one. Read once per process.
QString baseUrl();

// The system's TLS defaults plus the CAs of ULVEX_EXTRA_CA, loaded once per process.
QSslConfiguration sslConfiguration();

// The detector's address: the base URL followed by "/api/v2/service-info/ip/detector/".
QString detectorUrl();

inline constexpr QLatin1StringView detectorEndpoint{"/api/v2/service-info/ip/detector/"};

} // namespace BackendEnvironment
