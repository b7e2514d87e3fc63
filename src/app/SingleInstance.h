#pragma once

#include <QDBusConnection>
#include <QObject>

// One client per session: the running client owns the well-known name "com.ulvex.vpn" on the
// session bus and offers the method Reopen at /com/ulvex/vpn (interface "com.ulvex.vpn"). A second
// start finds the name taken, asks the owner to show its window and ends. Without a session bus
// there is no way to tell and the client runs on its own.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.ulvex.vpn")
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

    // Bound of the call to the running client.
    static constexpr int reopenTimeoutMs = 5000;

public Q_SLOTS:
    // Called over the bus by a second start.
    Q_SCRIPTABLE void Reopen();

Q_SIGNALS:
    void reopenRequested();

private:
    QDBusConnection m_bus;
    Role m_role = Role::unguarded;
};
