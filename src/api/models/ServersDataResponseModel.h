#pragma once

#include "api/models/ServerModel.h"

#include <QList>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The "data" object of the server-list reply.
struct ServersDataResponseModel final
{
    // Absent when "items" is missing or null; one bad server fails the whole reply.
    std::optional<QList<ServerModel>> items;

    static std::optional<ServersDataResponseModel> fromJson(const nlohmann::json &value);
};
