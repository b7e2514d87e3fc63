/*
 * Decodes the token reply: the shared envelope through BaseResponseModel, then the two tokens
 * under "data", read with JsonFields::lenient.
 */
#include "api/models/LoginResponseModel.h"

#include "api/models/JsonFields.h"

std::optional<LoginResponseModel> LoginResponseModel::fromJson(const nlohmann::json &value)
{
    auto base = BaseResponseModel::fromJson(value);
    const nlohmann::json *data = JsonFields::member(value, "data");
    // Only a failed envelope or a missing or non-object "data" fails the reply. The tokens
    // themselves go straight into optional fields and never fail it.
    if (!base || !data || !data->is_object())
        return std::nullopt;
    return LoginResponseModel{std::move(*base), JsonFields::lenient(*data, "access", JsonFields::string),
                              JsonFields::lenient(*data, "refresh", JsonFields::string)};
}

std::optional<LoginResponseModel> LoginResponseModel::decode(QByteArrayView body)
{
    return JsonFields::decode<LoginResponseModel>(body);
}
