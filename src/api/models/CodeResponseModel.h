#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

// The backend's record of an access code: whether it is active and until when. The reply puts it
// under "data"; the reply code beside it is not read.
struct CodeResponseModel final
{
    qint64 id = 0;
    QString key;
    bool isActive = false;
    // Absent when "active_till" does not follow the one date format; the record stays valid.
    std::optional<QDateTime> activeTill;
    bool canActivate = false;
    std::optional<QString> orderedMode;

    static std::optional<CodeResponseModel> fromJson(const nlohmann::json &value);
    static std::optional<CodeResponseModel> decode(QByteArrayView body);

    // The backend's one date format, "yyyy-MM-dd'T'HH:mm:ss.SSSZ": milliseconds, then a numeric
    // offset such as +0000 or -0530 that decides the instant. The result is in UTC.
    static std::optional<QDateTime> parseDate(std::string_view text);

    friend bool operator==(const CodeResponseModel &, const CodeResponseModel &) = default;
};
