/*
 * Settles this process's role in the constructor by claiming the well-known bus name, serving the
 * client interface only while holding it, and gives both up on destruction when primary. A
 * secondary process uses askPrimaryToReopen; the primary later attaches the coordinator.
 */
#include "SingleInstance.h"

#include "app/ClientBus.h"
#include "app/ClientBusAdaptor.h"
#include "base/AppConstants.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

SingleInstance::SingleInstance(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    QDBusConnectionInterface *busInterface = m_bus.isConnected() ? m_bus.interface() : nullptr;
    // No bus or no bus interface leaves the role unguarded and no adaptor.
    if (!busInterface)
        return;
    // Reopen calls arriving through the adaptor become the reopenRequested signal.
    m_adaptor = new ClientBusAdaptor(this, m_bus, [this] { Q_EMIT reopenRequested(); });
    // The interface is there before the name: a second start may call it as soon as the name is owned.
    m_bus.registerObject(ClientBus::path, this, QDBusConnection::ExportAdaptors);
    // DontQueueService fails at once when the name is owned instead of waiting for it;
    // DontAllowReplacement keeps a later start from taking it over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        AppConstants::bundleIdentifier, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_role = Role::primary;
        return;
    }
    m_bus.unregisterObject(ClientBus::path);
    // A valid reply other than registered means another process owns the name; an invalid reply is
    // treated as no guard. Either way the object is withdrawn so only the owner serves the path.
    m_role = reply.isValid() ? Role::secondary : Role::unguarded;
}

SingleInstance::~SingleInstance()
{
    if (m_role == Role::primary) {
        m_bus.unregisterObject(ClientBus::path);
        m_bus.unregisterService(AppConstants::bundleIdentifier);
    }
}

bool SingleInstance::askPrimaryToReopen() const
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        AppConstants::bundleIdentifier, ClientBus::path, ClientBus::interfaceName, QStringLiteral("Reopen"));
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, reopenTimeoutMs);
    // An error reply or no answer within reopenTimeoutMs (5000 ms) gives false.
    return answer.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::publishCoordinator(GlobalVPNService &coordinator)
{
    // Only the primary attaches; other roles ignore the call.
    if (m_adaptor && m_role == Role::primary)
        m_adaptor->attach(coordinator);
}
