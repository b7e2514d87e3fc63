#pragma once

#include "vpn/TunnelManager.h"
#include "vpn/VPNManagerDelegate.h"

#include <memory>

// A tunnel manager that holds whatever status the test gives it and counts the orchestrator's
// connect and disconnect calls, so the screens can be driven without the IKE daemon.
class FakeTunnelManager final : public TunnelManager
{
public:
    struct Record
    {
        std::optional<VPNConnectionStatus> status = VPNConnectionStatus::disconnected;
        int connects = 0;
        int disconnects = 0;
        bool blockTrafficWhenOff = false;
    };

    explicit FakeTunnelManager(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {}

    void setDelegate(VPNManagerDelegate *delegate) override { m_delegate = delegate; }
    std::optional<VPNConnectionStatus> connectionStatus() const override { return m_record->status; }
    void connect(const VPNSettings &, Completion) override { ++m_record->connects; }
    void disconnect() override { ++m_record->disconnects; }
    void setBlockTrafficWhenOff(bool block) override { m_record->blockTrafficWhenOff = block; }

private:
    std::shared_ptr<Record> m_record;
    VPNManagerDelegate *m_delegate = nullptr;
};
