#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The IKEv2 credentials of one server for the current access code.
struct ServerConfigModel final
{
    QString username; // EAP identity
    QString password; // EAP secret
    QString ip;       // tunnel server address
    QString domain;   // the server's IKE identity

    static std::optional<ServerConfigModel> fromJson(const nlohmann::json &value);

    friend bool operator==(const ServerConfigModel &, const ServerConfigModel &) = default;
};
