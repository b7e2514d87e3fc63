#pragma once

#include "api/ApiError.h"
#include "api/NetworkError.h"
#include "api/models/ConnectionConfigResponseModel.h"
#include "api/models/ServerConnectType.h"
#include "api/models/ServerModel.h"
#include "api/models/ServersResponseModel.h"

#include <QObject>

#include <functional>
#include <optional>

class NetworkHelper;

// The server catalogue: the servers offered for a connection way, and the IKEv2 credentials of the
// selected server for the signed-in access code. Both travel on the authorised session.
class ServersAPIService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServersAPIService)

public:
    using ServersSuccess = std::function<void(const ServersResponseModel &)>;
    using ServersFailure = std::function<void(NetworkError)>;
    using ConfigSuccess = std::function<void(const ConnectionConfigResponseModel &)>;
    using ConfigFailure = std::function<void(const ApiError &)>;
    // The server to connect to, as the application's coordinator knows it: absent when there is no
    // server cache or no server at all.
    using SelectedServerSource = std::function<std::optional<ServerModel>()>;

    explicit ServersAPIService(QObject *parent = nullptr);

    NetworkHelper *const api;

    // Registered once by the coordinator; nothing registered reads as no selected server.
    static void setSelectedServerSource(SelectedServerSource source);

    // The query parameter "ways" is the way's case name.
    void getServers(ServerConnectType way, ServersSuccess success, ServersFailure failure);

    // Finds the selected server and the stored access code itself. Without either, fails at once with
    // the empty-domain error and sends nothing.
    void getConnectionConfig(ConfigSuccess success, ConfigFailure failure);
};
