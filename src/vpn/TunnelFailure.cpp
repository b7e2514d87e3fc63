/*
 * Turns a tunnel failure into text and maps keyring outcomes to failure kinds. kindName gives each
 * kind's log name, and textKey gives the key of the message shown to the user. logLine joins the
 * kind, which side refused and the optional detail into one log line.
 */
#include "vpn/TunnelFailure.h"

// Returns the enumerator's own spelling. Kind::unknown falls through to "unknown", and so does any
// value outside the listed cases.
QString TunnelFailure::kindName(Kind kind)
{
    switch (kind) {
    case Kind::authenticationFailed:
        return QStringLiteral("authenticationFailed");
    case Kind::certificateRejected:
        return QStringLiteral("certificateRejected");
    case Kind::serverUnreachable:
        return QStringLiteral("serverUnreachable");
    case Kind::tunnelRefused:
        return QStringLiteral("tunnelRefused");
    case Kind::certificateOrTunnelRefused:
        return QStringLiteral("certificateOrTunnelRefused");
    case Kind::serviceUnavailable:
        return QStringLiteral("serviceUnavailable");
    case Kind::accessDenied:
        return QStringLiteral("accessDenied");
    case Kind::backendMissing:
        return QStringLiteral("backendMissing");
    case Kind::secretUnavailable:
        return QStringLiteral("secretUnavailable");
    case Kind::keyringMissing:
        return QStringLiteral("keyringMissing");
    case Kind::keyringLocked:
        return QStringLiteral("keyringLocked");
    case Kind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Each listed kind has its own message key. unknown falls back to the generic connection_error
// key.
QString TunnelFailure::textKey() const
{
    switch (kind) {
    case Kind::authenticationFailed:
        return QStringLiteral("alert_tunnel_authentication_failed");
    case Kind::certificateRejected:
        return QStringLiteral("alert_tunnel_certificate_rejected");
    case Kind::serverUnreachable:
        return QStringLiteral("alert_tunnel_server_unreachable");
    case Kind::tunnelRefused:
        return QStringLiteral("alert_tunnel_refused");
    case Kind::certificateOrTunnelRefused:
        return QStringLiteral("alert_tunnel_refused_or_unverified");
    case Kind::serviceUnavailable:
        return QStringLiteral("alert_tunnel_service_unavailable");
    case Kind::accessDenied:
        return QStringLiteral("alert_tunnel_access_denied");
    case Kind::backendMissing:
        return QStringLiteral("alert_tunnel_backend_missing");
    case Kind::secretUnavailable:
        return QStringLiteral("alert_tunnel_secret_unavailable");
    case Kind::keyringMissing:
        return QStringLiteral("alert_tunnel_keyring_missing");
    case Kind::keyringLocked:
        return QStringLiteral("alert_tunnel_keyring_locked");
    case Kind::unknown:
        break;
    }
    return QStringLiteral("connection_error");
}

QString TunnelFailure::logLine() const
{
    // serverUnreachable, not refused by the server, with detail "timeout", gives "tunnel failure -
    // serverUnreachable, failed on this side: timeout". An empty detail drops the colon and
    // everything after it.
    const QString side =
        refusedByServer ? QStringLiteral("refused by the server") : QStringLiteral("failed on this side");
    return QStringLiteral("tunnel failure - ") + kindName(kind) + QStringLiteral(", ") + side +
           (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
}

// Only a missing or a locked keyring gets a kind of its own. The ok and failed statuses both map
// to secretUnavailable.
TunnelFailure::Kind TunnelFailure::keyringKind(AsyncKeychain::Status status)
{
    switch (status) {
    case AsyncKeychain::Status::missing:
        return Kind::keyringMissing;
    case AsyncKeychain::Status::locked:
        return Kind::keyringLocked;
    case AsyncKeychain::Status::ok:
    case AsyncKeychain::Status::failed:
        break;
    }
    return Kind::secretUnavailable;
}
