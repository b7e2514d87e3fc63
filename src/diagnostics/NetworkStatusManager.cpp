#include "NetworkStatusManager.h"

#include "diagnostics/AlertPresenter.h"
#include "diagnostics/NetlinkPathMonitor.h"

#include <QCoreApplication>
#include <QThread>

NetworkStatusManager &NetworkStatusManager::shared()
{
    static NetworkStatusManager manager(std::make_unique<NetlinkPathMonitor>());
    return manager;
}

NetworkStatusManager::NetworkStatusManager(std::unique_ptr<PathMonitor> monitor, QObject *parent)
    : QObject(parent)
    , m_monitor(std::move(monitor))
{
    // Whoever asks first, the handling belongs to the main thread.
    if (!parent && QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleDelay);
    connect(&m_settle, &QTimer::timeout, this, &NetworkStatusManager::reportUnusablePath);
}

// The monitor, a member, stops its thread before the QObject its updates are queued to goes away.
NetworkStatusManager::~NetworkStatusManager() = default;

void NetworkStatusManager::start()
{
    if (m_started)
        return;
    m_started = true;
    m_monitor->start([this](bool usable) { handlePathUpdate(usable); });
}

void NetworkStatusManager::setTunnelTransitionCheck(TunnelTransitionCheck check)
{
    m_isTunnelChanging = std::move(check);
}

void NetworkStatusManager::setTunnelRouteChangeCheck(TunnelTransitionCheck check)
{
    m_tunnelChangedRoutes = std::move(check);
}

// Runs on the monitor's thread: only the status is read here.
void NetworkStatusManager::handlePathUpdate(bool usable)
{
    QMetaObject::invokeMethod(
        this,
        [this, usable] {
            if (!usable)
                handleUnusablePath();
            Q_EMIT pathUpdated(usable);
        },
        Qt::QueuedConnection);
}

void NetworkStatusManager::handleUnusablePath()
{
    if (m_settle.isActive())
        return;
    if ((m_isTunnelChanging && m_isTunnelChanging()) || tunnelChangedRoutes()) {
        Q_EMIT unusablePathHandled(false);
        return;
    }
    m_settle.start();
}

// The tunnel's status may come after the path's update that its own routes caused: it is asked
// again once the update has settled. A path that came back meanwhile still counts: with a tunnel up,
// the machine's own network may go while the tunnel's routes keep the path looking usable.
void NetworkStatusManager::reportUnusablePath()
{
    const bool report = !tunnelChangedRoutes();
    if (report)
        showNetworkAlert();
    Q_EMIT unusablePathHandled(report);
}

bool NetworkStatusManager::tunnelChangedRoutes() const
{
    return m_tunnelChangedRoutes && m_tunnelChangedRoutes();
}
