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
    if (m_isTunnelChanging && m_isTunnelChanging())
        return;
    showNetworkAlert();
}
