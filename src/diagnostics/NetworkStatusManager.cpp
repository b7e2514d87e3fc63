#include "NetworkStatusManager.h"

#include "diagnostics/AlertPresenter.h"
#include "diagnostics/GioPathMonitor.h"

#include <QCoreApplication>
#include <QThread>

NetworkStatusManager &NetworkStatusManager::shared()
{
    static NetworkStatusManager manager(std::make_unique<GioPathMonitor>());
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
    connect(&m_settle, &QTimer::timeout, this, &NetworkStatusManager::reportIfStillUnusable);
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
            m_usable = usable;
            if (usable)
                m_settle.stop();
            else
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

// A path that came back meanwhile was a blip; one that the tunnel's own routes took away shows up
// here too, when the tunnel's status came after the path's update.
void NetworkStatusManager::reportIfStillUnusable()
{
    const bool report = !m_usable && !tunnelChangedRoutes();
    if (report)
        showNetworkAlert();
    Q_EMIT unusablePathHandled(report);
}

bool NetworkStatusManager::tunnelChangedRoutes() const
{
    return m_tunnelChangedRoutes && m_tunnelChangedRoutes();
}
