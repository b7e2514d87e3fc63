#pragma once

#include "api/ApiError.h"
#include "api/NetworkError.h"
#include "api/models/ConnectionConfigResponseModel.h"
#include "api/models/ServersResponseModel.h"

#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <functional>

class HttpSession;

// Performs the two server catalogue requests on the authorised session (status 200-299 accepted)
// and maps their failures for the callers that want a NetworkError.
class NetworkHelper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkHelper)

public:
    using ServersSuccess = std::function<void(const ServersResponseModel &)>;
    using ServersFailure = std::function<void(NetworkError)>;
    using ConfigSuccess = std::function<void(const ConnectionConfigResponseModel &)>;
    using ConfigFailure = std::function<void(const ApiError &)>;

    explicit NetworkHelper(QObject *parent = nullptr);
    NetworkHelper(HttpSession &session, QObject *parent = nullptr);

    const QString url;

    // GET "/api/v2/servers/list/" with the query. Failure gets the mapped error, errorParsingJson for
    // a body that does not decode. A reply that arrives after this helper is gone calls nothing.
    void requestServers(const QUrlQuery &query, ServersSuccess success, ServersFailure failure);

    // POST "/api/v2/keys/own/<code>/connect/ipsec_eap/" with {"server": serverId}. A 4xx reply other
    // than 401 whose body decodes is a success (the service's refusal with its reason); other
    // failures pass the request layer's error on unchanged.
    void requestConnectionConfig(const QString &code, qint64 serverId, ConfigSuccess success,
                                 ConfigFailure failure);

    // Request layer errors by kind (validation, serialisation, anything else), bare transport errors
    // by their Qt code, everything else unknown. Writes one diagnostic line to standard output.
    NetworkError mapToNetworkError(const ApiError *error) const;

private:
    HttpSession &m_session;
};
