/*
 * Classifies NetworkManager failures as TunnelFailure values. fromCallError checks the D-Bus error
 * name of a failed call in a fixed order. fromDeactivation maps the reason an active connection
 * ended; for reasons 0 and 1 it uses the time since the exchange began, and for no-secrets it uses
 * the agent's outcome. refusedByServer is set only where the reason points at the server's answer.
 * networkGone singles out the reasons where the base network vanished.
 */
#include "vpn/networkmanager/NetworkManagerFailure.h"

#include <QStringList>

namespace {

using Kind = TunnelFailure::Kind;
using Reason = NetworkManagerNames::ActiveStateReason;

TunnelFailure tunnelFailure(Kind kind, bool refusedByServer, const QString &detail)
{
    TunnelFailure result;
    result.kind = kind;
    result.refusedByServer = refusedByServer;
    result.detail = detail;
    return result;
}

// These names all mean the bus could not reach NetworkManager or heard nothing back. Timeouts are
// among them, so a call that ran out of time is reported as the service being unavailable.
bool busUnreachable(const QString &errorName)
{
    static const QStringList names{
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
        QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
        QStringLiteral("org.freedesktop.DBus.Error.Spawn.ServiceNotFound"),
    };
    return names.contains(errorName);
}

QString reasonName(Reason reason)
{
    switch (reason) {
    case Reason::unknown:
        return QStringLiteral("unknown");
    case Reason::none:
        return QStringLiteral("none");
    case Reason::userDisconnected:
        return QStringLiteral("user-disconnected");
    case Reason::deviceDisconnected:
        return QStringLiteral("device-disconnected");
    case Reason::serviceStopped:
        return QStringLiteral("service-stopped");
    case Reason::ipConfigInvalid:
        return QStringLiteral("ip-config-invalid");
    case Reason::connectTimeout:
        return QStringLiteral("connect-timeout");
    case Reason::serviceStartTimeout:
        return QStringLiteral("service-start-timeout");
    case Reason::serviceStartFailed:
        return QStringLiteral("service-start-failed");
    case Reason::noSecrets:
        return QStringLiteral("no-secrets");
    case Reason::loginFailed:
        return QStringLiteral("login-failed");
    case Reason::connectionRemoved:
        return QStringLiteral("connection-removed");
    case Reason::dependencyFailed:
        return QStringLiteral("dependency-failed");
    case Reason::deviceRealizeFailed:
        return QStringLiteral("device-realize-failed");
    case Reason::deviceRemoved:
        return QStringLiteral("device-removed");
    }
    // A value outside the enumeration, for example 20, is named "reason 20" rather than dropped.
    return QStringLiteral("reason %1").arg(static_cast<quint32>(reason));
}

// Reason 0: the plugin ended the login without saying why.
TunnelFailure unexplained(std::optional<std::chrono::milliseconds> sinceConnecting)
{
    // No time means the plugin never began the exchange with the server.
    if (!sinceConnecting) {
        return tunnelFailure(
            Kind::unknown, false,
            QStringLiteral("NetworkManager ended the VPN connection before it reached the server"));
    }
    const QString after =
        QStringLiteral(" %1 ms after the exchange with the server began").arg(sinceConnecting->count());
    // The comparison is strict. At 800 ms the result is certificateOrTunnelRefused without blaming
    // the server's answer. At 1500 ms or 2300 ms it is authenticationFailed with refusedByServer
    // set.
    if (*sinceConnecting < NetworkManagerFailure::certificateRefusalBound) {
        return tunnelFailure(
            Kind::certificateOrTunnelRefused, false,
            QStringLiteral("the login ended") + after +
                QStringLiteral(", before a password could be refused: the server's certificate "
                               "was refused here, or the server refused the tunnel"));
    }
    return tunnelFailure(Kind::authenticationFailed, true, QStringLiteral("the login was refused") + after);
}

} // namespace

TunnelFailure NetworkManagerFailure::fromCallError(const QString &errorName, const QString &errorMessage,
                                                   bool pluginInstalled)
{
    // The raw name and message stay in the detail of every kind, for the log.
    const QString detail = errorName + QStringLiteral(": ") + errorMessage;
    // Order matters: an unreachable bus is ruled out first, so a NoReply or a timeout never
    // reaches the later checks.
    if (busUnreachable(errorName)) {
        return tunnelFailure(Kind::serviceUnavailable, false,
                             QStringLiteral("NetworkManager is not running - ") + detail);
    }
    // The suffix match covers PermissionDenied from any interface.
    // InteractiveAuthorizationRequired comes from a call that was not allowed to prompt.
    if (errorName.endsWith(QLatin1StringView(".PermissionDenied")) ||
        errorName == QLatin1StringView("org.freedesktop.DBus.Error.AccessDenied") ||
        errorName == QLatin1StringView("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")) {
        return tunnelFailure(Kind::accessDenied, false, detail);
    }
    // ConnectionNotAvailable counts as a missing plugin only when no plugin was found. With the
    // plugin present, it falls through to unknown.
    if (errorName == QLatin1StringView("org.freedesktop.NetworkManager.MissingPlugin") ||
        (!pluginInstalled &&
         errorName == QLatin1StringView("org.freedesktop.NetworkManager.ConnectionNotAvailable"))) {
        return tunnelFailure(Kind::backendMissing, false, detail);
    }
    // No network for the tunnel to ride on: NetworkManager finds no base connection.
    if (errorName == QLatin1StringView("org.freedesktop.NetworkManager.UnknownConnection") ||
        errorName == QLatin1StringView("org.freedesktop.NetworkManager.DependencyFailed")) {
        // UnknownConnection and DependencyFailed are read as no base network for the tunnel, so
        // they are reported as the server being unreachable, not as a refusal.
        return tunnelFailure(Kind::serverUnreachable, false, detail);
    }
    return tunnelFailure(Kind::unknown, false, detail);
}

bool NetworkManagerFailure::networkGone(Reason reason)
{
    // The same four reasons end in serverUnreachable in fromDeactivation; the two lists must stay
    // in step.
    return reason == Reason::deviceDisconnected || reason == Reason::dependencyFailed ||
           reason == Reason::deviceRemoved || reason == Reason::deviceRealizeFailed;
}

std::optional<TunnelFailure> NetworkManagerFailure::fromDeactivation(
    Reason reason, std::optional<std::chrono::milliseconds> sinceConnecting, bool agentHadNoPassword)
{
    const QString detail =
        QStringLiteral("NetworkManager ended the VPN connection (") + reasonName(reason) + QLatin1Char(')');
    switch (reason) {
    case Reason::userDisconnected:
        // The user's own deactivation is no failure, so nothing is reported.
        return std::nullopt;
    case Reason::unknown:
    case Reason::none:
        return unexplained(sinceConnecting);
    case Reason::loginFailed:
        return tunnelFailure(Kind::authenticationFailed, true, detail);
    case Reason::connectTimeout:
        // A timeout while connecting is attributed to the server side, unlike a vanished base
        // network below.
        return tunnelFailure(Kind::serverUnreachable, true, detail);
    case Reason::noSecrets:
        // Only when the client's agent itself lacked the password is the secret reported missing.
        // Otherwise the plugin is taken not to have answered.
        if (agentHadNoPassword) {
            return tunnelFailure(Kind::secretUnavailable, false, detail);
        }
        // charon-nm blocks while it says goodbye to a server it can no longer reach, and does not
        // answer NetworkManager's question for secrets meanwhile.
        return tunnelFailure(Kind::serviceUnavailable, false,
                             detail + QStringLiteral(": the strongSwan plugin did not answer"));
    case Reason::ipConfigInvalid:
        // Invalid IP configuration comes after login, so it counts as the server refusing the
        // tunnel.
        return tunnelFailure(Kind::tunnelRefused, true, detail);
    case Reason::serviceStopped:
    case Reason::serviceStartTimeout:
    case Reason::serviceStartFailed:
        return tunnelFailure(Kind::serviceUnavailable, false, detail);
    case Reason::deviceDisconnected:
    case Reason::dependencyFailed:
    case Reason::deviceRealizeFailed:
    case Reason::deviceRemoved:
        // The network under the tunnel went away.
        return tunnelFailure(Kind::serverUnreachable, false, detail);
    case Reason::connectionRemoved:
        // connectionRemoved leaves the switch and, like any value no case names, ends as unknown
        // with the detail.
        break;
    }
    return tunnelFailure(Kind::unknown, false, detail);
}
