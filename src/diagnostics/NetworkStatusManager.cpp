#include "NetworkStatusManager.h"

#include "base/NotificationCenter.h"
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
    NotificationCenter::observe(&NotificationCenter::vpnStatus, this,
                                [this] { m_sinceTunnelChange.start(); });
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
    m_tunnelBusyAtDrop = isTunnelBusy();
    m_settle.start();
}

void NetworkStatusManager::reportIfStillUnusable()
{
    const bool report = !m_usable && !m_tunnelBusyAtDrop && !isTunnelBusy();
    if (report)
        showNetworkAlert();
    Q_EMIT unusablePathSettled(report);
}

bool NetworkStatusManager::isTunnelBusy() const
{
    if (m_isTunnelChanging && m_isTunnelChanging())
        return true;
    return m_sinceTunnelChange.isValid() &&
           m_sinceTunnelChange.elapsed() < std::chrono::milliseconds(tunnelQuietPeriod).count();
}
