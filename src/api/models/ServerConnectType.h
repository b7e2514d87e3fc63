#pragma once

#include <QLatin1StringView>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// A way of connecting to a server. On the wire it is a string holding the raw value; the server-list
// request names it by its case name instead ("ipsec_eap" for the only way this client asks for).
enum class ServerConnectType {
    openVPN,
    ipsec,
    ipsec_eap,
};

namespace ServerConnectTypes {

// "openvpn", "ipsec", "ipsec_eap".
QLatin1StringView rawValue(ServerConnectType type);

// "openVPN", "ipsec", "ipsec_eap": the query parameter of the server-list request.
QLatin1StringView caseName(ServerConnectType type);

// The way whose raw value is exactly the text; nothing for any other text.
std::optional<ServerConnectType> fromRawValue(QLatin1StringView text);

// Decodes a JSON string holding a raw value; nothing for any other JSON value.
std::optional<ServerConnectType> fromJson(const nlohmann::json &value);

nlohmann::json toJson(ServerConnectType type);

} // namespace ServerConnectTypes
