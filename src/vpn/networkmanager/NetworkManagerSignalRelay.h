#pragma once

#include <QDBusAbstractInterface>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The D-Bus signals of one NetworkManager object and interface, raised again as Qt signals. It is
// made with NetworkManager's unique bus name, never the well-known one: QtDBus then relays only
// what that very process sends (anyone on the system bus may send a signal that looks like
// NetworkManager's), and never has to look the owner up with a blocking call.
//
// The signals carry the D-Bus member names, by which QtDBus matches them; each relay raises only
// those of its interface.
class NetworkManagerSignalRelay final : public QDBusAbstractInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkManagerSignalRelay)

public:
    NetworkManagerSignalRelay(const QString &owner, const QString &path, QLatin1StringView interface,
                              QObject *parent);
    ~NetworkManagerSignalRelay() override;

Q_SIGNALS:
    // Connection.Active
    void StateChanged(uint state, uint reason);
    // VPN.Connection
    void VpnStateChanged(uint state, uint reason);
    // org.freedesktop.DBus.Properties
    void PropertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);
    // Settings.Connection
    void Removed();
};
