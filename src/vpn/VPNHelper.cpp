#include "vpn/VPNHelper.h"

#include "api/DebugTrace.h"
#include "api/ServersAPIService.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "diagnostics/AlertPresenter.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"
#include "vpn/ChosenTunnelManager.h"
#include "vpn/GlobalVPNServiceDelegate.h"
#include "vpn/ServersHelper.h"
#include "vpn/TunnelManager.h"
#include "vpn/VPNSettings.h"
#include "vpn/VPNStatusMapping.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// The tunnel's status for the orchestrator's debug trace: no profile counts as disconnected.
VPNManagerStatus mappedStatus(std::optional<VPNConnectionStatus> status)
{
    return VPNStatusMapping::managerStatus(status.value_or(VPNConnectionStatus::invalid))
        .value_or(VPNManagerStatus::disconnected);
}

// Released on the event loop: the last owner may be a reply handler that is still running.
// Once the application object is gone no event loop runs again, and the last owner may be a queued
// call that Qt is discarding while it holds its event-queue lock: posting a deferred deletion then
// waits on that lock for ever, and deleting at once would reach into the same queue (and leave it
// pointing at freed objects). The process is ending; the helper is left to it, as the discarded
// deferred deletion would have left it anyway.
void releaseServersHelper(ServersHelper *helper)
{
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    helper->deleteLater();
}

std::shared_ptr<ServersHelper> makeServersHelper()
{
    return std::shared_ptr<ServersHelper>(new ServersHelper, &releaseServersHelper);
}

} // namespace

VPNHelper::VPNHelper(std::shared_ptr<UserPreferences> storage, VPNHelperDelegate *delegate,
                     std::unique_ptr<TunnelManager> tunnelManager, QObject *parent)
    : QObject(parent)
    , m_storage(std::move(storage))
{
    m_delegate.reset(delegate);
    m_vpnManager = tunnelManager ? std::move(tunnelManager) : std::make_unique<ChosenTunnelManager>();
    m_vpnManager->setDelegate(this);
    applyBlockTrafficWhenOff();
    NotificationCenter::observe(&NotificationCenter::blockTrafficWhenOff, this,
                                &VPNHelper::applyBlockTrafficWhenOff);
    m_serversHelper = makeServersHelper();
    m_serversHelper->setStorage(m_storage);
    m_serversHelper->setDelegate(this);
    m_serversHelper->fetchServers();
}

VPNHelper::~VPNHelper() = default;

void VPNHelper::applyBlockTrafficWhenOff()
{
    if (m_storage && m_vpnManager) {
        m_vpnManager->setBlockTrafficWhenOff(m_storage->blockTrafficWhenOff());
    }
}

QString VPNHelper::statusName(VPNManagerStatus status)
{
    switch (status) {
    case VPNManagerStatus::connected:
        return QStringLiteral("connected");
    case VPNManagerStatus::connecting:
        return QStringLiteral("connecting");
    case VPNManagerStatus::disconnected:
        return QStringLiteral("disconnected");
    case VPNManagerStatus::disconnecting:
        return QStringLiteral("disconnecting");
    case VPNManagerStatus::noCertificate:
        return QStringLiteral("noCertificate");
    case VPNManagerStatus::noCertificateSettings:
        return QStringLiteral("noCertificateSettings");
    case VPNManagerStatus::reconnecting:
        return QStringLiteral("reconnecting");
    }
    return QStringLiteral("unknown");
}

void VPNHelper::didReceiveStatus(VPNManagerStatus status)
{
    log(QStringLiteral("received status from VPNManager - ") + statusName(status));
    settleAttempt(status);
    noteRouteChange(status);
    recordStatus(status);
}

// The server of an attempt becomes the connected server only once its tunnel is up; an attempt that
// ends down leaves the record as it was.
void VPNHelper::settleAttempt(VPNManagerStatus status)
{
    if (!m_attemptServer) {
        return;
    }
    switch (status) {
    case VPNManagerStatus::connected:
        if (m_serversHelper) {
            m_serversHelper->setConnectedServer(*m_attemptServer);
        }
        m_attemptServer.reset();
        break;
    case VPNManagerStatus::connecting:
    case VPNManagerStatus::reconnecting:
        m_attemptUnderWay = true;
        break;
    case VPNManagerStatus::disconnected:
        if (m_attemptUnderWay) {
            m_attemptServer.reset();
        }
        break;
    case VPNManagerStatus::disconnecting:
    case VPNManagerStatus::noCertificate:
    case VPNManagerStatus::noCertificateSettings:
        break;
    }
}

// The routes change when the tunnel goes down, not while it keeps trying to come back; once it is up
// again, a path that goes away is the network's.
void VPNHelper::noteRouteChange(VPNManagerStatus status)
{
    const bool userTeardown = m_userStopping && (status == VPNManagerStatus::disconnecting ||
                                                 status == VPNManagerStatus::disconnected);
    const bool lost =
        status == VPNManagerStatus::reconnecting && m_vpnStatus != VPNManagerStatus::reconnecting;
    if (userTeardown || lost) {
        m_sinceRouteChange.start();
    } else if (status == VPNManagerStatus::connected) {
        m_sinceRouteChange.invalidate();
    }
}

bool VPNHelper::changedRoutesRecently() const
{
    return m_sinceRouteChange.isValid() && m_sinceRouteChange.elapsed() < routeChangeWindow.count();
}

void VPNHelper::disconnectOnRequest()
{
    m_userStopping = true;
    m_sinceRouteChange.start();
    m_vpnManager->disconnect();
}

void VPNHelper::didFailToConnect(const TunnelFailure &failure)
{
    log(failure.logLine());
    showAlert(localized(failure.textKey()), [](AlertResponse) {});
}

void VPNHelper::didKeepPasswordForThisRun(AsyncKeychain::Status why)
{
    // Without a keyring from the start, the login screen has said so already.
    if (why == AsyncKeychain::Status::missing && !UserDataManager::shared().isPersistent())
        return;
    // Once a run: every later connect keeps it in memory for the same reason.
    static bool told = false;
    if (std::exchange(told, true))
        return;
    showAlert(localized(why == AsyncKeychain::Status::locked ? QStringLiteral("alert_keyring_stayed_locked")
                                                             : QStringLiteral("text_login_not_kept")),
              [](AlertResponse) {});
}

void VPNHelper::recordStatus(VPNManagerStatus status)
{
    m_vpnStatus = status;
    VPNHelperDelegate *coordinator = delegate();
    if (coordinator == nullptr) {
        return;
    }
    if (GlobalVPNServiceDelegate *mainScreen = coordinator->delegate()) {
        mainScreen->vpnStatusDidChange(status);
    }
    NotificationCenter::instance().post(QString(NotificationName::vpnStatus));
}

void VPNHelper::didFetchServers()
{
    const qsizetype count =
        m_storage ? m_storage->allSavedServers().value_or(QList<ServerModel>()).size() : 0;
    log(QStringLiteral("received server list - count: ") + QString::number(count));
    if (m_vpnManager) {
        m_vpnManager->prepareToConnect();
    }
    VPNHelperDelegate *coordinator = delegate();
    if (GlobalVPNServiceDelegate *mainScreen = coordinator != nullptr ? coordinator->delegate() : nullptr) {
        mainScreen->serverListDidChange();
    }
    NotificationCenter::instance().post(QString(NotificationName::newServerList));
}

void VPNHelper::toggleConnection()
{
    if (!m_vpnManager) {
        return;
    }
    if (const std::optional<VPNConnectionStatus> status = m_vpnManager->connectionStatus()) {
        switch (*status) {
        case VPNConnectionStatus::connected:
            if (m_serversHelper) {
                m_serversHelper->setConnectedServer(std::nullopt);
            }
            disconnectOnRequest();
            return;
        case VPNConnectionStatus::disconnecting:
            m_lastSelectedServer = m_serversHelper ? m_serversHelper->selectedServer() : std::nullopt;
            disconnectOnRequest();
            QTimer::singleShot(m_retryDelay, this, &VPNHelper::retryIfSelectionUnchanged);
            return;
        case VPNConnectionStatus::connecting:
        case VPNConnectionStatus::reasserting:
            // A click while the tunnel is coming up cancels it.
            disconnectOnRequest();
            return;
        case VPNConnectionStatus::invalid:
        case VPNConnectionStatus::disconnected:
            break;
        }
    }
    m_lastSelectedServer = m_serversHelper ? m_serversHelper->selectedServer() : std::nullopt;
    if (!m_lastSelectedServer || !m_serversHelper) {
        return;
    }
    m_userStopping = false;
    requestConfigAndConnect(*m_lastSelectedServer);
}

// The request goes out in the clear, so only once the block of traffic outside the tunnel has
// settled: that of an attempt that has just ended may still be coming down.
void VPNHelper::requestConfigAndConnect(const ServerModel &server)
{
    const std::shared_ptr<ServersHelper> helper = m_serversHelper;
    const QPointer<VPNHelper> self(this);
    const auto request = [helper, self, server] {
        if (!self) {
            return;
        }
        helper->serversAPIService()->getConnectionConfig(
            [helper, self, server](const ConnectionConfigResponseModel &reply) {
                helper->handleConfigResponse(reply, &VPNHelper::showConnectionError,
                                             [self, server](const ServerConfigModel &config) {
                                                 connectWithConfig(config, server, self);
                                             });
            },
            [helper](const ApiError &) { helper->handleConfigFailure(&VPNHelper::showConnectionError); });
    };
    if (m_vpnManager) {
        m_vpnManager->whenBlockSettled(request);
        return;
    }
    request();
}

void VPNHelper::retryIfSelectionUnchanged()
{
    const std::optional<ServerModel> current =
        m_serversHelper ? m_serversHelper->selectedServer() : std::nullopt;
    const bool bothPresentAndSame =
        m_lastSelectedServer && current && m_lastSelectedServer->id == current->id;
    const bool bothEmpty = !m_lastSelectedServer && !current;
    if (bothPresentAndSame || bothEmpty) {
        toggleConnection();
    }
}

void VPNHelper::connectWithConfig(const ServerConfigModel &config, const ServerModel &server,
                                  const QPointer<VPNHelper> &orchestrator)
{
    ServersHelper *serversHelper = orchestrator ? orchestrator->serversHelper() : nullptr;
    const std::optional<ServerModel> selected =
        serversHelper != nullptr ? serversHelper->selectedServer() : std::nullopt;
    if (serversHelper != nullptr && selected && selected->id == server.id) {
        const TunnelManager *tunnel = orchestrator->vpnManager();
        debugTrace(QStringLiteral("😀 - current VPN status - ") +
                   statusName(mappedStatus(tunnel != nullptr ? tunnel->connectionStatus() : std::nullopt)));
        orchestrator->startTunnel(server, config);
        return;
    }
    // The selection changed while the configuration was on its way (or the orchestrator is gone).
    debugTrace(QStringLiteral("💩 - current selected server - ") +
               (selected ? selected->ip : QStringLiteral("NULL")));
}

void VPNHelper::startTunnel(const ServerModel &server, const ServerConfigModel &config)
{
    VPNSettings settings;
    settings.server = server;
    settings.config = config;
    if (!m_vpnManager) {
        return;
    }
    m_attemptServer = server;
    m_attemptUnderWay = false;
    const QPointer<VPNHelper> self(this);
    m_vpnManager->connect(settings, [self, server](const std::optional<QString> &error) {
        if (self) {
            self->connectionAttemptDidFinish(error, server);
        }
    });
}

// Both backends also complete without an error once the tunnel has been asked for, before it is up:
// only a failure ends the attempt here, or its server would never be recorded as connected.
void VPNHelper::connectionAttemptDidFinish(const std::optional<QString> &error, const ServerModel &server)
{
    if (!error) {
        return;
    }
    log(QStringLiteral("Error while connecting VPN - ") + *error);
    if (m_attemptServer && m_attemptServer->id == server.id) {
        m_attemptServer.reset();
    }
}

void VPNHelper::showConnectionError(const std::optional<QString> &message)
{
    debugTrace(QStringLiteral("💩 - ") + message.value_or(QStringLiteral("NULL")));
    showAlert(message.value_or(localized(QStringLiteral("connection_error"))), [](AlertResponse) {});
}
