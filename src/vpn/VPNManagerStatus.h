#pragma once

// The application's view of the tunnel, reported by the tunnel manager to its delegate. `connecting`
// is a first attempt; `reconnecting` a tunnel that was up, is still wanted, and carries no traffic now.
enum class VPNManagerStatus : int {
    connected = 0,
    connecting = 1,
    disconnected = 2,
    disconnecting = 3,
    noCertificate = 4,
    noCertificateSettings = 5,
    reconnecting = 6,
};
