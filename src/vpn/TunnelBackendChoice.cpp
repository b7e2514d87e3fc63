/*
 * Picks once per process, without blocking, which tunnel backend to use. start reads the
 * ULVEX_TUNNEL_BACKEND override. Otherwise it asks the system bus whether NetworkManager owns its
 * name and checks for the strongSwan plugin, and only when those fail does it try the VICI socket.
 * Every path ends in finish, which runs the pure decide over the gathered Facts, logs the reason
 * and emits decided. The decision is kept, so a later start re-emits it at once, and a start
 * during probing just waits for the pending emission.
 */
#include "vpn/TunnelBackendChoice.h"

#include "diagnostics/LogService.h"
#include "vpn/networkmanager/NetworkManagerNames.h"
#include "vpn/networkmanager/NetworkManagerPlugin.h"
#include "vpn/networkmanager/NetworkManagerTunnel.h"
#include "vpn/vici/VPNManager.h"
#include "vpn/vici/VPNManagerTunnel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLocalSocket>
#include <QTimer>

namespace {

// Compared with the override after trimming and lower-casing, so " VICI " selects vici as well.
const QString networkManagerRequest = QStringLiteral("networkmanager");
const QString viciRequest = QStringLiteral("vici");

// A socket that neither accepts nor refuses in this time counts as refusing.
constexpr int viciProbeBound = 2000;

} // namespace

TunnelBackendChoice &TunnelBackendChoice::shared()
{
    // Created on first use and never deleted, so it outlives every connection to decided.
    static TunnelBackendChoice *const choice = new TunnelBackendChoice;
    return *choice;
}

QString TunnelBackendChoice::backendName(Backend backend)
{
    switch (backend) {
    case Backend::networkManager:
        return QStringLiteral("NetworkManager");
    case Backend::vici:
        return QStringLiteral("VICI");
    case Backend::none:
        break;
    }
    return QStringLiteral("none");
}

TunnelBackendChoice::Decision TunnelBackendChoice::decide(const Facts &facts)
{
    // The override beats every probed fact. Any other non-empty value is only mentioned in the
    // reason.
    if (facts.requested == networkManagerRequest) {
        return {Backend::networkManager, QStringLiteral("ULVEX_TUNNEL_BACKEND asks for it")};
    }
    if (facts.requested == viciRequest) {
        return {Backend::vici, QStringLiteral("ULVEX_TUNNEL_BACKEND asks for it")};
    }
    const QString ignored =
        facts.requested.isEmpty()
            ? QString()
            : QStringLiteral(" (ULVEX_TUNNEL_BACKEND \"%1\" is neither networkmanager nor vici)")
                  .arg(facts.requested);
    // NetworkManager needs both facts true. If it runs without the plugin, the VICI check decides,
    // and the reason says NetworkManager lacks the plugin.
    if (facts.networkManagerRuns && facts.strongswanPluginInstalled) {
        return {Backend::networkManager, QStringLiteral("it runs and has the strongSwan plugin") + ignored};
    }
    const QString networkManager = facts.networkManagerRuns
                                       ? QStringLiteral("NetworkManager runs without the strongSwan plugin")
                                       : QStringLiteral("NetworkManager does not run");
    if (facts.viciSocketAccepts) {
        return {
            Backend::vici,
            networkManager +
                QStringLiteral(", and the IKE daemon's socket %1 accepts this user").arg(facts.viciSocket) +
                ignored};
    }
    return {Backend::none, networkManager +
                               QStringLiteral(", and the IKE daemon's socket %1 does not accept this user")
                                   .arg(facts.viciSocket) +
                               ignored};
}

std::unique_ptr<TunnelManager> TunnelBackendChoice::makeTunnelManager(Backend backend)
{
    switch (backend) {
    case Backend::networkManager:
        return std::make_unique<NetworkManagerTunnel>();
    case Backend::vici:
        return std::make_unique<VPNManagerTunnel>();
    case Backend::none:
        break;
    }
    // Backend::none gives no manager, which the caller takes as having no backend.
    return nullptr;
}

void TunnelBackendChoice::start()
{
    // A known decision is emitted again, so every caller of start receives decided(). A second
    // start while probes run returns and relies on the emission still to come.
    if (m_decision) {
        Q_EMIT decided(*m_decision);
        return;
    }
    if (m_started) {
        return;
    }
    m_started = true;
    m_facts.requested = qEnvironmentVariable("ULVEX_TUNNEL_BACKEND").trimmed().toLower();
    m_facts.viciSocket = VPNManager::defaultSocketPath();
    // A valid override skips both probes, so decide sees the other facts at their defaults.
    if (m_facts.requested == networkManagerRequest || m_facts.requested == viciRequest) {
        finish();
        return;
    }
    probeNetworkManager();
}

void TunnelBackendChoice::probeNetworkManager()
{
    QDBusMessage query = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    query.setArguments({QString(NetworkManagerNames::service)});
    // The asynchronous call keeps the event loop running. The watcher is a child of this and is
    // deleted once its reply is handled.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(query), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // An error reply, or a reply without a true first argument, counts as NetworkManager not
        // running.
        m_facts.networkManagerRuns =
            reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
        // The plugin is checked only after the bus answers, and only then can NetworkManager be
        // chosen without probing VICI.
        m_facts.strongswanPluginInstalled = NetworkManagerPlugin::isInstalled();
        if (m_facts.networkManagerRuns && m_facts.strongswanPluginInstalled) {
            finish();
            return;
        }
        probeVici();
    });
}

void TunnelBackendChoice::probeVici()
{
    auto *socket = new QLocalSocket(this);
    // The timer is a child of the socket, so deleting the socket deletes it too.
    auto *bound = new QTimer(socket);
    bound->setSingleShot(true);
    // Three signals can lead here. Disconnecting the socket and the timer from this first keeps a
    // later signal, such as one set off by abort, from calling finish a second time.
    const auto conclude = [this, socket, bound](bool accepts) {
        bound->stop();
        socket->disconnect(this);
        bound->disconnect(this);
        socket->abort();
        socket->deleteLater();
        m_facts.viciSocketAccepts = accepts;
        finish();
    };
    connect(socket, &QLocalSocket::connected, this, [conclude] { conclude(true); });
    connect(socket, &QLocalSocket::errorOccurred, this, [conclude] { conclude(false); });
    connect(bound, &QTimer::timeout, this, [conclude] { conclude(false); });
    bound->start(viciProbeBound);
    socket->connectToServer(m_facts.viciSocket);
}

void TunnelBackendChoice::finish()
{
    // The decision is stored before the signal, so a slot that calls decision() or start already
    // sees it.
    m_decision = decide(m_facts);
    log(QStringLiteral("tunnel backend - ") + backendName(m_decision->backend) + QStringLiteral(": ") +
        m_decision->reason);
    Q_EMIT decided(*m_decision);
}
