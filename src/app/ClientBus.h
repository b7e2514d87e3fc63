#pragma once

#include <QLatin1StringView>

// Where the running client answers on the session bus, under the name it owns ("com.ulvex.vpn"):
// one object, one interface, shared by a second start (Reopen), the login-item launcher's signal and
// the command line. Header only: the launcher and the command line include it without the client.
namespace ClientBus {

inline constexpr QLatin1StringView path{"/com/ulvex/vpn"};
inline constexpr QLatin1StringView interfaceName{"com.ulvex.vpn"};

// The errors of the interface's methods.
namespace Error {
inline constexpr QLatin1StringView notLoggedIn{"com.ulvex.vpn.Error.NotLoggedIn"};
inline constexpr QLatin1StringView unknownServer{"com.ulvex.vpn.Error.UnknownServer"};
inline constexpr QLatin1StringView accessDenied{"org.freedesktop.DBus.Error.AccessDenied"};
} // namespace Error

} // namespace ClientBus
