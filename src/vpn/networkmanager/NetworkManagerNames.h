#pragma once

#include "base/DBusInterfaces.h"

#include <QLatin1StringView>
#include <QtGlobal>

// NetworkManager's names and numbers on the system bus, as its D-Bus API documents them.
namespace NetworkManagerNames {

constexpr QLatin1StringView service{"org.freedesktop.NetworkManager"};
constexpr QLatin1StringView managerPath{"/org/freedesktop/NetworkManager"};
constexpr QLatin1StringView managerInterface{"org.freedesktop.NetworkManager"};
constexpr QLatin1StringView settingsPath{"/org/freedesktop/NetworkManager/Settings"};
constexpr QLatin1StringView settingsInterface{"org.freedesktop.NetworkManager.Settings"};
constexpr QLatin1StringView connectionInterface{"org.freedesktop.NetworkManager.Settings.Connection"};
constexpr QLatin1StringView activeInterface{"org.freedesktop.NetworkManager.Connection.Active"};
constexpr QLatin1StringView deviceInterface{"org.freedesktop.NetworkManager.Device"};
constexpr QLatin1StringView vpnConnectionInterface{"org.freedesktop.NetworkManager.VPN.Connection"};
constexpr QLatin1StringView ip4ConfigInterface{"org.freedesktop.NetworkManager.IP4Config"};
constexpr QLatin1StringView agentManagerPath{"/org/freedesktop/NetworkManager/AgentManager"};
constexpr QLatin1StringView agentManagerInterface{"org.freedesktop.NetworkManager.AgentManager"};
constexpr QLatin1StringView secretAgentPath{"/org/freedesktop/NetworkManager/SecretAgent"};
constexpr QLatin1StringView secretAgentInterface{"org.freedesktop.NetworkManager.SecretAgent"};
constexpr QLatin1StringView propertiesInterface = DBusInterfaces::properties;
constexpr QLatin1StringView noObject{"/"};

// The strongSwan plugin's VPN service type.
constexpr QLatin1StringView strongswanServiceType{"org.freedesktop.NetworkManager.strongswan"};

// Settings.AddConnection2 and Settings.Connection.Update2 flags.
constexpr quint32 saveToDisk = 0x1;
constexpr quint32 inMemory = 0x2;
constexpr quint32 blockAutoconnect = 0x20;

// AgentManager.RegisterWithCapabilities: the agent passes VPN hints on.
constexpr quint32 agentCapabilityVpnHints = 0x1;

// Manager.State: from NM_STATE_CONNECTED_SITE on there is a default route, which a VPN needs
// (below it NetworkManager finds no base connection for it).
constexpr quint32 stateConnectedSite = 60;

// Device.State: NM_DEVICE_STATE_ACTIVATED.
constexpr quint32 deviceStateActivated = 100;

// Connection.Active.State.
enum class ActiveState : quint32 {
    unknown = 0,
    activating = 1,
    activated = 2,
    deactivating = 3,
    deactivated = 4,
};

// Connection.Active.StateChanged's reason (NMActiveConnectionStateReason).
enum class ActiveStateReason : quint32 {
    unknown = 0,
    none = 1,
    userDisconnected = 2,
    deviceDisconnected = 3,
    serviceStopped = 4,
    ipConfigInvalid = 5,
    connectTimeout = 6,
    serviceStartTimeout = 7,
    serviceStartFailed = 8,
    noSecrets = 9,
    loginFailed = 10,
    connectionRemoved = 11,
    dependencyFailed = 12,
    deviceRealizeFailed = 13,
    deviceRemoved = 14,
};

// VPN.Connection.VpnState.
enum class VpnState : quint32 {
    unknown = 0,
    prepare = 1,
    needAuth = 2,
    connect = 3,
    ipConfigGet = 4,
    activated = 5,
    failed = 6,
    disconnected = 7,
};

} // namespace NetworkManagerNames
