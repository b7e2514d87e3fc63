/*
 * Builds one server's IKEv2 credentials from a JSON object whose four string fields are all
 * required. Any field that is missing or unreadable yields nothing.
 */
#include "api/models/ServerConfigModel.h"

#include "api/models/JsonFields.h"

std::optional<ServerConfigModel> ServerConfigModel::fromJson(const nlohmann::json &value)
{
    auto username = JsonFields::required(value, "username", JsonFields::string);
    auto password = JsonFields::required(value, "password", JsonFields::string);
    auto ip = JsonFields::required(value, "ip", JsonFields::string);
    auto domain = JsonFields::required(value, "domain", JsonFields::string);
    if (!username || !password || !ip || !domain)
        return std::nullopt;
    return ServerConfigModel{std::move(*username), std::move(*password), std::move(*ip), std::move(*domain)};
}
