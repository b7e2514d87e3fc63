/*
 * Turns a Qt network error into text: the message if one is set, otherwise the enum name, or the
 * number when Qt has no name for it.
 */
#include "api/TransportError.h"

#include <QMetaEnum>

QString TransportError::codeName() const
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return name != nullptr ? QString::fromLatin1(name) : QString::number(code);
}

QString TransportError::description() const
{
    return message.isEmpty() ? codeName() : message;
}
