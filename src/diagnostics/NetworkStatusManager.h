#pragma once

#include "diagnostics/PathMonitor.h"

#include <QObject>

#include <functional>
#include <memory>

// Tells the user when the network path stops being usable: every unusable update shows the
// connection-error alert, unless a tunnel is just being brought up or torn down (those change the
// path themselves). Regaining the network shows nothing. Updates arrive on the path monitor's thread
// "Monitor"; everything past reading the status runs on the main thread.
class NetworkStatusManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkStatusManager)

public:
    // Answers, on the main thread, whether a tunnel is connecting or disconnecting right now.
    using TunnelTransitionCheck = std::function<bool()>;

    // The process-wide manager on the platform's path monitor.
    static NetworkStatusManager &shared();

    explicit NetworkStatusManager(std::unique_ptr<PathMonitor> monitor, QObject *parent = nullptr);
    ~NetworkStatusManager() override;

    // Starts the monitor; it then runs for the life of the manager. Later calls do nothing.
    void start();

    // Installed by the coordinator; without one, no tunnel counts as changing.
    void setTunnelTransitionCheck(TunnelTransitionCheck check);

Q_SIGNALS:
    // Emitted on the main thread after each update has been handled.
    void pathUpdated(bool usable);

private:
    void handlePathUpdate(bool usable);
    void handleUnusablePath();

    std::unique_ptr<PathMonitor> m_monitor;
    TunnelTransitionCheck m_isTunnelChanging;
    bool m_started = false;
};
