/*
 * Holds the reply's integer code and its decoded data, which may have left some server entries
 * out.
 */
#pragma once

#include "api/models/ServersDataResponseModel.h"

#include <QByteArrayView>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the server-list request.
struct ServersResponseModel final
{
    qint64 code = 0;
    ServersDataResponseModel data;

    static std::optional<ServersResponseModel> fromJson(const nlohmann::json &value);
    static std::optional<ServersResponseModel> decode(QByteArrayView body);
};
