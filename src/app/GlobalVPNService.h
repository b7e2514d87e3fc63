#pragma once

#include "api/models/ServerModel.h"
#include "base/WeakDelegate.h"
#include "vpn/GlobalVPNServiceDelegate.h"
#include "vpn/VPNHelperDelegate.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TunnelManager;
class UserPreferences;
class VPNHelper;

// The application's coordinator: the one place through which the screens, the tray menu and the
// network monitor reach the VPN machinery. It owns the current connection orchestrator and the
// server cache object it uses, and reaches the main screen through a weak reference. Each
// `configure` (the main screen has loaded) replaces the orchestrator with a new one, which starts a
// server-list fetch. Main thread only.
class GlobalVPNService final : public QObject, public VPNHelperDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalVPNService)

public:
    using TunnelManagerFactory = std::function<std::unique_ptr<TunnelManager>()>;

    // After choosing another server while connected, the second toggle (connect again) comes this
    // much after the first (disconnect).
    static constexpr std::chrono::milliseconds defaultSecondToggleDelay{1000};

    // The process-wide coordinator; created on first use and never destroyed. It answers the
    // server catalogue's question for the selected server, and the network monitor's whether a
    // tunnel is changing.
    static GlobalVPNService &shared();

    explicit GlobalVPNService(QObject *parent = nullptr);
    ~GlobalVPNService() override;

    void configure(GlobalVPNServiceDelegate *delegate);

    const std::shared_ptr<UserPreferences> &storage() const { return m_storage; }
    VPNHelper *vpnHelper() const { return m_vpnHelper.get(); }
    GlobalVPNServiceDelegate *delegate() const override { return m_delegate.get(); }

    // The cached servers sorted by city (code point order, equal cities in cached order); empty
    // without an orchestrator, a server list manager or its cache. Decoded afresh on each read.
    QList<ServerModel> servers() const override;

    // Connects to the newly stored selection, or, when a tunnel is up or coming up, takes it down
    // and connects again a second later; then shows the selection on the main screen.
    void applySelectedServer() override;

    // The selected server of the current orchestrator's server list manager, when there is a cache.
    std::optional<ServerModel> selectedServerForConnection() const;

    // True while the last recorded tunnel status is connecting or disconnecting.
    bool isTunnelChanging() const;

    // The public address the main screen shows (the IP detector's last answer); empty when it shows
    // none. Kept here so that the session bus reports what the window shows; each `configure` clears it.
    QString publicAddress() const { return m_publicAddress; }
    void setPublicAddress(const QString &address);

    // Tests: the tunnel manager each new orchestrator gets (the client's own by default), and a
    // shorter second-toggle delay.
    void setTunnelManagerFactory(TunnelManagerFactory factory)
    {
        m_tunnelManagerFactory = std::move(factory);
    }
    void setSecondToggleDelay(std::chrono::milliseconds delay) { m_secondToggleDelay = delay; }

Q_SIGNALS:
    // A new orchestrator, a newly applied selection or another public address.
    void stateChanged();

private:
    void toggleCurrentOrchestrator();

    std::shared_ptr<UserPreferences> m_storage;
    std::unique_ptr<VPNHelper> m_vpnHelper;
    WeakDelegate<GlobalVPNServiceDelegate> m_delegate;
    TunnelManagerFactory m_tunnelManagerFactory;
    std::chrono::milliseconds m_secondToggleDelay = defaultSecondToggleDelay;
    QString m_publicAddress;
};
