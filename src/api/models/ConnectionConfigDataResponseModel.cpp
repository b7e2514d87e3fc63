/*
 * Decodes the credentials object. Every field is required, and "way" and "config" go through their
 * own decoders, so an unknown way or a malformed config rejects the whole object.
 */
#include "api/models/ConnectionConfigDataResponseModel.h"

#include "api/models/JsonFields.h"

std::optional<ConnectionConfigDataResponseModel>
ConnectionConfigDataResponseModel::fromJson(const nlohmann::json &value)
{
    const auto id = JsonFields::required(value, "id", JsonFields::integer);
    const auto way = JsonFields::required(value, "way", ServerConnectTypes::fromJson);
    const auto isActive = JsonFields::required(value, "is_active", JsonFields::boolean);
    auto config = JsonFields::required(value, "config", ServerConfigModel::fromJson);
    const auto keyId = JsonFields::required(value, "key_id", JsonFields::integer);
    if (!id || !way || !isActive || !config || !keyId)
        return std::nullopt;
    return ConnectionConfigDataResponseModel{*id, *way, *isActive, std::move(*config), *keyId};
}
