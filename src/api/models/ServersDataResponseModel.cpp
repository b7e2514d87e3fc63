#include "api/models/ServersDataResponseModel.h"

#include "api/models/JsonFields.h"

std::optional<ServersDataResponseModel> ServersDataResponseModel::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    auto items = JsonFields::optional(value, "items", ServerModel::listFromJson);
    if (!items)
        return std::nullopt;
    return ServersDataResponseModel{std::move(*items)};
}
