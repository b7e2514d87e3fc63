#pragma once

#include "api/models/ApiErrorModel.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The reply code, message and error list that several replies carry at their top level, beside
// "data". The code is the application's answer; screens branch on it, not on the HTTP status.
struct BaseResponseModel final
{
    qint64 code = 0;
    std::optional<QString> message;
    // Absent when the list is missing or any entry is malformed.
    std::optional<QList<ApiErrorModel>> errors;

    // Decodes the envelope fields of a top-level reply object.
    static std::optional<BaseResponseModel> fromJson(const nlohmann::json &value);

    friend bool operator==(const BaseResponseModel &, const BaseResponseModel &) = default;
};
