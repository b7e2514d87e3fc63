#pragma once

#include "vpn/TunnelFailure.h"
#include "vpn/VPNConnection.h"
#include "vpn/VPNProfile.h"
#include "vpn/vici/ViciMessage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ViciClient;
class VPNPasswordStore;
class VPNManagerDelegate;
class VPNSettings;
struct ViciReply;

// The tunnel manager. It writes the client's one IKEv2 profile into the IKE daemon (strongSwan's
// charon, over its control socket), starts and stops the tunnel there and reports the tunnel's
// status to its delegate. The daemon runs the tunnel: it stays up when the client quits, and with
// on-demand the daemon re-establishes it by itself until a disconnect turns on-demand off. On-demand
// is armed only once a tunnel of the profile has been up, and disarmed when the server refuses the
// credentials or this side refuses its certificate. A tunnel that was up, is wanted and is down is
// reasserting.
//
// The status is derived from the wanted state (up after a start, down after a stop) and the
// daemon's SAs of the connection, which are read again after each of its tunnel events and, while
// the tunnel is changing, every few seconds (some changes, such as an unreachable server or a
// re-established SA, come without any event).
//
// From a connect until the user disconnects, a drop shunt of the daemon (the shield) holds every
// packet that the tunnel does not carry: nothing leaves in clear while the tunnel is re-established,
// nor over IPv6 when the server offers none. The daemon's tunnel policies take precedence over it.
class VPNManager final
{
    Q_DISABLE_COPY_MOVE(VPNManager)

public:
    using Completion = std::function<void(const std::optional<QString> &error)>;

    // The control socket: ULVEX_VICI_SOCKET when set, else the daemon's standard path.
    static QString defaultSocketPath();

    // The item of the keychain that holds the EAP password.
    static inline const QString passwordKey = QStringLiteral("KEYCHAIN_VPN_PASSWORD_KEY");

    explicit VPNManager(const QString &socketPath = defaultSocketPath());
    ~VPNManager();

    // Held weakly when the delegate is a QObject.
    VPNManagerDelegate *delegate() const;
    void setDelegate(VPNManagerDelegate *delegate);

    const VPNConnection *manager() const { return &m_connection; }

    // Writes the profile for the server, saves it into the daemon and starts the tunnel. The
    // completion runs only when loading, saving or re-loading fails (the daemon cannot be reached
    // or refuses the profile), with the reason; the rest shows as status changes.
    void connect(const VPNSettings &settings, Completion completion);

    // Turns on-demand off, saves, and stops the tunnel (bounded even when the server is gone).
    void disconnect();

    // Whether the shield stays up also while the tunnel is not wanted (after a disconnect, before a
    // connect): a full kill switch. While the tunnel is wanted it is always up.
    void setBlockTrafficWhenOff(bool block);

    // Maps the current status and tells the delegate.
    void didReceiveNewVPNStatus();

private:
    enum class SaState { none, establishing, established };
    using Done = std::function<void(const std::optional<QString> &error)>;

    void loadFromPreferences(Done done);
    void saveToPreferences(const VPNProfile &profile, Done done);
    bool loadedConnectionServes(const VPNProfile &profile, const QList<QByteArray> &caCertificates) const;
    void loadConnection(const ViciMessage &message, Done done);
    void startVPNTunnel();
    void stopVPNTunnel();

    void writeProfile(const VPNSettings &settings, Completion completion, quint64 request);
    void saveAndStart(const VPNProfile &profile, const Completion &completion);
    void onDaemonAvailability(bool available);
    void restoreProfile();
    void onDaemonEvent(const QByteArray &name, const ViciMessage &message);
    void refresh(std::function<void()> then = {});
    void applySas(const ViciReply &reply);
    void initiate();
    void terminate();
    void loadSecretAndInitiate(bool logFailures);
    void loadSecret(const QString &password, const std::function<void(const QString &)> &fail);
    void settleFailedAttempt();
    void attemptFailed(const ViciMessage &ike);
    void childRefused();
    void giveUp();
    void unloadSecret();
    // Keep-up (the daemon re-establishing the tunnel by itself, and the client at its next start)
    // follows the profile's on-demand flag: on once a tunnel of the profile has been up, off again
    // when the server refuses us for good.
    void setKeepUp(bool enabled);
    void updateStatus();
    VPNConnectionStatus derivedStatus() const;
    // Brings the daemon's shield in line with what is wanted: installed, for the current server,
    // from a connect until the user's disconnect (or always, with the kill switch).
    void applyShield();
    void setShieldInstalled(bool installed);
    void readDaemonPlugins();

    std::unique_ptr<QObject> m_context;
    VPNPasswordStore *m_passwords = nullptr;
    ViciClient *m_client = nullptr;
    VPNManagerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;

    VPNConnection m_connection;
    std::optional<VPNProfile> m_profile;
    // What this client last loaded (or is loading) into the daemon as the connection, while the daemon
    // stays up.
    std::optional<ViciMessage> m_loadedConnection;
    bool m_loaded = false;
    bool m_wantUp = false;
    bool m_terminating = false;
    bool m_connectedSinceStart = false;
    SaState m_sa = SaState::none;
    bool m_refreshing = false;
    std::vector<std::function<void()>> m_afterRefresh;
    QElapsedTimer m_sinceInitiate;
    bool m_blockWhenOff = false;
    // The server the daemon's shield exempts, and whether the shield is installed, as far as this
    // client knows while the daemon stays up: a daemon found anew may hold one from an earlier run.
    std::optional<QStringList> m_shieldExempt;
    std::optional<bool> m_shieldInstalled;
    // The daemon runs ESP in user space (its kernel-libipsec plugin): its shunts are routes to its
    // TUN device, which the kernel drops together with the tunnel's virtual address.
    bool m_userspaceEsp = false;
    bool m_hadVirtualAddress = false;
    // Why the daemon's log says the current attempt failed, once it has said so.
    std::optional<TunnelFailure> m_attemptFailure;
    // The IKE SA of an attempt that failed, while its verdict waits for the daemon's log line.
    std::optional<ViciMessage> m_failedIke;
    QTimer m_failureVerdict;
    // Counts connects and disconnects: a connect whose password the keyring answers after a later
    // request (an unlock prompt can stay open for a while) goes no further.
    quint64 m_requests = 0;
    QTimer m_poll;
};
