#pragma once

#include "vpn/VPNProfile.h"
#include "vpn/networkmanager/NetworkManagerBus.h"

#include <QString>

#include <chrono>

// The client's profile as NetworkManager keeps it: one VPN connection of the strongSwan plugin
// (IKEv2, EAP user name and password), found again by its fixed UUID and rewritten in place, that
// belongs to the user running the client alone. The password is agent-owned: NetworkManager asks
// the client's secret agent for it on each activation and never stores it.
class NetworkManagerProfile final
{
public:
    // Fixed for each user: every user of the machine has a connection of their own, and UUIDs are
    // unique across all of NetworkManager's connections, which other users cannot see.
    static QString connectionUuid();

    // How long NetworkManager lets the plugin bring the tunnel up before it gives up (its own
    // default is 60 s, long past the point where a user takes a silent server for gone).
    static constexpr std::chrono::seconds activationTimeout{20};

    NetworkManagerProfile() = delete;

    // The connection's settings. The server's certificate must come from a CA of the system's
    // store and name remoteIdentifier; a CA file given (the developers' ULVEX_EXTRA_CA) is trusted
    // instead of the store.
    static NetworkManagerBus::Settings settings(const VPNProfile &profile, const QString &userName,
                                                const QString &caFile);

    // NetworkManager's copy of a connection (GetSettings, with everything it adds) holds every
    // value of the wanted settings.
    static bool holds(const NetworkManagerBus::Settings &held, const NetworkManagerBus::Settings &wanted);

    // The login name of the user running the client, which NetworkManager's permissions name.
    static QString currentUserName();
};
