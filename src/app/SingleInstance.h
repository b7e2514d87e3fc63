#pragma once

#include <QDBusConnection>
#include <QObject>

class ClientBusAdaptor;
class GlobalVPNService;

// One client per session: the running client owns the well-known name "com.ulvex.vpn" on the
// session bus and serves the interface "com.ulvex.vpn" at /com/ulvex/vpn (ClientBusAdaptor): Reopen
// for a second start, which finds the name taken, asks the owner to show its window and ends, and
// the tunnel's status and controls for scripts and the command line. Without a session bus there is
// no way to tell and the client runs on its own.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Role {
        // This process owns the name.
        primary,
        // Another process owns it.
        secondary,
        // No session bus: the process runs without the guard.
        unguarded,
    };

    explicit SingleInstance(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }

    // Asks the running client to show its window; false when it did not answer.
    bool askPrimaryToReopen() const;

    // From now on the bus interface reports and drives the coordinator's tunnel (once the client's
    // start-up has made the window; before, it answers as not logged in).
    void publishCoordinator(GlobalVPNService &coordinator);

    // Bound of the call to the running client.
    static constexpr int reopenTimeoutMs = 5000;

Q_SIGNALS:
    // A second start (or anyone on the user's bus) asked for the window.
    void reopenRequested();

private:
    QDBusConnection m_bus;
    ClientBusAdaptor *m_adaptor = nullptr;
    Role m_role = Role::unguarded;
};
