/*
 * Declares the value type for the data object of the connection-config reply. fromJson sets every
 * field, so the defaults only matter for a default-constructed value.
 */
#pragma once

#include "api/models/ServerConfigModel.h"
#include "api/models/ServerConnectType.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The "data" object of the connection-config reply.
struct ConnectionConfigDataResponseModel final
{
    qint64 id = 0;
    ServerConnectType way = ServerConnectType::ipsec_eap;
    bool isActive = false;
    ServerConfigModel config;
    qint64 keyId = 0;

    static std::optional<ConnectionConfigDataResponseModel> fromJson(const nlohmann::json &value);

    friend bool operator==(const ConnectionConfigDataResponseModel &,
                           const ConnectionConfigDataResponseModel &) = default;
};
