#pragma once

#include <QLatin1StringView>

// The names under which the parts of the application tell each other about events. None of them
// carries a payload: observers read the current state from the shared instances once told.
namespace NotificationName {

inline constexpr QLatin1StringView killLauncherApp{"killLauncherApp"};
inline constexpr QLatin1StringView vpnStatus{"VpnStatus"};
inline constexpr QLatin1StringView newServerList{"newServerList"};
inline constexpr QLatin1StringView didLogout{"didLogout"};
inline constexpr QLatin1StringView newLog{"NewLog"};
inline constexpr QLatin1StringView newPings{"NewPings"};
inline constexpr QLatin1StringView unauthorized{"Unauthorized"};
// The user changed whether traffic is blocked while the VPN is off.
inline constexpr QLatin1StringView blockTrafficWhenOff{"BlockTrafficWhenOff"};

} // namespace NotificationName
