#pragma once

#include "vpn/TunnelFailure.h"
#include "vpn/VPNPasswordStore.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QDBusServiceWatcher;

// The client's NetworkManager secret agent, one for the whole process (a D-Bus object path can be
// registered once per connection, while the tunnel manager is made anew with every orchestrator).
// It answers GetSecrets with the VPN password from the Secret Service, and only when
// NetworkManager itself asks (the caller is the current owner of NetworkManager's bus name) for
// the "vpn" setting of the client's own connection (its fixed UUID). Everything else is refused,
// so NetworkManager asks the desktop's other agents. The password never reaches NetworkManager's
// files or the log; the keyring answers asynchronously, so the interface thread never waits for it.
class NetworkManagerSecretAgent final : public QDBusVirtualObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkManagerSecretAgent)

public:
    // The agent's name at NetworkManager.
    static inline const QString identifier = QStringLiteral("com.ulvex.vpn");

    // Exports the agent on the system bus at first use and registers it with NetworkManager
    // whenever NetworkManager (re)appears. Never destroyed.
    static NetworkManagerSecretAgent &shared();

    // NetworkManager has accepted the agent (for its current run).
    bool isRegistered() const { return !m_registeredWith.isEmpty(); }

    // Runs the handler once the agent is registered with the running NetworkManager, or with the
    // reason (D-Bus error name and message) why it cannot be; at once when it already is.
    using RegistrationHandler = std::function<void(const std::optional<QDBusMessage> &error)>;
    void whenRegistered(QObject *context, RegistrationHandler handler);

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

Q_SIGNALS:
    // NetworkManager asked for the client's password and got it, or could not be given it.
    void secretsProvided();
    void secretsUnavailable(TunnelFailure::Kind why);

private:
    NetworkManagerSecretAgent();
    ~NetworkManagerSecretAgent() override;

    void onOwnerChanged(const QString &owner);
    void registerWithNetworkManager(int attempt = 0);
    void finishRegistration(const std::optional<QDBusMessage> &error);
    void getSecrets(const QDBusMessage &message, const QDBusConnection &connection);
    void answer(quint64 request, const VPNPasswordStore::Read &read);
    void cancelPending(const QDBusMessage &message, const QDBusConnection &connection);
    static void replyEmpty(const QDBusMessage &message, const QDBusConnection &connection);
    static void replyError(const QDBusMessage &message, const QDBusConnection &connection,
                           const QString &name, const QString &text);

    QDBusServiceWatcher *m_watcher = nullptr;
    VPNPasswordStore *const m_passwords;
    // NetworkManager's unique bus name, once it has accepted this agent.
    QString m_registeredWith;
    // NetworkManager's unique bus name as last seen.
    QString m_owner;
    bool m_registering = false;
    bool m_registerAgain = false;
    QList<std::pair<QPointer<QObject>, RegistrationHandler>> m_waiting;
    // The GetSecrets request being answered (NetworkManager asks one at a time per connection).
    std::optional<QDBusMessage> m_pending;
    quint64 m_requests = 0;
};
