#pragma once

#include <QNetworkReply>
#include <QString>

// A request that got no HTTP reply: Qt's network error code and its text. A transfer that ran past
// its timeout is reported as QNetworkReply::TimeoutError (the client never cancels on its own).
struct TransportError final
{
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString message;

    // The name of the code, e.g. "ConnectionRefusedError".
    QString codeName() const;
    QString description() const;
};
