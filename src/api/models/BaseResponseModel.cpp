/*
 * Decodes the reply envelope. Only an integer "code" is required; a message or error list that is
 * missing or does not decode is left absent.
 */
#include "api/models/BaseResponseModel.h"

#include "api/models/JsonFields.h"

std::optional<BaseResponseModel> BaseResponseModel::fromJson(const nlohmann::json &value)
{
    const auto code = JsonFields::required(value, "code", JsonFields::integer);
    if (!code)
        return std::nullopt;
    const auto readErrors = [](const nlohmann::json &list) {
        return JsonFields::array(list, ApiErrorModel::fromJson);
    };
    return BaseResponseModel{*code, JsonFields::lenient(value, "message", JsonFields::string),
                             JsonFields::lenient(value, "errors", readErrors)};
}
