#pragma once

#include "vpn/VPNProfile.h"
#include "vpn/vici/ViciMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The client's IKEv2 profile as the IKE daemon takes it: one connection named connectionName and
// the EAP password as a shared secret.
class ViciProfile final
{
public:
    static constexpr QLatin1StringView connectionName{"ulvex"};
    static constexpr QLatin1StringView sharedSecretId{"ulvex-eap"};

    ViciProfile() = delete;

    // The load-conn arguments. The daemon trusts the given CA certificates (DER) for the server's
    // certificate, which must also name remoteIdentifier. With on-demand the daemon keeps the tunnel
    // up by itself: endless retries, restart after a dead peer and after the server closes it.
    static ViciMessage connectionMessage(const VPNProfile &profile, const QList<QByteArray> &caCertificates);

    // The load-shared arguments for the EAP password.
    static ViciMessage sharedSecretMessage(const VPNProfile &profile, const QString &password);
};
