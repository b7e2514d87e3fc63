#pragma once

#include "vpn/TunnelManager.h"
#include "vpn/vici/VPNManager.h"

// The application's tunnel manager (the IKE daemon's VICI socket) behind the orchestrator's
// interface, with the EAP password kept in the Secret Service.
class VPNManagerTunnel final : public TunnelManager
{
public:
    VPNManagerTunnel();
    ~VPNManagerTunnel() override;

    void setDelegate(VPNManagerDelegate *delegate) override;
    std::optional<VPNConnectionStatus> connectionStatus() const override;
    void connect(const VPNSettings &settings, Completion completion) override;
    void disconnect() override;
    void prepareToConnect() override;
    void setBlockTrafficWhenOff(bool block) override;

private:
    VPNManager m_manager;
};
