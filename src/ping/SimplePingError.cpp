/*
 * Turns an error into text: errno values through strerror, resolution codes into one of two fixed
 * phrases.
 */
#include "ping/SimplePingError.h"

#include <cstring>

QString SimplePingError::description() const
{
    if (domain == Domain::posix)
        return QString::fromLocal8Bit(std::strerror(code));
    if (code == hostNotFound)
        return QStringLiteral("host not found");
    return QStringLiteral("host resolution failed");
}
