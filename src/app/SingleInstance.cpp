#include "SingleInstance.h"

#include "app/LauncherSignal.h"
#include "base/AppConstants.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

SingleInstance::SingleInstance(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    QDBusConnectionInterface *busInterface = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!busInterface)
        return;
    // The method is there before the name: a second start may call it as soon as the name is owned.
    m_bus.registerObject(LauncherSignal::path, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        AppConstants::bundleIdentifier, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_role = Role::primary;
        return;
    }
    m_bus.unregisterObject(LauncherSignal::path);
    m_role = reply.isValid() ? Role::secondary : Role::unguarded;
}

SingleInstance::~SingleInstance()
{
    if (m_role == Role::primary) {
        m_bus.unregisterObject(LauncherSignal::path);
        m_bus.unregisterService(AppConstants::bundleIdentifier);
    }
}

bool SingleInstance::askPrimaryToReopen() const
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(AppConstants::bundleIdentifier, LauncherSignal::path,
                                       LauncherSignal::interfaceName, QStringLiteral("Reopen"));
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, reopenTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::Reopen()
{
    Q_EMIT reopenRequested();
}
