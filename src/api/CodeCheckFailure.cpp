/*
 * Sorts a failed code check into what the user must hear. fromResponse branches on whether any
 * status arrived. Without one, withoutReply separates an address that could not be formed, a
 * refused certificate and a plain lack of network. With a status, refusesTheCode separates the
 * code's own 4xx refusals from trouble in the service. logLine renders the kind and the detail for
 * the log.
 */
#include "api/CodeCheckFailure.h"

#include "api/HttpSession.h"

namespace {

// Statuses that speak of the code (unknown, expired, not allowed); a timeout, a rate limit and
// every other status speak of the service.
bool refusesTheCode(int status)
{
    // For example 404 gives codeRefused, while 408, 429 and 500 give serviceFailing.
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

CodeCheckFailure withoutReply(const HttpClientError &error)
{
    // An invalid URL arises when AuthService could build no path segment from the code.
    if (error.kind == HttpClientError::Kind::invalidURL) {
        // A code that cannot be one path segment ("..") is no code the service could know.
        return {CodeCheckFailure::Kind::codeRefused, BackendError::responseIsNil,
                QStringLiteral("the code cannot be sent as a path segment")};
    }
    const QString detail = error.transport.codeName() + QStringLiteral(" ") + error.transport.message;
    // A failed TLS handshake becomes certificateRefused; every other transport error becomes
    // noNetwork.
    if (error.transport.code == QNetworkReply::SslHandshakeFailedError) {
        return {CodeCheckFailure::Kind::certificateRefused, BackendError::responseIsNil, detail};
    }
    return {CodeCheckFailure::Kind::noNetwork, BackendError::responseIsNil, detail};
}

} // namespace

CodeCheckFailure CodeCheckFailure::fromResponse(const HttpResponse &response)
{
    if (!response.status) {
        // A response with neither a status nor an error is handled as a session failure with an
        // empty transport error, which ends as noNetwork.
        return withoutReply(response.error.value_or(HttpClientError::sessionTaskFailed({})));
    }
    const int status = *response.status;
    const QString detail = QStringLiteral("status ") + QString::number(status);
    if (status != 200) {
        return {refusesTheCode(status) ? Kind::codeRefused : Kind::serviceFailing,
                BackendError::responseCodeNotSuccess, detail};
    }
    // A 200 arrives here only when its body did not decode, giving for example "status 200, the
    // reply cannot be read".
    return {Kind::serviceFailing, BackendError::responseIsNil,
            detail + QStringLiteral(", the reply cannot be read")};
}

QString CodeCheckFailure::logLine() const
{
    QString reason;
    switch (kind) {
    case Kind::codeRefused:
        reason = QStringLiteral("the service refused the code");
        break;
    case Kind::serviceFailing:
        reason = QStringLiteral("the service is failing");
        break;
    case Kind::noNetwork:
        reason = QStringLiteral("no reply from the service");
        break;
    case Kind::certificateRefused:
        reason = QStringLiteral("the service's certificate was refused");
        break;
    }
    // For example, serviceFailing with detail "status 503" gives "the service is failing - status
    // 503".
    return reason + QStringLiteral(" - ") + detail;
}
