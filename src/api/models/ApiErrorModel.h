#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// One entry of a reply's "errors" list: a machine word and a text for the user.
struct ApiErrorModel final
{
    QString message;
    QString reason;

    static std::optional<ApiErrorModel> fromJson(const nlohmann::json &value);

    friend bool operator==(const ApiErrorModel &, const ApiErrorModel &) = default;
};
