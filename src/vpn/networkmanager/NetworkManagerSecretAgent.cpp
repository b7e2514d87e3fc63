/*
 * Serves NetworkManager's SecretAgent interface on the system bus from one object per process,
 * handing over the password kept by VPNPasswordStore. The constructor exports the object and
 * watches NetworkManager's bus name. Each owner change clears the registration and registers
 * again, while whenRegistered queues callers until a registration reply arrives. handleMessage
 * accepts calls only from the unique name that accepted the registration. GetSecrets keeps the
 * call in m_pending and reads the keyring asynchronously, then answer() replies; a request counter
 * drops results that a cancel or a newer request has overtaken.
 */
#include "vpn/networkmanager/NetworkManagerSecretAgent.h"

#include "diagnostics/LogService.h"
#include "vpn/VPNPasswordStore.h"
#include "vpn/VPNProfile.h"
#include "vpn/networkmanager/NetworkManagerBus.h"
#include "vpn/networkmanager/NetworkManagerNames.h"
#include "vpn/networkmanager/NetworkManagerProfile.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace {

const QString vpnSetting = QStringLiteral("vpn");
const QString errorPrefix = QStringLiteral("org.freedesktop.NetworkManager.SecretAgent.");

QString agentError(const char *name)
{
    return errorPrefix + QLatin1StringView(name);
}

// The UUID of the connection NetworkManager asks for, from its settings (a{sa{sv}}).
QString connectionUuid(const QVariant &argument)
{
    // If the argument is missing or not demarshallable, settings stays empty. The UUID then comes
    // back empty and never matches the client's connection.
    NetworkManagerBus::Settings settings;
    if (argument.canConvert<QDBusArgument>()) {
        argument.value<QDBusArgument>() >> settings;
    }
    return settings.value(QStringLiteral("connection")).value(QStringLiteral("uuid")).toString();
}

// The saved profile is read afresh on each request, so a profile saved since start is followed.
// With no saved profile, the reference is empty.
QByteArray storedPasswordReference()
{
    QSettings settings;
    const std::optional<VPNProfile> profile = VPNProfile::load(settings);
    return profile ? profile->passwordReference : QByteArray();
}

} // namespace

NetworkManagerSecretAgent &NetworkManagerSecretAgent::shared()
{
    // Never destroyed: the bus keeps a pointer to the exported object until the process ends.
    static NetworkManagerSecretAgent *const agent = new NetworkManagerSecretAgent;
    return *agent;
}

NetworkManagerSecretAgent::NetworkManagerSecretAgent()
    : m_passwords(new VPNPasswordStore(this))
{
    NetworkManagerBus::registerTypes();
    QDBusConnection bus = QDBusConnection::systemBus();
    // A failed export is only logged; construction goes on and registration is still attempted.
    if (!bus.registerVirtualObject(NetworkManagerNames::secretAgentPath, this, QDBusConnection::SingleNode)) {
        log(QStringLiteral("error exporting the VPN secret agent - ") + bus.lastError().message());
    }
    // The watcher reports both NetworkManager leaving the bus (an empty new owner) and it
    // returning under a new unique name.
    m_watcher = new QDBusServiceWatcher(NetworkManagerNames::service, bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(
        m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &, const QString &owner) { onOwnerChanged(owner); });
    // m_owner is still empty here, so the reply to this first registration is accepted from any
    // sender.
    registerWithNetworkManager();
}

NetworkManagerSecretAgent::~NetworkManagerSecretAgent() = default;

void NetworkManagerSecretAgent::whenRegistered(QObject *context, RegistrationHandler handler)
{
    // When already registered, the handler runs synchronously with no error, and its context is
    // not checked.
    if (isRegistered()) {
        handler(std::nullopt);
        return;
    }
    // Queued handlers run in finishRegistration, where a handler whose context has been destroyed
    // is dropped. A new registration starts only if none is under way, because a running one
    // serves this caller too.
    m_waiting.append({QPointer<QObject>(context), std::move(handler)});
    if (!m_registering) {
        registerWithNetworkManager();
    }
}

void NetworkManagerSecretAgent::onOwnerChanged(const QString &owner)
{
    // A request of the previous run can no longer be answered: its NetworkManager is gone.
    m_pending.reset();
    // With this cleared, handleMessage refuses every call until the new owner has accepted the
    // agent.
    m_registeredWith.clear();
    m_owner = owner;
    // An empty owner means NetworkManager has left the bus; the next owner change starts
    // registration.
    if (owner.isEmpty()) {
        return;
    }
    // One registration at a time: NetworkManager refuses a second agent of the same name.
    if (m_registering) {
        // The pending reply's callback sees this flag and registers again with the new owner.
        m_registerAgain = true;
        return;
    }
    registerWithNetworkManager();
}

void NetworkManagerSecretAgent::registerWithNetworkManager(int attempt)
{
    m_registering = true;
    m_registerAgain = false;
    NetworkManagerBus::call(
        this, NetworkManagerNames::agentManagerPath, NetworkManagerNames::agentManagerInterface,
        QStringLiteral("RegisterWithCapabilities"),
        {identifier, NetworkManagerNames::agentCapabilityVpnHints},
        [this, attempt](const QDBusMessage &reply) {
            // Once an owner has been seen, a reply from any other unique name comes from an
            // earlier NetworkManager and is not accepted.
            const bool fromCurrent = m_owner.isEmpty() || reply.service() == m_owner;
            if (reply.type() == QDBusMessage::ReplyMessage && fromCurrent) {
                // The reply's sender is NetworkManager's unique name: only it may ask for secrets.
                m_registeredWith = reply.service();
                finishRegistration(std::nullopt);
                return;
            }
            // NetworkManager restarted while this one was on its way: the new one is asked afresh.
            if (m_registerAgain) {
                registerWithNetworkManager();
                return;
            }
            // Retries while NetworkManager is still starting, waiting startingPause between tries.
            // If startingAttempts were 3, calls with attempt 0 to 3 would be made, four in all,
            // before the error is passed on.
            if (NetworkManagerBus::isStillStarting(reply) && attempt < NetworkManagerBus::startingAttempts) {
                QTimer::singleShot(NetworkManagerBus::startingPause, this,
                                   [this, attempt] { registerWithNetworkManager(attempt + 1); });
                return;
            }
            finishRegistration(reply);
        });
}

void NetworkManagerSecretAgent::finishRegistration(const std::optional<QDBusMessage> &error)
{
    m_registering = false;
    if (error) {
        log(QStringLiteral("error registering the VPN secret agent - ") +
            NetworkManagerBus::errorText(*error));
    }
    // The list is swapped out first, so a handler that calls whenRegistered again does not change
    // the list being walked.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[context, handler] : waiting) {
        // A QPointer becomes null once its context is destroyed, so that handler is skipped.
        if (context) {
            handler(error);
        }
    }
}

bool NetworkManagerSecretAgent::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Returning false reports the message as not handled by this object.
    if (message.interface() != NetworkManagerNames::secretAgentInterface) {
        return false;
    }
    const QString member = message.member();
    if (member != QLatin1StringView("GetSecrets") && member != QLatin1StringView("CancelGetSecrets") &&
        member != QLatin1StringView("SaveSecrets") && member != QLatin1StringView("DeleteSecrets")) {
        return false;
    }
    // The sender is compared with the unique name NetworkManager replied from, so no other process
    // on the bus gets the password. Before registration, every call is refused.
    if (m_registeredWith.isEmpty() || message.service() != m_registeredWith) {
        log(QStringLiteral("the VPN secret agent refused a request - it did not come from NetworkManager"));
        replyError(message, connection, agentError("PermissionDenied"),
                   QStringLiteral("Only NetworkManager may call this agent."));
        return true;
    }
    if (member == QLatin1StringView("GetSecrets")) {
        getSecrets(message, connection);
    } else if (member == QLatin1StringView("CancelGetSecrets")) {
        cancelPending(message, connection);
    } else {
        // The password is never stored in NetworkManager, so there is nothing to save or delete.
        replyEmpty(message, connection);
    }
    return true;
}

void NetworkManagerSecretAgent::getSecrets(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QVariantList arguments = message.arguments();
    // The exact GetSecrets signature is required (connection, path, setting name, hints, flags)
    // before any argument is read by index.
    if (arguments.size() != 5 || message.signature() != QLatin1StringView("a{sa{sv}}osasu")) {
        replyError(message, connection, agentError("InvalidConnection"),
                   QStringLiteral("Unexpected arguments."));
        return;
    }
    if (connectionUuid(arguments.at(0)) != NetworkManagerProfile::connectionUuid() ||
        arguments.at(2).toString() != vpnSetting) {
        replyError(message, connection, agentError("NoSecrets"),
                   QStringLiteral("This agent has secrets for its own connection only."));
        return;
    }
    // A request still open is answered AgentCanceled before it is replaced, so no GetSecrets call
    // is left without a reply.
    if (m_pending) {
        replyError(*m_pending, connection, agentError("AgentCanceled"), QStringLiteral("Asked again."));
    }
    m_pending = message;
    // Each request gets a new number, and answer() drops a keyring result whose number is no
    // longer the latest. For example, if requests 1 and 2 are both waiting on the keyring, the
    // result for 1 arrives while m_requests is 2 and is ignored.
    const quint64 request = ++m_requests;
    const QByteArray reference = storedPasswordReference();
    m_passwords->read(reference,
                      [this, request](const VPNPasswordStore::Read &read) { answer(request, read); });
}

void NetworkManagerSecretAgent::answer(quint64 request, const VPNPasswordStore::Read &read)
{
    if (!m_pending || request != m_requests) {
        // Cancelled, or asked again, meanwhile.
        return;
    }
    // The call is taken out of m_pending before replying, so a later CancelGetSecrets finds
    // nothing to cancel.
    const QDBusMessage asked = *std::exchange(m_pending, std::nullopt);
    // Replies go out on the system bus, where the agent is exported, because the incoming
    // connection is not kept past handleMessage.
    QDBusConnection bus = QDBusConnection::systemBus();
    // On a failed read, only the keyring status is named in the error and in the signal.
    if (!read.password) {
        const QString reason = QStringLiteral("the VPN password could not be read from the keyring (") +
                               AsyncKeychain::statusName(read.keyring) + QLatin1Char(')');
        replyError(asked, bus, agentError("NoSecrets"), reason);
        Q_EMIT secretsUnavailable(TunnelFailure::keyringKind(read.keyring));
        return;
    }
    // The reply has the a{sa{sv}} shape: the vpn setting, holding a "secrets" string map with the
    // password.
    const NetworkManagerBus::Settings secrets{
        {vpnSetting,
         {{QStringLiteral("secrets"), QVariant::fromValue(NetworkManagerBus::StringMap{
                                          {QStringLiteral("password"), *read.password}})}}}};
    bus.send(asked.createReply(QVariant::fromValue(secrets)));
    Q_EMIT secretsProvided();
}

void NetworkManagerSecretAgent::cancelPending(const QDBusMessage &message, const QDBusConnection &connection)
{
    // The pending call is answered AgentCanceled and cleared, so a keyring result that arrives
    // later is dropped in answer(). The cancel call itself always gets an empty reply, even when
    // nothing was pending.
    if (m_pending) {
        replyError(*m_pending, connection, agentError("AgentCanceled"),
                   QStringLiteral("NetworkManager cancelled the request."));
        m_pending.reset();
    }
    replyEmpty(message, connection);
}

void NetworkManagerSecretAgent::replyEmpty(const QDBusMessage &message, const QDBusConnection &connection)
{
    connection.send(message.createReply());
}

void NetworkManagerSecretAgent::replyError(const QDBusMessage &message, const QDBusConnection &connection,
                                           const QString &name, const QString &text)
{
    connection.send(message.createErrorReply(name, text));
}

// The XML lists the four members handleMessage accepts, with the argument types that getSecrets
// checks. The path is ignored because the object is exported as a single node.
QString NetworkManagerSecretAgent::introspect(const QString &) const
{
    return QStringLiteral(R"(<interface name="org.freedesktop.NetworkManager.SecretAgent">
  <method name="GetSecrets">
    <arg name="connection" type="a{sa{sv}}" direction="in"/>
    <arg name="connection_path" type="o" direction="in"/>
    <arg name="setting_name" type="s" direction="in"/>
    <arg name="hints" type="as" direction="in"/>
    <arg name="flags" type="u" direction="in"/>
    <arg name="secrets" type="a{sa{sv}}" direction="out"/>
  </method>
  <method name="CancelGetSecrets">
    <arg name="connection_path" type="o" direction="in"/>
    <arg name="setting_name" type="s" direction="in"/>
  </method>
  <method name="SaveSecrets">
    <arg name="connection" type="a{sa{sv}}" direction="in"/>
    <arg name="connection_path" type="o" direction="in"/>
  </method>
  <method name="DeleteSecrets">
    <arg name="connection" type="a{sa{sv}}" direction="in"/>
    <arg name="connection_path" type="o" direction="in"/>
  </method>
</interface>
)");
}
