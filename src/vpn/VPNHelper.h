#pragma once

#include "api/models/ServerConfigModel.h"
#include "api/models/ServerModel.h"
#include "base/WeakDelegate.h"
#include "vpn/ServersHelperDelegate.h"
#include "vpn/VPNHelperDelegate.h"
#include "vpn/VPNManagerDelegate.h"
#include "vpn/VPNManagerStatus.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class ServersHelper;
class TunnelManager;
class UserPreferences;

// The connection orchestrator: turns the user's one connect-or-disconnect gesture into the right
// action for the tunnel's current status, fetches the server's credentials before connecting,
// records the last tunnel status, and fans status and server-list changes out to the main screen
// and the notification centre. Owns the tunnel manager and the server list manager; the
// coordinator creates a new one each time the main screen loads. Main thread only.
class VPNHelper final : public QObject, public VPNManagerDelegate, public ServersHelperDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VPNHelper)

public:
    // After a click while the tunnel is going down, the click is tried again this much later.
    static constexpr std::chrono::milliseconds defaultRetryDelay{500};
    // How long the routes of a tunnel that went down keep changing after its status has.
    static constexpr std::chrono::milliseconds routeChangeWindow{4000};

    // Starts the first server-list fetch. Without a tunnel manager, the client's own is created.
    VPNHelper(std::shared_ptr<UserPreferences> storage, VPNHelperDelegate *delegate,
              std::unique_ptr<TunnelManager> tunnelManager = nullptr, QObject *parent = nullptr);
    ~VPNHelper() override;

    // The coordinator, held weakly.
    VPNHelperDelegate *delegate() const override { return m_delegate.get(); }
    TunnelManager *vpnManager() const { return m_vpnManager.get(); }
    std::optional<VPNManagerStatus> vpnStatus() const { return m_vpnStatus; }
    ServersHelper *serversHelper() const override { return m_serversHelper.get(); }
    const std::shared_ptr<UserPreferences> &storage() const { return m_storage; }
    std::optional<ServerModel> lastSelectedServer() const { return m_lastSelectedServer; }

    void toggleConnection();

    void didReceiveStatus(VPNManagerStatus status) override;
    // Logs the failure and tells the user why the tunnel is not up.
    void didFailToConnect(const TunnelFailure &failure) override;
    void didKeepPasswordForThisRun(AsyncKeychain::Status why) override;
    void didFetchServers() override;

    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }

    // True while the tunnel's own route changes may still reach the network monitor: a disconnect the
    // user asked for, or a tunnel that was lost, within the last routeChangeWindow.
    bool changedRoutesRecently() const;

    // The name a status is logged with ("unknown" for a value outside the enumeration).
    static QString statusName(VPNManagerStatus status);

private:
    // Hands the user's "block traffic when the VPN is off" to the tunnel manager.
    void applyBlockTrafficWhenOff();
    void recordStatus(VPNManagerStatus status);
    void settleAttempt(VPNManagerStatus status);
    void noteRouteChange(VPNManagerStatus status);
    void disconnectOnRequest();
    void requestConfigAndConnect(const ServerModel &server);
    void retryIfSelectionUnchanged();
    void startTunnel(const ServerModel &server, const ServerConfigModel &config);
    void connectionAttemptDidFinish(const std::optional<QString> &error, const ServerModel &server);

    static void connectWithConfig(const ServerConfigModel &config, const ServerModel &server,
                                  const QPointer<VPNHelper> &orchestrator);
    static void showConnectionError(const std::optional<QString> &message);

    WeakDelegate<VPNHelperDelegate> m_delegate;
    std::unique_ptr<TunnelManager> m_vpnManager;
    std::optional<VPNManagerStatus> m_vpnStatus;
    // Shared with the connection-config request in flight, whose handlers still need it (and show
    // their alerts) when this orchestrator has been replaced meanwhile.
    std::shared_ptr<ServersHelper> m_serversHelper;
    std::shared_ptr<UserPreferences> m_storage;
    std::optional<ServerModel> m_lastSelectedServer;
    // The server of the connect in progress, recorded as connected when its tunnel is up.
    std::optional<ServerModel> m_attemptServer;
    // Whether the daemon has reported the attempt under way: a "disconnected" that comes before
    // that is the state the attempt started from, not its end.
    bool m_attemptUnderWay = false;
    std::chrono::milliseconds m_retryDelay = defaultRetryDelay;
    bool m_userStopping = false;
    QElapsedTimer m_sinceRouteChange;
};
