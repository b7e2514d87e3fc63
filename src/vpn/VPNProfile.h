#pragma once

#include "vpn/vici/ViciMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QSettings;

// The client's one IKEv2 profile. It is kept (without any secret) in the client's settings, so a
// later run and a restarted IKE daemon get the same connection back, and it becomes one connection
// of the daemon named connectionName.
struct VPNProfile final
{
    static constexpr QLatin1StringView connectionName{"ulvex"};
    static constexpr QLatin1StringView sharedSecretId{"ulvex-eap"};

    QString serverAddress;
    QString remoteIdentifier;
    QString localIdentifier;
    QString username;
    QByteArray passwordReference;
    QString localizedDescription;
    bool onDemandEnabled = false;
    bool isEnabled = false;

    static std::optional<VPNProfile> load(QSettings &settings);
    void save(QSettings &settings) const;

    // The load-conn arguments. The daemon trusts the given CA certificates (DER) for the server's
    // certificate, which must also name remoteIdentifier. With on-demand the daemon keeps the tunnel
    // up by itself: endless retries, restart after a dead peer and after the server closes it.
    ViciMessage connectionMessage(const QList<QByteArray> &caCertificates) const;

    // The load-shared arguments for the EAP password.
    ViciMessage sharedSecretMessage(const QString &password) const;

    friend bool operator==(const VPNProfile &, const VPNProfile &) = default;
};
