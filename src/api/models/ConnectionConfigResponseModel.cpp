/*
 * Decodes the connection-config reply. The envelope must decode or the whole reply fails, while a
 * data object that fails to decode only leaves the credentials absent.
 */
#include "api/models/ConnectionConfigResponseModel.h"

#include "api/models/JsonFields.h"

std::optional<ConnectionConfigResponseModel>
ConnectionConfigResponseModel::fromJson(const nlohmann::json &value)
{
    auto base = BaseResponseModel::fromJson(value);
    if (!base)
        return std::nullopt;
    return ConnectionConfigResponseModel{
        std::move(*base), JsonFields::lenient(value, "data", ConnectionConfigDataResponseModel::fromJson)};
}

std::optional<ConnectionConfigResponseModel> ConnectionConfigResponseModel::decode(QByteArrayView body)
{
    return JsonFields::decode<ConnectionConfigResponseModel>(body);
}
