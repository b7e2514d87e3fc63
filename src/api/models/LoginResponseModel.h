#pragma once

#include "api/models/BaseResponseModel.h"

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the token request: the envelope, and the token pair under "data". The "data" object must
// be there (empty is fine, as in an error reply); without it the reply does not decode.
struct LoginResponseModel final
{
    BaseResponseModel base;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;

    static std::optional<LoginResponseModel> fromJson(const nlohmann::json &value);
    static std::optional<LoginResponseModel> decode(QByteArrayView body);

    friend bool operator==(const LoginResponseModel &, const LoginResponseModel &) = default;
};
