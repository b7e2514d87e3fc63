#pragma once

#include "vpn/TunnelFailure.h"
#include "vpn/networkmanager/NetworkManagerNames.h"

#include <QString>

#include <chrono>
#include <optional>

// What a failure of NetworkManager means for the user, in the terms every backend reports.
class NetworkManagerFailure final
{
public:
    // A login that the plugin gives up on sooner than this after it started the exchange was not
    // refused for its password: servers hold that answer back against guessing (strongSwan for
    // 2 s). It ended at the server's certificate, refused on this side right after the server's
    // first answer, or at the tunnel, which the server refused after accepting the password.
    // NetworkManager passes none of the three on (all end with reason 0, after the same failures
    // of the plugin), so the time is the only clue, and it cannot tell the first two apart.
    static constexpr std::chrono::milliseconds certificateRefusalBound{1500};

    NetworkManagerFailure() = delete;

    // A failed call to NetworkManager (its D-Bus error). pluginInstalled tells whether the
    // strongSwan plugin is there, for errors that do not say.
    static TunnelFailure fromCallError(const QString &errorName, const QString &errorMessage,
                                       bool pluginInstalled);

    // The tunnel ended without this client or the user asking (nothing for the user's own
    // deactivation). sinceConnecting is how long the plugin had been talking to the server, when
    // it got that far; agentHadNoPassword whether the client's agent failed to give the password
    // (NetworkManager says "no secrets" also when the plugin never answered its question).
    static std::optional<TunnelFailure>
    fromDeactivation(NetworkManagerNames::ActiveStateReason reason,
                     std::optional<std::chrono::milliseconds> sinceConnecting, bool agentHadNoPassword);

    // The base network went away under the tunnel: nothing brings it back before the network does.
    static bool networkGone(NetworkManagerNames::ActiveStateReason reason);
};
