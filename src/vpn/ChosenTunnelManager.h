#pragma once

#include "base/WeakDelegate.h"
#include "vpn/TunnelBackendChoice.h"
#include "vpn/TunnelManager.h"
#include "vpn/VPNManagerDelegate.h"
#include "vpn/VPNSettings.h"

#include <QObject>

#include <memory>
#include <optional>
#include <utility>

// The orchestrator's tunnel manager: the backend of the process-wide choice, made as soon as the
// choice is known (which takes a moment at start-up, so the interface never waits for it). A
// connect that comes earlier waits for it; without any backend a connect tells the user what to
// install.
class ChosenTunnelManager final : public TunnelManager
{
public:
    ChosenTunnelManager();
    ~ChosenTunnelManager() override;

    void setDelegate(VPNManagerDelegate *delegate) override;
    std::optional<VPNConnectionStatus> connectionStatus() const override;
    void connect(const VPNSettings &settings, Completion completion) override;
    void disconnect() override;
    void prepareToConnect() override;
    void whenBlockSettled(std::function<void()> then) override;
    // Remembered, and handed to the backend once it is chosen.
    void setBlockTrafficWhenOff(bool block) override;

    // The chosen backend's tunnel manager; none before the choice or without a backend.
    TunnelManager *backend() const { return m_backend.get(); }

private:
    void onDecided(const TunnelBackendChoice::Decision &decision);
    void failWithoutBackend(const Completion &completion);

    std::unique_ptr<QObject> m_context;
    WeakDelegate<VPNManagerDelegate> m_delegate;
    std::optional<TunnelBackendChoice::Decision> m_decision;
    std::unique_ptr<TunnelManager> m_backend;
    std::optional<std::pair<VPNSettings, Completion>> m_pendingConnect;
    bool m_prepareWanted = false;
    bool m_blockTrafficWhenOff = false;
};
