#pragma once

#include "vpn/VPNConnectionStatus.h"

// What the tunnel manager knows of its tunnel on the system side, read by the orchestrator.
class VPNConnection final
{
public:
    VPNConnectionStatus status() const { return m_status; }
    bool isOnDemandEnabled() const { return m_onDemandEnabled; }

private:
    friend class VPNManager;

    VPNConnectionStatus m_status = VPNConnectionStatus::invalid;
    bool m_onDemandEnabled = false;
};
