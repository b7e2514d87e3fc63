#pragma once

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// Reply of the IP detector: "data" → "ip", and "data" → "city" → "city", "country_name",
// "country_code". Every level is required.
struct LocationResponseModel final
{
    QString ip;
    QString city;
    QString country;
    QString countryCode;

    static std::optional<LocationResponseModel> fromJson(const nlohmann::json &value);
    static std::optional<LocationResponseModel> decode(QByteArrayView body);

    friend bool operator==(const LocationResponseModel &, const LocationResponseModel &) = default;
};
