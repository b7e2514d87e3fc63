/*
 * Decodes the flat token-refresh reply. Each of its three string fields is read with
 * JsonFields::optional.
 */
#include "api/models/RefreshResponseModel.h"

#include "api/models/JsonFields.h"

std::optional<RefreshResponseModel> RefreshResponseModel::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    auto code = JsonFields::optional(value, "code", JsonFields::string);
    auto access = JsonFields::optional(value, "access", JsonFields::string);
    auto refresh = JsonFields::optional(value, "refresh", JsonFields::string);
    // The outer optional is empty only when a field cannot be read, and that fails the reply. Its
    // inner value, which may be empty, is what the model keeps.
    if (!code || !access || !refresh)
        return std::nullopt;
    return RefreshResponseModel{std::move(*code), std::move(*access), std::move(*refresh)};
}

std::optional<RefreshResponseModel> RefreshResponseModel::decode(QByteArrayView body)
{
    return JsonFields::decode<RefreshResponseModel>(body);
}
