#pragma once

#include "api/models/ServerModel.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

class GlobalVPNService;
class QDBusMessage;

// The interface "com.ulvex.vpn" of the running client, on its object /com/ulvex/vpn of the session
// bus: Reopen for a second start, and for scripts the tunnel's status, the selected and connected
// servers and the public address as properties, Connect, Disconnect and ListServers, and the signal
// StatusChanged. Everything goes through the coordinator, as the window's own controls do; nothing
// secret (tokens, the access code, the tunnel's credentials) is ever part of an answer. A method
// call from a connection of another user is refused. Until the coordinator is attached (the
// client's start-up has not finished) the client counts as not logged in. Main thread only.
class ClientBusAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.ulvex.vpn")
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QVariantMap SelectedServer READ selectedServer)
    Q_PROPERTY(QVariantMap ConnectedServer READ connectedServer)
    Q_PROPERTY(QString PublicAddress READ publicAddress)
    Q_PROPERTY(bool LoggedIn READ isLoggedIn)
    Q_DISABLE_COPY_MOVE(ClientBusAdaptor)

public:
    // Serves the object `parent` (registered by its owner with ExportAdaptors) on the bus; Reopen
    // runs `reopen`. (Every signal of an adaptor goes out on the bus, so this one is a callback.)
    ClientBusAdaptor(QObject *parent, QDBusConnection bus, std::function<void()> reopen);
    ~ClientBusAdaptor() override;

    void attach(GlobalVPNService &coordinator);

    // The status as the orchestrator last recorded it ("connected", "connecting", "disconnected",
    // "disconnecting", "noCertificate", "noCertificateSettings"), or "unknown" without one.
    QString status() const;
    // A server as {id, name, city, countryCode}; empty when there is none.
    QVariantMap selectedServer() const;
    // The server of the tunnel while the status is connected; empty otherwise.
    QVariantMap connectedServer() const;
    QString publicAddress() const;
    // A session is stored and the main screen has made its orchestrator.
    bool isLoggedIn() const;

public Q_SLOTS:
    void Reopen();
    // Connects to the server with that id (decimal), or to the selected one when the id is empty. A
    // tunnel that is already up or coming up to that server is left alone; one to another server is
    // taken down and brought up to the new one, as choosing a server in the window does.
    void Connect(const QString &serverId, const QDBusMessage &message);
    // Takes a tunnel that is up or coming up down; nothing otherwise.
    void Disconnect(const QDBusMessage &message);
    // The cached servers in the window's order (by city), each as {id, name, city, countryCode}.
    QList<QVariantMap> ListServers(const QDBusMessage &message);

Q_SIGNALS:
    void StatusChanged(const QString &status);

private:
    QVariantMap properties() const;
    // Sends PropertiesChanged (and StatusChanged) for what changed since the last time.
    void publishChanges();
    // Answers the call with an error and returns false when the caller may not use the method.
    bool admits(const QDBusMessage &message, bool needsSession);
    void refuse(const QDBusMessage &message, QLatin1StringView error, const QString &text);
    bool isTunnelUpOrComingUp() const;
    // The server the tunnel goes to; only while there is an orchestrator (there is one while the
    // status is known).
    std::optional<ServerModel> tunnelServer() const;

    QDBusConnection m_bus;
    const std::function<void()> m_reopen;
    QPointer<GlobalVPNService> m_coordinator;
    QVariantMap m_published;
};
