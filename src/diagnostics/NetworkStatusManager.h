#pragma once

#include "diagnostics/PathMonitor.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

// Tells the user when the network path stops being usable: an unusable path shows the
// connection-error alert once the update has settled, unless a tunnel is being brought up or torn down, or
// the tunnel has just changed its own routes (a disconnect the user asked for, a tunnel that was lost): those
// updates may arrive before or after the tunnel's status. Regaining the network shows nothing. Updates arrive
// on the path monitor's thread "Monitor"; everything past reading the status runs on the main thread.
class NetworkStatusManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkStatusManager)

public:
    // Answers, on the main thread, whether a tunnel is connecting or disconnecting right now.
    using TunnelTransitionCheck = std::function<bool()>;

    // An unusable path is judged this long after its update, when the tunnel's status has caught up.
    static constexpr std::chrono::milliseconds settleDelay{1500};

    // The process-wide manager on the platform's path monitor.
    static NetworkStatusManager &shared();

    explicit NetworkStatusManager(std::unique_ptr<PathMonitor> monitor, QObject *parent = nullptr);
    ~NetworkStatusManager() override;

    // Starts the monitor; it then runs for the life of the manager. Later calls do nothing.
    void start();

    // Installed by the coordinator; without one, no tunnel counts as changing.
    void setTunnelTransitionCheck(TunnelTransitionCheck check);
    // Answers whether the tunnel has just changed the machine's routes itself; asked when the path
    // becomes unusable and again before the alert.
    void setTunnelRouteChangeCheck(TunnelTransitionCheck check);

Q_SIGNALS:
    // Emitted on the main thread after each update has been handled.
    void pathUpdated(bool usable);
    // An unusable path has been judged; `reported` tells whether the alert was asked for.
    void unusablePathHandled(bool reported);

private:
    void handlePathUpdate(bool usable);
    void handleUnusablePath();
    void reportUnusablePath();
    bool tunnelChangedRoutes() const;

    std::unique_ptr<PathMonitor> m_monitor;
    TunnelTransitionCheck m_isTunnelChanging;
    TunnelTransitionCheck m_tunnelChangedRoutes;
    bool m_started = false;
    QTimer m_settle;
};
