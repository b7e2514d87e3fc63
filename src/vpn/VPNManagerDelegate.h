#pragma once

#include "vpn/TunnelFailure.h"
#include "vpn/VPNManagerStatus.h"

#include <QtGlobal>

// Told by the tunnel manager of every tunnel status change it can map, and of every failure the user
// must hear of (the orchestrator).
class VPNManagerDelegate
{
public:
    virtual void didReceiveStatus(VPNManagerStatus status) = 0;
    virtual void didFailToConnect(const TunnelFailure &failure) = 0;
    // The keyring could not hold the VPN password (none answers, or it stayed locked): the tunnel
    // comes up with the password kept in memory, which nothing remembers after the run.
    virtual void didKeepPasswordForThisRun(AsyncKeychain::Status why) { Q_UNUSED(why) }

protected:
    VPNManagerDelegate() = default;
    ~VPNManagerDelegate() = default;
    Q_DISABLE_COPY_MOVE(VPNManagerDelegate)
};
