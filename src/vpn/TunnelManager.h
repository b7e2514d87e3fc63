#pragma once

#include "vpn/VPNConnectionStatus.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class VPNManagerDelegate;
class VPNSettings;

// The operations the orchestrator uses of a tunnel manager: the system's tunnel status, connect and
// disconnect, and status reports to a delegate. Two backends implement it, NetworkManager's
// (vpn/networkmanager/) and the IKE daemon's control socket (vpn/vici/); nothing above this
// interface knows which runs. Tests substitute their own to hold a status that no daemon keeps on
// demand.
class TunnelManager
{
public:
    using Completion = std::function<void(const std::optional<QString> &error)>;

    virtual ~TunnelManager() = default;

    // Held weakly when the delegate is a QObject.
    virtual void setDelegate(VPNManagerDelegate *delegate) = 0;

    // The tunnel's status on the system side; nothing when there is no system configuration object.
    virtual std::optional<VPNConnectionStatus> connectionStatus() const = 0;

    // The completion runs only when the profile cannot be loaded, saved or re-loaded.
    virtual void connect(const VPNSettings &settings, Completion completion) = 0;
    virtual void disconnect() = 0;

    // Does ahead the one-off work that would otherwise slow the first connect of a run, once a
    // connect is likely (the server list is in). Backends without such work keep this default.
    virtual void prepareToConnect() {}

    // While the tunnel is wanted, nothing leaves outside it. With this on, traffic outside the
    // tunnel stays blocked also while it is not wanted: after a disconnect and before a connect.
    virtual void setBlockTrafficWhenOff(bool block) = 0;

    // Runs `then` once the block of traffic outside the tunnel has stopped changing: at once unless a
    // change is under way. A connect's request to the service goes out in the clear, and the block of
    // an attempt that has just ended may still stand in its way while it comes down. Backends whose
    // block changes at once keep this default.
    virtual void whenBlockSettled(std::function<void()> then) { then(); }

    // What a backend's block of traffic outside the tunnel lets through: the VPN server, when there
    // is one, and with the kill switch also the Ulvex service.
    static QStringList blockExemptions(const std::optional<QString> &serverAddress, bool blockWhenOff);

protected:
    TunnelManager() = default;
    Q_DISABLE_COPY_MOVE(TunnelManager)
};
