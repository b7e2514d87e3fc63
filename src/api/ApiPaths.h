#pragma once

#include <QString>
#include <QUrl>

namespace ApiPaths {

// An access code as one URL path segment: every byte but the unreserved letters, digits, "-", "_"
// and "~" is percent-encoded, dots included, so a code such as "../x" or "a?b#c" can neither leave
// its segment nor start a query or fragment.
inline QString pathSegment(const QString &code)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(code, QByteArray(), QByteArrayLiteral(".")));
}

} // namespace ApiPaths
