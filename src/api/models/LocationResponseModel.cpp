/*
 * Decodes the IP detector's reply into a LocationResponseModel. The text goes through
 * JsonFields::decode, which hands the parsed document to fromJson. fromJson reads "ip" from "data"
 * and the other three fields from the nested "city" object.
 */
#include "api/models/LocationResponseModel.h"

#include "api/models/JsonFields.h"

std::optional<LocationResponseModel> LocationResponseModel::fromJson(const nlohmann::json &value)
{
    const nlohmann::json *data = JsonFields::member(value, "data");
    // With no "data" member, place stays null and the reply fails without reading any field.
    const nlohmann::json *place = data ? JsonFields::member(*data, "city") : nullptr;
    if (!place || !place->is_object())
        return std::nullopt;
    auto ip = JsonFields::required(*data, "ip", JsonFields::string);
    auto city = JsonFields::required(*place, "city", JsonFields::string);
    auto country = JsonFields::required(*place, "country_name", JsonFields::string);
    auto countryCode = JsonFields::required(*place, "country_code", JsonFields::string);
    // All four fields are read first and checked together, so any one that is missing or not a
    // string fails the whole reply.
    if (!ip || !city || !country || !countryCode)
        return std::nullopt;
    return LocationResponseModel{std::move(*ip), std::move(*city), std::move(*country),
                                 std::move(*countryCode)};
}

std::optional<LocationResponseModel> LocationResponseModel::decode(QByteArrayView body)
{
    return JsonFields::decode<LocationResponseModel>(body);
}
