/*
 * Decodes the server-list reply: an integer "code" and a "data" object, both required.
 */
#include "api/models/ServersResponseModel.h"

#include "api/models/JsonFields.h"

std::optional<ServersResponseModel> ServersResponseModel::fromJson(const nlohmann::json &value)
{
    const auto code = JsonFields::required(value, "code", JsonFields::integer);
    // Only a "data" that is not an object, or whose "items" is not an array, fails here. Bad
    // servers are just skipped.
    auto data = JsonFields::required(value, "data", ServersDataResponseModel::fromJson);
    if (!code || !data)
        return std::nullopt;
    return ServersResponseModel{*code, std::move(*data)};
}

std::optional<ServersResponseModel> ServersResponseModel::decode(QByteArrayView body)
{
    return JsonFields::decode<ServersResponseModel>(body);
}
