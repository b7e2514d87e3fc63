#pragma once

#include <QLatin1StringView>

// Identities shared by the client and its login-item launcher: the D-Bus name the running client
// owns, the launcher's name, and the names Qt derives folders from.
namespace AppConstants {

inline constexpr QLatin1StringView bundleIdentifier{"com.ulvex.vpn"};
inline constexpr QLatin1StringView launcherBundleIdentifier{"com.ulvex.vpn.launcher"};
inline constexpr QLatin1StringView organizationName{"Ulvex"};
inline constexpr QLatin1StringView organizationDomain{"ulvex.com"};
inline constexpr QLatin1StringView applicationName{"ulvex-vpn"};

} // namespace AppConstants
