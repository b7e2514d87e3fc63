#pragma once

// The tunnel's state as the system side (the IKE daemon and what the tunnel manager keeps of it)
// sees it, with the values the orchestrator branches on. `invalid` means there is no profile.
enum class VPNConnectionStatus : int {
    invalid = 0,
    disconnected = 1,
    connecting = 2,
    connected = 3,
    reasserting = 4,
    disconnecting = 5,
};
