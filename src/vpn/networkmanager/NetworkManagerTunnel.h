#pragma once

#include "base/WeakDelegate.h"
#include "vpn/TunnelFailure.h"
#include "vpn/TunnelManager.h"
#include "vpn/VPNManagerDelegate.h"
#include "vpn/VPNProfile.h"
#include "vpn/networkmanager/NetworkManagerBus.h"
#include "vpn/networkmanager/NetworkManagerNames.h"
#include "vpn/networkmanager/NetworkManagerTrafficBlock.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NetworkManagerSignalRelay;
class QDBusServiceWatcher;
class TunnelLivenessCheck;
struct TunnelFailure;
class VPNPasswordStore;

// The tunnel manager for a desktop user without root: NetworkManager with its strongSwan plugin
// (charon-nm) runs the tunnel. The profile is the user's own VPN connection in NetworkManager,
// found again by its fixed UUID and rewritten in place; the password stays in the Secret Service
// and reaches NetworkManager through the client's secret agent on each activation. Every call to
// NetworkManager is asynchronous.
//
// The status follows NetworkManager's active connection of that UUID, whoever started or stopped
// it: this client, the desktop's network menu or nmcli. Keep-up: while the user wants the tunnel
// (from a connect, or from starting it outside the client, until a disconnect or stopping it
// outside), a tunnel that drops is activated again as soon as NetworkManager has a network,
// also after NetworkManager restarts, with growing pauses between attempts that fail. While the
// user wants the tunnel, traffic that it does not carry is blocked (NetworkManagerTrafficBlock).
// charon-nm runs no dead-peer detection, so the client checks an activated tunnel itself
// (TunnelLivenessCheck) and brings back one that stopped carrying traffic.
class NetworkManagerTunnel final : public TunnelManager
{
public:
    NetworkManagerTunnel();
    ~NetworkManagerTunnel() override;

    void setDelegate(VPNManagerDelegate *delegate) override;
    std::optional<VPNConnectionStatus> connectionStatus() const override;
    // The completion runs when NetworkManager cannot be reached or refuses the profile; every
    // failure also reaches the delegate's didFailToConnect.
    void connect(const VPNSettings &settings, Completion completion) override;
    void disconnect() override;

    // The user wants the tunnel up (the profile's on-demand).
    bool isOnDemandEnabled() const { return m_wantUp; }

    // Traffic outside the tunnel is blocked while the user wants the tunnel, whatever this says;
    // with it, also after the user disconnects (a full kill switch), as long as a profile exists.
    void setBlockTrafficWhenOff(bool block) override;
    // The block changes by a few calls to NetworkManager, which take a moment.
    void whenBlockSettled(std::function<void()> then) override;

private:
    using Done = std::function<void(const std::optional<QDBusMessage> &error)>;

    void whenLoaded(std::function<void()> step);
    void onOwnerChanged(const QString &owner);
    void readState(std::function<void()> then);
    void findConnection(std::function<void()> then, int attempt = 0);
    void setConnectionPath(const QString &path);
    void scanActiveConnections(const QStringList &paths, std::function<void()> then);
    void onManagerPropertiesChanged(const QString &interface, const QVariantMap &changed);

    void adopt(const QString &path, std::optional<NetworkManagerNames::ActiveState> state = std::nullopt);
    void dropActive();
    void onActiveStateChanged(const QString &path, quint32 state, quint32 reason);
    void onVpnStateChanged(const QString &path, quint32 state);
    void onDeactivated(NetworkManagerNames::ActiveStateReason reason,
                       std::optional<std::chrono::milliseconds> sinceConnecting);
    void checkTunnel(const QString &path);
    void onTunnelSilent();

    void writeProfile(const VPNSettings &settings, const Completion &completion, quint64 request);
    void saveToNetworkManager(const VPNProfile &profile, Done done);
    void addConnection(const NetworkManagerBus::Settings &settings, Done done);
    void writeUnlessHeld(const NetworkManagerBus::Settings &settings, Done done);
    void updateConnection(const NetworkManagerBus::Settings &settings, Done done);
    void saveToNetworkManagerAgain(const NetworkManagerBus::Settings &settings, Done done);
    void startVPNTunnel();
    void activate();
    void deactivate();
    void keepUp();
    void scheduleRetry();
    void attemptFailed(const TunnelFailure &failure);
    void failCall(const QDBusMessage &error, const QString &what);
    void setWanted(bool wanted);
    void updateBlock();
    void armKeepUp();
    void saveKeepUp(bool armed);
    VPNConnectionStatus comingUp() const;
    static bool retryCanFix(const TunnelFailure &failure);
    void report(const TunnelFailure &failure);

    VPNConnectionStatus derivedStatus() const;
    void updateStatus();

    std::unique_ptr<QObject> m_context;
    WeakDelegate<VPNManagerDelegate> m_delegate;
    QDBusServiceWatcher *m_watcher = nullptr;
    NetworkManagerSignalRelay *m_managerRelay = nullptr;
    NetworkManagerSignalRelay *m_connectionRelay = nullptr;
    NetworkManagerSignalRelay *m_activeRelay = nullptr;
    NetworkManagerSignalRelay *m_vpnRelay = nullptr;
    QTimer *m_retry = nullptr;
    TunnelLivenessCheck *m_liveness = nullptr;
    std::unique_ptr<NetworkManagerTrafficBlock> m_block;
    bool m_blockWhenOff = false;

    bool m_ownerKnown = false;
    bool m_loaded = false;
    std::vector<std::function<void()>> m_whenLoaded;
    // NetworkManager's unique bus name; empty while it does not run.
    QString m_owner;
    quint32 m_networkState = 0;
    QString m_connectionPath;
    int m_scan = 0;

    QString m_activePath;
    NetworkManagerNames::ActiveState m_activeState = NetworkManagerNames::ActiveState::unknown;
    // Since the plugin began the exchange with the server.
    std::optional<QElapsedTimer> m_connectingSince;

    std::optional<VPNProfile> m_profile;
    bool m_wantUp = false;
    // The attempt under way comes from the user (a failure is told); a keep-up attempt's is logged.
    bool m_attemptByUser = false;
    bool m_activating = false;
    bool m_stopping = false;
    bool m_stopWhenActive = false;
    // The client takes down a tunnel that stopped carrying traffic, to bring it up again.
    bool m_restarting = false;
    // Keep-up waits for NetworkManager to have a network again.
    bool m_waitingForNetwork = false;
    // The client's agent could not give the password during the attempt under way.
    // Why the secret agent could not hand over the password in this attempt.
    std::optional<TunnelFailure::Kind> m_agentPasswordFailure;
    VPNPasswordStore *const m_passwords;
    // Counts connects and disconnects: a connect whose password the keyring answers after a later
    // request (an unlock prompt can stay open for a while) goes no further.
    quint64 m_requests = 0;
    int m_retryRound = 0;
    VPNConnectionStatus m_status = VPNConnectionStatus::invalid;
};
