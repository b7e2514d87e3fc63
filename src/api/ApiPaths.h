#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ApiPaths {

// An access code as one URL path segment: every byte but the unreserved letters, digits, "-", ".",
// "_" and "~" is percent-encoded, so a code such as "../x" or "a?b#c" can neither leave its segment
// nor start a query or fragment. An empty code, "." and ".." would still name another path (URL
// parsers decode "%2E" back to a dot), so they give no segment and the request is not sent.
inline std::optional<QString> pathSegment(const QString &code)
{
    if (code.isEmpty() || code == QLatin1StringView(".") || code == QLatin1StringView("..")) {
        return std::nullopt;
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(code));
}

} // namespace ApiPaths
