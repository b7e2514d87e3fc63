/*
 * Maps ServerConnectType to its wire text and back through one constant table. Each row holds the
 * raw value used in JSON and the case name used as a query parameter. rawValue and caseName index
 * the table by the enum's number. fromRawValue and fromJson scan it for an exact raw-value match,
 * and toJson turns the raw value back into a JSON string.
 */
#include "api/models/ServerConnectType.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>

namespace ServerConnectTypes {
namespace {

struct Names
{
    ServerConnectType type;
    QLatin1StringView raw;
    QLatin1StringView caseName;
};

// The row order must follow the enum's declaration order, because namesOf uses the enum value as
// the index. For example, ipsec is 1 and so reads the second row.
constexpr std::array names{
    Names{ServerConnectType::openVPN, QLatin1StringView("openvpn"), QLatin1StringView("openVPN")},
    Names{ServerConnectType::ipsec, QLatin1StringView("ipsec"), QLatin1StringView("ipsec")},
    Names{ServerConnectType::ipsec_eap, QLatin1StringView("ipsec_eap"), QLatin1StringView("ipsec_eap")},
};

// The table lists the cases in declaration order.
const Names &namesOf(ServerConnectType type)
{
    // std::array::at throws std::out_of_range for a value past the last row instead of reading
    // outside the table.
    return names.at(static_cast<std::size_t>(type));
}

} // namespace

QLatin1StringView rawValue(ServerConnectType type)
{
    return namesOf(type).raw;
}

QLatin1StringView caseName(ServerConnectType type)
{
    return namesOf(type).caseName;
}

std::optional<ServerConnectType> fromRawValue(QLatin1StringView text)
{
    // The match is exact and case-sensitive. "openVPN" is only a case name, so it decodes to
    // nothing.
    for (const auto &entry : names) {
        if (entry.raw == text)
            return entry.type;
    }
    return std::nullopt;
}

std::optional<ServerConnectType> fromJson(const nlohmann::json &value)
{
    if (!value.is_string())
        return std::nullopt;
    // The string's bytes are viewed as Latin-1. Only the ASCII raw values in the table can ever
    // match.
    const auto &text = value.get_ref<const std::string &>();
    return fromRawValue(QLatin1StringView(text.data(), static_cast<qsizetype>(text.size())));
}

nlohmann::json toJson(ServerConnectType type)
{
    const QLatin1StringView raw = rawValue(type);
    return std::string(raw.data(), static_cast<std::size_t>(raw.size()));
}

} // namespace ServerConnectTypes
