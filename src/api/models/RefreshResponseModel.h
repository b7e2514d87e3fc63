#pragma once

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the token refresh: a flat object. Its "code" is a string, unlike the envelope's integer.
struct RefreshResponseModel final
{
    std::optional<QString> code;
    std::optional<QString> access;
    std::optional<QString> refresh;

    static std::optional<RefreshResponseModel> fromJson(const nlohmann::json &value);
    static std::optional<RefreshResponseModel> decode(QByteArrayView body);

    friend bool operator==(const RefreshResponseModel &, const RefreshResponseModel &) = default;
};
