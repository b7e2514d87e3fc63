#pragma once

#include "api/models/BaseResponseModel.h"
#include "api/models/ConnectionConfigDataResponseModel.h"

#include <QByteArrayView>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the connection-config request: the envelope, and the credentials under "data" when that
// object decodes (a missing, null or malformed "data" leaves it absent, the envelope still counts).
struct ConnectionConfigResponseModel final
{
    BaseResponseModel base;
    std::optional<ConnectionConfigDataResponseModel> data;

    static std::optional<ConnectionConfigResponseModel> fromJson(const nlohmann::json &value);
    static std::optional<ConnectionConfigResponseModel> decode(QByteArrayView body);

    friend bool operator==(const ConnectionConfigResponseModel &,
                           const ConnectionConfigResponseModel &) = default;
};
