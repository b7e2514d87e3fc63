/*
 * Adapts a VPNManager member to the TunnelManager interface by forwarding each call to it and
 * reading the status off the manager's current connection; prepareToConnect alone goes to
 * TrustedCertificates::prepare() instead.
 */
#include "vpn/vici/VPNManagerTunnel.h"

#include "vpn/vici/TrustedCertificates.h"

VPNManagerTunnel::VPNManagerTunnel() = default;

VPNManagerTunnel::~VPNManagerTunnel() = default;

void VPNManagerTunnel::setDelegate(VPNManagerDelegate *delegate)
{
    m_manager.setDelegate(delegate);
}

std::optional<VPNConnectionStatus> VPNManagerTunnel::connectionStatus() const
{
    const VPNConnection *connection = m_manager.manager();
    // When the manager has no connection object, the result is no status at all rather than some
    // status value.
    return connection != nullptr ? std::optional(connection->status()) : std::nullopt;
}

void VPNManagerTunnel::connect(const VPNSettings &settings, Completion completion)
{
    m_manager.connect(settings, std::move(completion));
}

void VPNManagerTunnel::disconnect()
{
    m_manager.disconnect();
}

void VPNManagerTunnel::prepareToConnect()
{
    TrustedCertificates::prepare();
}

void VPNManagerTunnel::setBlockTrafficWhenOff(bool block)
{
    m_manager.setBlockTrafficWhenOff(block);
}
