/*
 * Broadcasts the killLauncherApp signal on the given bus and, when that fails, logs the bus's last
 * error.
 */
#include "app/LauncherSignal.h"

#include "diagnostics/LogService.h"

#include <QDBusError>
#include <QDBusMessage>

bool postKillLauncherApp(const QDBusConnection &bus)
{
    const QDBusMessage signal =
        QDBusMessage::createSignal(LauncherSignal::path, LauncherSignal::interfaceName, LauncherSignal::name);
    // A disconnected bus fails before any send.
    if (bus.isConnected() && bus.send(signal))
        return true;
    log(QStringLiteral("error posting killLauncherApp - ") + bus.lastError().message());
    return false;
}
