/*
 * Implements the process-wide coordinator: shared() builds it once and wires its answers into the
 * server catalogue and the network monitor, configure() replaces the storage and the orchestrator,
 * and the other methods read or drive whichever orchestrator is current, each coping with there
 * being none. Across calls it keeps the orchestrator, its preferences object, the weak delegate
 * and the last public address, and emits stateChanged after each change the screens show.
 */
#include "app/GlobalVPNService.h"

#include "api/ServersAPIService.h"
#include "diagnostics/NetworkStatusManager.h"
#include "storage/UserPreferences.h"
#include "vpn/ServerOrdering.h"
#include "vpn/ServersHelper.h"
#include "vpn/TunnelManager.h"
#include "vpn/VPNHelper.h"

#include <QPointer>
#include <QTimer>

GlobalVPNService &GlobalVPNService::shared()
{
    // Never destroyed: the orchestrator's tunnel manager must not be torn down after the event loop.
    static GlobalVPNService *const service = [] {
        auto *created = new GlobalVPNService;
        // Each callback captures a QPointer and checks it before use, so it answers with no server
        // or false rather than touching a deleted coordinator.
        const QPointer<GlobalVPNService> weak(created);
        ServersAPIService::setSelectedServerSource(
            [weak] { return weak ? weak->selectedServerForConnection() : std::nullopt; });
        NetworkStatusManager::shared().setTunnelTransitionCheck(
            [weak] { return weak && weak->isTunnelChanging(); });
        NetworkStatusManager::shared().setTunnelRouteChangeCheck([weak] {
            // The route check looks up the current orchestrator on every call, so it follows
            // whichever one the latest configure made; before any configure it answers false.
            const VPNHelper *orchestrator = weak ? weak->vpnHelper() : nullptr;
            return orchestrator != nullptr && orchestrator->changedRoutesRecently();
        });
        return created;
    }();
    return *service;
}

GlobalVPNService::GlobalVPNService(QObject *parent)
    : QObject(parent)
{}

GlobalVPNService::~GlobalVPNService() = default;

void GlobalVPNService::configure(GlobalVPNServiceDelegate *delegate)
{
    m_delegate.reset(delegate);
    // The new orchestrator receives this fresh preferences object, and storage() returns it.
    m_storage = std::make_shared<UserPreferences>();
    // Released before the new one exists: its first fetch must find no orchestrator here, so the
    // main screen shows the progress overlay while the list loads.
    m_vpnHelper.reset();
    // With no factory set, the orchestrator is handed a null tunnel manager.
    m_vpnHelper = std::make_unique<VPNHelper>(m_storage, this,
                                              m_tunnelManagerFactory ? m_tunnelManagerFactory() : nullptr);
    // Cleared so the bus reports no address until the main screen sets one for the new
    // orchestrator.
    m_publicAddress.clear();
    Q_EMIT stateChanged();
}

QList<ServerModel> GlobalVPNService::servers() const
{
    ServersHelper *serversHelper = m_vpnHelper ? m_vpnHelper->serversHelper() : nullptr;
    if (serversHelper == nullptr || !serversHelper->storage()) {
        return {};
    }
    // value_or turns a missing cached list into an empty one.
    return ServerOrdering::sortedByCity(
        serversHelper->storage()->allSavedServers().value_or(QList<ServerModel>()));
}

void GlobalVPNService::applySelectedServer()
{
    if (m_vpnHelper) {
        // The status is read before the toggle, which changes it. Connected: the first toggle
        // disconnects, and after m_secondToggleDelay (1000 ms by default) a second toggle connects
        // to the new selection. Disconnected or no status: the single toggle connects.
        const std::optional<VPNManagerStatus> statusBefore = m_vpnHelper->vpnStatus();
        m_vpnHelper->toggleConnection();
        if (statusBefore == VPNManagerStatus::connected || statusBefore == VPNManagerStatus::connecting ||
            statusBefore == VPNManagerStatus::reconnecting) {
            // The timer is tied to this object, and the slot reads m_vpnHelper when it fires, so
            // after an intervening configure the second toggle goes to the new orchestrator.
            QTimer::singleShot(m_secondToggleDelay, this, &GlobalVPNService::toggleCurrentOrchestrator);
        }
    }
    GlobalVPNServiceDelegate *mainScreen = delegate();
    ServersHelper *serversHelper = m_vpnHelper ? m_vpnHelper->serversHelper() : nullptr;
    if (mainScreen != nullptr && serversHelper != nullptr) {
        if (const std::optional<ServerModel> selected = serversHelper->selectedServer()) {
            mainScreen->setSelectedLocationServer(*selected);
        }
    }
    Q_EMIT stateChanged();
}

void GlobalVPNService::toggleCurrentOrchestrator()
{
    if (m_vpnHelper) {
        m_vpnHelper->toggleConnection();
    }
}

std::optional<ServerModel> GlobalVPNService::selectedServerForConnection() const
{
    ServersHelper *serversHelper = m_vpnHelper ? m_vpnHelper->serversHelper() : nullptr;
    // Without storage or a server list manager there is no selection to offer.
    if (!m_storage || serversHelper == nullptr) {
        return std::nullopt;
    }
    return serversHelper->selectedServer();
}

bool GlobalVPNService::isTunnelChanging() const
{
    // No orchestrator or no recorded status counts as not changing; connecting, reconnecting and
    // disconnecting all count as changing.
    const std::optional<VPNManagerStatus> status = m_vpnHelper ? m_vpnHelper->vpnStatus() : std::nullopt;
    return status == VPNManagerStatus::connecting || status == VPNManagerStatus::reconnecting ||
           status == VPNManagerStatus::disconnecting;
}

void GlobalVPNService::setPublicAddress(const QString &address)
{
    // An unchanged address emits nothing, so repeated identical detector answers cause no updates.
    if (address == m_publicAddress) {
        return;
    }
    m_publicAddress = address;
    Q_EMIT stateChanged();
}
