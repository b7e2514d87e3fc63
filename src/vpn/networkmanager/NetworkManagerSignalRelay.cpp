/*
 * Binds the relay to one owner, path and interface on the system bus. Its signals are only
 * declared, and QtDBus raises them.
 */
#include "vpn/networkmanager/NetworkManagerSignalRelay.h"

#include <QDBusConnection>

NetworkManagerSignalRelay::NetworkManagerSignalRelay(const QString &owner, const QString &path,
                                                     QLatin1StringView interface, QObject *parent)
    : QDBusAbstractInterface(owner, path, interface.data(), QDBusConnection::systemBus(), parent)
{}

NetworkManagerSignalRelay::~NetworkManagerSignalRelay() = default;
