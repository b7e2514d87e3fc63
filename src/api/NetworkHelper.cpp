/*
 * Builds the catalogue requests, sends them on the given session (by default APIManager's), and
 * decodes the replies into their models. requestServers() turns failures into a NetworkError
 * through mapToNetworkError(). requestConnectionConfig() treats a decodable refusal as a success
 * and leaves every other reply to deliverDecoded().
 */
#include "api/NetworkHelper.h"

#include "api/APIManager.h"
#include "api/ApiPaths.h"
#include "api/BackendEnvironment.h"
#include "api/DebugTrace.h"
#include "api/DecodedReply.h"
#include "api/HttpSession.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace {

// A refusal of the service (400 unknown server, 403 key expired, 404, 410 ...) carries its reason in
// the usual envelope, whatever its status. 401 is the session's own, answered by renewing it.
bool isRefusal(const HttpResponse &response)
{
    // No status counts as 0, so it is never a refusal; a 403 with a body is one, while a 401 or a
    // 403 with an empty body is not.
    const int status = response.status.value_or(0);
    return status >= 400 && status < 500 && status != 401 && !response.body.isEmpty();
}

} // namespace

NetworkHelper::NetworkHelper(QObject *parent)
    : NetworkHelper(APIManager::session(), parent)
{}

NetworkHelper::NetworkHelper(HttpSession &session, QObject *parent)
    : QObject(parent)
    , url(BackendEnvironment::baseUrl())
    , m_session(session)
{}

void NetworkHelper::requestServers(const QUrlQuery &query, ServersSuccess success, ServersFailure failure)
{
    HttpRequest request;
    request.url = url + QStringLiteral("/api/v2/servers/list/");
    request.query = query;
    // Any other status comes back with a validation error instead of a body to decode.
    request.acceptableStatus = std::pair{200, 299};
    // Once the helper is destroyed, the completion returns before calling either callback or the
    // mapper.
    QPointer<NetworkHelper> self(this);
    m_session.send(std::move(request), [self, success = std::move(success),
                                        failure = std::move(failure)](const HttpResponse &response) {
        if (!self) {
            return;
        }
        if (response.error) {
            // Wrapped in ApiError so the same mapper serves client and transport errors.
            const ApiError error(*response.error);
            failure(self->mapToNetworkError(&error));
            return;
        }
        if (const auto model = ServersResponseModel::decode(response.body)) {
            success(*model);
        } else {
            failure(NetworkError::errorParsingJson);
        }
    });
}

void NetworkHelper::requestConnectionConfig(const QString &code, qint64 serverId, ConfigSuccess success,
                                            ConfigFailure failure)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    // A code rejected as a path segment leaves the URL empty, which send() reports as invalidURL.
    const std::optional<QString> segment = ApiPaths::pathSegment(code);
    // A code that cannot be one path segment leaves the address empty: an invalid URL, nothing sent.
    request.url =
        segment ? url + QStringLiteral("/api/v2/keys/own/") + *segment + QStringLiteral("/connect/ipsec_eap/")
                : QString();
    // For server 42 the body is {"server":42}.
    request.jsonBody = QByteArray::fromStdString(nlohmann::json{{"server", serverId}}.dump());
    request.acceptableStatus = std::pair{200, 299};
    m_session.send(std::move(request), [success = std::move(success),
                                        failure = std::move(failure)](const HttpResponse &response) {
        // A refusal also carries a validation error, since it lies outside 200-299, so it must be
        // checked before deliverDecoded().
        if (isRefusal(response)) {
            if (const auto refusal = ConnectionConfigResponseModel::decode(response.body)) {
                success(*refusal);
                return;
            }
            // A refusal that does not decode is traced and then handled like any other reply.
            debugTrace(QStringLiteral("decodingFailed: the refusal is not a connection-config reply"));
        }
        deliverDecoded<ConnectionConfigResponseModel>(response, success, failure);
    });
}

NetworkError NetworkHelper::mapToNetworkError(const ApiError *error) const
{
    // A null error skips both branches and maps to unknown.
    if (const HttpClientError *client = error != nullptr ? error->httpClientError() : nullptr) {
        debugTrace(client->diagnostic());
        switch (client->kind) {
        case HttpClientError::Kind::responseValidationFailed:
            return NetworkError::technicalErrorOnClientSide;
        case HttpClientError::Kind::responseSerializationFailed:
            return NetworkError::errorParsingJson;
        case HttpClientError::Kind::invalidURL:
        case HttpClientError::Kind::sessionTaskFailed:
        case HttpClientError::Kind::requestRetryFailed:
            return NetworkError::unknown;
        }
        return NetworkError::unknown;
    }
    // Reached only when the error holds no request-layer error.
    if (const TransportError *transport = error != nullptr ? error->transportError() : nullptr) {
        switch (transport->code) {
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
            return NetworkError::networkIsUnavailable;
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ConnectionRefusedError:
            return NetworkError::serverIsUnavailable;
        case QNetworkReply::TimeoutError:
            return NetworkError::requestTimedOut;
        // Codes without a mapping are traced by name and description.
        default:
            debugTrace(transport->codeName() + QLatin1Char(' ') + transport->description());
            return NetworkError::unknown;
        }
    }
    debugTrace(QStringLiteral("Unknown error"));
    return NetworkError::unknown;
}
