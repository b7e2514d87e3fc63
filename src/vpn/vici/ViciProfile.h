#pragma once

#include "vpn/VPNProfile.h"
#include "vpn/vici/ViciMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The client's IKEv2 profile as the IKE daemon takes it: one connection named connectionName and
// the EAP password as a shared secret.
class ViciProfile final
{
public:
    static constexpr QLatin1StringView connectionName{"ulvex"};
    static constexpr QLatin1StringView sharedSecretId{"ulvex-eap"};
    // The connection, and its one child, that holds the daemon's drop shunt.
    static constexpr QLatin1StringView shieldName{"ulvex-shield"};
    // The shield takes these two names by turns: the shield for another server is installed under
    // one while the shield it replaces still holds traffic under the other.
    static constexpr std::array<QLatin1StringView, 2> shieldNames{shieldName,
                                                                  QLatin1StringView{"ulvex-shield-next"}};

    ViciProfile() = delete;

    // The load-conn arguments. The daemon trusts the given CA certificates (DER) for the server's
    // certificate, which must also name remoteIdentifier. With on-demand the daemon keeps the tunnel
    // up by itself: endless retries, restart after a dead peer and after the server closes it.
    static ViciMessage connectionMessage(const VPNProfile &profile, const QList<QByteArray> &caCertificates);

    // The load-conn arguments of the shield, under one of its names: a drop shunt for every
    // destination, IPv4 and IPv6, but the exempt addresses (the server, which the IKE daemon must
    // still reach, and the service with the kill switch) and IPv6's link-local and multicast networks
    // (the link itself needs them). The daemon's tunnel policies take precedence over the shunt, so
    // installed it lets nothing out but the tunnel. A name given as an address exempts nothing.
    static ViciMessage shieldMessage(const QStringList &exemptAddresses,
                                     QLatin1StringView shield = shieldName);

    // The load-shared arguments for the EAP password.
    static ViciMessage sharedSecretMessage(const VPNProfile &profile, const QString &password);
};
