/*
 * Decodes one error entry. Both "message" and "reason" must be present non-null strings, or the
 * entry is rejected.
 */
#include "api/models/ApiErrorModel.h"

#include "api/models/JsonFields.h"

std::optional<ApiErrorModel> ApiErrorModel::fromJson(const nlohmann::json &value)
{
    auto message = JsonFields::required(value, "message", JsonFields::string);
    auto reason = JsonFields::required(value, "reason", JsonFields::string);
    if (!message || !reason)
        return std::nullopt;
    return ApiErrorModel{std::move(*message), std::move(*reason)};
}
