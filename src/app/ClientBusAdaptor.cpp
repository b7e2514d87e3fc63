/*
 * Exposes the client's state and controls on the session bus. Five properties are read live from
 * the coordinator, storage and login tokens. Until attach runs, the coordinator is null: status
 * reads "unknown", every other property is empty or false, and every method is refused.
 * publishChanges compares the current properties with the last snapshot and signals only the keys
 * that differ. Each method first passes admits, which checks the caller's user id and the login
 * state, and refuses with a D-Bus error reply otherwise.
 */
#include "app/ClientBusAdaptor.h"

#include "app/ClientBus.h"
#include "app/GlobalVPNService.h"
#include "base/DBusInterfaces.h"
#include "base/NotificationCenter.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"
#include "vpn/ServersHelper.h"
#include "vpn/TunnelManager.h"
#include "vpn/VPNHelper.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>

#include <algorithm>
#include <unistd.h>

namespace {

// No server gives an empty map. Only the id, name, city and country code go on the bus.
QVariantMap serverProperties(const std::optional<ServerModel> &server)
{
    if (!server)
        return {};
    return {{QStringLiteral("id"), server->id},
            {QStringLiteral("name"), server->name},
            {QStringLiteral("city"), server->city},
            {QStringLiteral("countryCode"), server->countryCode}};
}

} // namespace

ClientBusAdaptor::ClientBusAdaptor(QObject *parent, QDBusConnection bus, std::function<void()> reopen)
    : QDBusAbstractAdaptor(parent)
    , m_bus(std::move(bus))
    , m_reopen(std::move(reopen))
{
    // This lets ListServers's return type be marshalled.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    NotificationCenter::observe(&NotificationCenter::vpnStatus, this, [this] { publishChanges(); });
    NotificationCenter::observe(&NotificationCenter::newServerList, this, [this] { publishChanges(); });
    NotificationCenter::observe(&NotificationCenter::didLogout, this, [this] { publishChanges(); });
    // The first snapshot is taken at construction, so later changes are measured against the state
    // before attach.
    m_published = properties();
}

ClientBusAdaptor::~ClientBusAdaptor() = default;

void ClientBusAdaptor::attach(GlobalVPNService &coordinator)
{
    // Until this runs, admits refuses every method.
    m_coordinator = &coordinator;
    connect(&coordinator, &GlobalVPNService::stateChanged, this, &ClientBusAdaptor::publishChanges);
    publishChanges();
}

QString ClientBusAdaptor::status() const
{
    const VPNHelper *orchestrator = m_coordinator ? m_coordinator->vpnHelper() : nullptr;
    const std::optional<VPNManagerStatus> recorded = orchestrator ? orchestrator->vpnStatus() : std::nullopt;
    // A missing coordinator, orchestrator or recorded status all read as "unknown".
    return recorded ? VPNHelper::statusName(*recorded) : QStringLiteral("unknown");
}

QVariantMap ClientBusAdaptor::selectedServer() const
{
    // The stored choice only: reading a property must not draw and store a random server.
    const std::shared_ptr<UserPreferences> storage = m_coordinator ? m_coordinator->storage() : nullptr;
    return isLoggedIn() && storage ? serverProperties(storage->selectedServer()) : QVariantMap();
}

QVariantMap ClientBusAdaptor::connectedServer() const
{
    // The server is reported only while the recorded status is the connected one, and that also
    // guarantees a coordinator for tunnelServer.
    const bool connected = status() == VPNHelper::statusName(VPNManagerStatus::connected);
    return connected ? serverProperties(tunnelServer()) : QVariantMap();
}

QString ClientBusAdaptor::publicAddress() const
{
    return m_coordinator ? m_coordinator->publicAddress() : QString();
}

bool ClientBusAdaptor::isLoggedIn() const
{
    // Tokens alone are not enough: the coordinator and its orchestrator must also exist.
    return m_coordinator && m_coordinator->vpnHelper() && UserDataManager::shared().hasTokens();
}

void ClientBusAdaptor::Reopen()
{
    m_reopen();
}

void ClientBusAdaptor::Connect(const QString &serverId, const QDBusMessage &message)
{
    if (!admits(message, true))
        return;
    VPNHelper *orchestrator = m_coordinator->vpnHelper();
    ServersHelper *serversHelper = orchestrator->serversHelper();
    // An empty id only connects to the current choice. It never disconnects a tunnel that is up or
    // coming up.
    if (serverId.isEmpty()) {
        if (!isTunnelUpOrComingUp())
            orchestrator->toggleConnection();
        return;
    }
    bool isNumber = false;
    const qint64 id = serverId.toLongLong(&isNumber);
    const QList<ServerModel> servers = m_coordinator->servers();
    const auto server = std::find_if(servers.cbegin(), servers.cend(),
                                     [id](const ServerModel &candidate) { return candidate.id == id; });
    // A non-numeric id such as "12a" is refused here, even when a server happens to have id 0, the
    // value toLongLong returns on failure.
    if (!isNumber || server == servers.cend() || !serversHelper) {
        refuse(message, ClientBus::Error::unknownServer, QStringLiteral("No server with the id ") + serverId);
        return;
    }
    // The current server is the tunnel's while it is up or coming up, and the stored choice
    // otherwise.
    const std::optional<ServerModel> current =
        isTunnelUpOrComingUp() ? tunnelServer() : serversHelper->selectedServer();
    // Asking for the current server never reconnects. It only connects when the tunnel is down.
    if (current && current->id == id) {
        if (!isTunnelUpOrComingUp())
            orchestrator->toggleConnection();
        return;
    }
    // As a choice in the window: stored, then the coordinator connects or reconnects.
    serversHelper->selectServer(*server);
}

void ClientBusAdaptor::Disconnect(const QDBusMessage &message)
{
    // Disconnect needs the orchestrator but not a login, and it never starts a tunnel.
    if (!admits(message, false))
        return;
    if (isTunnelUpOrComingUp())
        m_coordinator->vpnHelper()->toggleConnection();
}

QList<QVariantMap> ClientBusAdaptor::ListServers(const QDBusMessage &message)
{
    // After a refusal the error reply has already been sent, and the empty list is not delivered.
    if (!admits(message, true))
        return {};
    QList<QVariantMap> servers;
    for (const ServerModel &server : m_coordinator->servers())
        servers.append(serverProperties(server));
    return servers;
}

// These keys are the property names that PropertiesChanged reports.
QVariantMap ClientBusAdaptor::properties() const
{
    return {{QStringLiteral("Status"), status()},
            {QStringLiteral("SelectedServer"), selectedServer()},
            {QStringLiteral("ConnectedServer"), connectedServer()},
            {QStringLiteral("PublicAddress"), publicAddress()},
            {QStringLiteral("LoggedIn"), isLoggedIn()}};
}

void ClientBusAdaptor::publishChanges()
{
    const QVariantMap current = properties();
    QVariantMap changed;
    for (auto property = current.cbegin(); property != current.cend(); ++property) {
        // A key missing from the snapshot reads as an invalid QVariant, so it always counts as
        // changed.
        if (m_published.value(property.key()) != property.value())
            changed.insert(property.key(), property.value());
    }
    m_published = current;
    if (changed.isEmpty())
        return;
    // This is the standard PropertiesChanged signal: the interface name, the changed values, and
    // an empty list of invalidated names.
    m_bus.send(QDBusMessage::createSignal(ClientBus::path, DBusInterfaces::properties,
                                          QStringLiteral("PropertiesChanged"))
               << QString(ClientBus::interfaceName) << changed << QStringList());
    // StatusChanged is sent in addition to PropertiesChanged, and only when the status is among
    // the changed keys.
    if (changed.contains(QStringLiteral("Status")))
        Q_EMIT StatusChanged(current.value(QStringLiteral("Status")).toString());
}

bool ClientBusAdaptor::admits(const QDBusMessage &message, bool needsSession)
{
    // The session bus is the user's own; a connection of another user (root's tools, a bus opened
    // to others by its configuration) is not trusted with the tunnel.
    const QDBusConnectionInterface *busInterface = m_bus.interface();
    const QDBusReply<uint> callerUid =
        busInterface ? busInterface->serviceUid(message.service()) : QDBusReply<uint>();
    // If the bus interface is missing or the lookup of the caller's id fails, the call is refused
    // as access denied.
    if (!callerUid.isValid() || callerUid.value() != ::getuid()) {
        refuse(message, ClientBus::Error::accessDenied,
               QStringLiteral("Only the user who runs Ulvex VPN may control it"));
        return false;
    }
    const bool hasOrchestrator = m_coordinator && m_coordinator->vpnHelper();
    // needsSession adds the token check. Without it, only the coordinator and orchestrator are
    // required.
    if (!hasOrchestrator || (needsSession && !isLoggedIn())) {
        refuse(message, ClientBus::Error::notLoggedIn,
               QStringLiteral("Not logged in: log in with your access code in the Ulvex VPN window"));
        return false;
    }
    return true;
}

void ClientBusAdaptor::refuse(const QDBusMessage &message, QLatin1StringView error, const QString &text)
{
    // A delayed reply stops Qt from also sending the method's own return value after the error.
    message.setDelayedReply(true);
    m_bus.send(message.createErrorReply(QString(error), text));
}

std::optional<ServerModel> ClientBusAdaptor::tunnelServer() const
{
    // The orchestrator knows the server it brought up last; a tunnel that was already up when the
    // client started went to the stored selection.
    const std::optional<ServerModel> last = m_coordinator->vpnHelper()->lastSelectedServer();
    const std::shared_ptr<UserPreferences> storage = m_coordinator->storage();
    // The fallback order is the last server brought up, then the stored selection, then nothing.
    return last ? last : (storage ? storage->selectedServer() : std::nullopt);
}

bool ClientBusAdaptor::isTunnelUpOrComingUp() const
{
    const VPNHelper *orchestrator = m_coordinator ? m_coordinator->vpnHelper() : nullptr;
    const TunnelManager *tunnel = orchestrator ? orchestrator->vpnManager() : nullptr;
    const std::optional<VPNConnectionStatus> system = tunnel ? tunnel->connectionStatus() : std::nullopt;
    // A missing tunnel manager or unknown status counts as down, and so does any status other than
    // these three.
    return system == VPNConnectionStatus::connected || system == VPNConnectionStatus::connecting ||
           system == VPNConnectionStatus::reasserting;
}
