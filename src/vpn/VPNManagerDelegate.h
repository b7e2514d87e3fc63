#pragma once

#include "vpn/VPNManagerStatus.h"

#include <QtGlobal>

// Told by the tunnel manager of every tunnel status change it can map (the orchestrator).
class VPNManagerDelegate
{
public:
    virtual void didReceiveStatus(VPNManagerStatus status) = 0;

protected:
    VPNManagerDelegate() = default;
    ~VPNManagerDelegate() = default;
    Q_DISABLE_COPY_MOVE(VPNManagerDelegate)
};
