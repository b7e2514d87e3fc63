/*
 * Converts ServerModel to and from JSON, both one at a time and as arrays. fromJson requires all
 * eight backend keys, and readWays filters the "ways" list. toJson writes the same keys back, so a
 * stored server decodes again through fromJson. decode and encode wrap a single object as text
 * through JsonFields. The list functions fail as a whole on one bad entry, and hasSameFields
 * compares every field.
 */
#include "api/models/ServerModel.h"

#include "api/models/JsonFields.h"

namespace {

// A way this client does not know (a protocol added to the service later) is left out; each entry
// must still be a string.
std::optional<QList<ServerConnectType>> readWays(const nlohmann::json &value)
{
    // A "ways" value that is not an array, or that holds any non-string entry, fails the whole
    // server.
    if (!value.is_array())
        return std::nullopt;
    QList<ServerConnectType> ways;
    for (const auto &item : value) {
        if (!item.is_string())
            return std::nullopt;
        // A string that is no known raw value is skipped. ["ipsec", "x"] gives just [ipsec].
        if (const std::optional<ServerConnectType> way = ServerConnectTypes::fromJson(item))
            ways.append(*way);
    }
    return ways;
}

} // namespace

std::optional<ServerModel> ServerModel::fromJson(const nlohmann::json &value)
{
    const auto id = JsonFields::required(value, "id", JsonFields::integer);
    auto name = JsonFields::required(value, "name", JsonFields::string);
    auto ip = JsonFields::required(value, "ip", JsonFields::string);
    auto countryCode = JsonFields::required(value, "country_code", JsonFields::string);
    auto city = JsonFields::required(value, "city", JsonFields::string);
    auto icon = JsonFields::required(value, "icon", JsonFields::string);
    auto ways = JsonFields::required(value, "ways", readWays);
    const auto isDefault = JsonFields::required(value, "is_default", JsonFields::boolean);
    // Every field is read before any is checked, and one missing field drops the server.
    if (!id || !name || !ip || !countryCode || !city || !icon || !ways || !isDefault)
        return std::nullopt;
    return ServerModel{*id,
                       std::move(*name),
                       std::move(*ip),
                       std::move(*countryCode),
                       std::move(*city),
                       std::move(*icon),
                       std::move(*ways),
                       *isDefault};
}

nlohmann::json ServerModel::toJson() const
{
    // Only the ways that survived decoding are written, so re-encoding never brings back a skipped
    // unknown way.
    auto waysJson = nlohmann::json::array();
    for (const ServerConnectType way : ways)
        waysJson.push_back(ServerConnectTypes::toJson(way));
    // The keys match fromJson's exactly. A cached server therefore decodes through the same path
    // as a fresh backend one.
    return nlohmann::json{
        {"id", id},
        {"name", JsonFields::utf8(name)},
        {"ip", JsonFields::utf8(ip)},
        {"country_code", JsonFields::utf8(countryCode)},
        {"city", JsonFields::utf8(city)},
        {"icon", JsonFields::utf8(icon)},
        {"ways", std::move(waysJson)},
        {"is_default", isDefault},
    };
}

std::optional<ServerModel> ServerModel::decode(QByteArrayView body)
{
    return JsonFields::decode<ServerModel>(body);
}

QByteArray ServerModel::encode() const
{
    return JsonFields::dump(toJson());
}

std::optional<QList<ServerModel>> ServerModel::listFromJson(const nlohmann::json &value)
{
    // Unlike ServersDataResponseModel, which skips bad entries, this fails the whole list on any
    // one bad server.
    return JsonFields::array(value, ServerModel::fromJson);
}

std::optional<QList<ServerModel>> ServerModel::decodeList(QByteArrayView body)
{
    const nlohmann::json document = JsonFields::parse(body);
    // A discarded document marks text that did not parse as JSON.
    if (document.is_discarded())
        return std::nullopt;
    return listFromJson(document);
}

QByteArray ServerModel::encodeList(const QList<ServerModel> &servers)
{
    auto list = nlohmann::json::array();
    for (const ServerModel &server : servers)
        list.push_back(server.toJson());
    return JsonFields::dump(list);
}

bool ServerModel::hasSameFields(const ServerModel &other) const
{
    // Cache code can use this to notice a server whose details changed under the same id, which
    // operator== would treat as equal.
    return id == other.id && name == other.name && ip == other.ip && countryCode == other.countryCode &&
           city == other.city && icon == other.icon && ways == other.ways && isDefault == other.isDefault;
}
