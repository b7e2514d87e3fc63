#pragma once

#include "api/models/ServerModel.h"

#include <QList>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The "data" object of the server-list reply.
struct ServersDataResponseModel final
{
    // Absent when "items" is missing or null; a list of another type fails the reply. Each server
    // decodes on its own: one the client cannot read is left out, so a single bad entry never
    // costs the user every other server.
    std::optional<QList<ServerModel>> items;
    // The positions in "items" of the entries left out.
    QList<qsizetype> skippedItems;

    static std::optional<ServersDataResponseModel> fromJson(const nlohmann::json &value);
};
