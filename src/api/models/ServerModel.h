#pragma once

#include "api/models/ServerConnectType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// One VPN server, as the backend lists it and as the client stores it locally (server cache,
// favourites). Two servers are the same server when their ids are equal.
struct ServerModel final
{
    qint64 id = 0;
    QString name;
    QString ip; // the address pinged and shown
    QString countryCode;
    QString city;
    QString icon; // address of the flag image
    QList<ServerConnectType> ways;
    bool isDefault = false;

    static std::optional<ServerModel> fromJson(const nlohmann::json &value);
    // Every field, with the backend's keys; `ways` as raw values.
    nlohmann::json toJson() const;

    // One server object as JSON text, and back.
    static std::optional<ServerModel> decode(QByteArrayView body);
    QByteArray encode() const;

    // A JSON array of servers; one bad server fails the whole list.
    static std::optional<QList<ServerModel>> listFromJson(const nlohmann::json &value);
    static std::optional<QList<ServerModel>> decodeList(QByteArrayView body);
    static QByteArray encodeList(const QList<ServerModel> &servers);

    // Equality of every field, where operator== compares ids only.
    bool hasSameFields(const ServerModel &other) const;

    friend bool operator==(const ServerModel &left, const ServerModel &right) { return left.id == right.id; }
};
