#pragma once

#include "storage/AsyncKeychain.h"

#include <QString>

// Why the tunnel could not be brought up, or could not be kept up while the user wants it, as far
// as a tunnel backend can tell. Every backend reports its failures in these terms, so the user
// hears the same message whichever backend runs.
struct TunnelFailure final
{
    enum class Kind {
        // The server refused the EAP credentials.
        authenticationFailed,
        // The server's certificate was refused here: wrong name, untrusted CA, expired.
        certificateRejected,
        // The server never answered.
        serverUnreachable,
        // The server answered but refused the tunnel (no common proposal, child SA refused).
        tunnelRefused,
        // Either of the two before, for a backend that cannot tell which: the login ended before a
        // password could be refused, with no reason given.
        certificateOrTunnelRefused,
        // The system's VPN service (IKE daemon, NetworkManager) is not running or cannot be reached.
        serviceUnavailable,
        // The system's VPN service refused this user (socket permissions, polkit).
        accessDenied,
        // No tunnel backend is installed that the client can use.
        backendMissing,
        // The VPN password could not be read or handed over: its keyring item is gone or unreadable.
        secretUnavailable,
        // No keyring (Secret Service) answers, so the VPN password it held cannot be read.
        keyringMissing,
        // The keyring stayed locked (its unlock prompt was dismissed), so the password cannot be read.
        keyringLocked,
        // Anything else.
        unknown,
    };

    Kind kind = Kind::unknown;
    // True when the server refused us; false when this side refused or failed.
    bool refusedByServer = false;
    // What the backend knows, for the log; never a secret.
    QString detail;

    // The localisation key of the message the user sees.
    QString textKey() const;
    // The log line: the kind, which side refused, and the detail.
    QString logLine() const;
    // The kind's name ("authenticationFailed").
    static QString kindName(Kind kind);
    // Why the keyring could not hand over the VPN password, in these terms.
    static Kind keyringKind(AsyncKeychain::Status status);
};
