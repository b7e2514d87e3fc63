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

#include <array>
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
// The shield for another server is installed beside the one it replaces, under the other of its two
// names, before that one goes.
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
    void reloadHeldConnection();
    void onDaemonEvent(const QByteArray &name, const ViciMessage &message);
    void refresh(std::function<void()> then = {});
    void applySas(const ViciReply &reply);
    void initiateUnlessUp();
    bool onAnotherServer() const;
    void initiate();
    void terminate(std::function<void()> then = {});
    void loadSecretAndInitiate(bool logFailures);
    void loadSecret(const QString &password, const std::function<void(const QString &)> &fail);
    void settleFailedAttempt();
    void followLogWhileNeeded();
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
    // Asks the daemon which of the shield's names it holds installed (an earlier run may have left
    // one, or both), then applies the shield.
    void readShields();
    void loadShield(std::size_t slot, const QStringList &exempt);
    void replaceShield(const QStringList &exempt);
    void setShieldInstalled(std::size_t slot, bool installed);
    void reinstallShieldWithout(const QStringList &virtualAddresses, int check);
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
    // What the daemon holds under each of the shield's names, as far as this client knows while the
    // daemon stays up; unknown until read from a daemon found anew.
    struct Shield
    {
        std::optional<QStringList> exempt;
        bool installed = false;
    };
    std::optional<std::array<Shield, 2>> m_shields;
    bool m_readingShields = false;
    // The name under which the shield for the current exemptions is, or is to be, installed.
    std::size_t m_activeShield = 0;
    // The daemon runs ESP in user space (its kernel-libipsec plugin): its shunts are routes to its
    // TUN device, which the kernel drops together with the tunnel's virtual address.
    bool m_userspaceEsp = false;
    // The virtual addresses of the daemon's IKE SA for the connection.
    QStringList m_virtualAddresses;
    // The server of the daemon's IKE SA for the connection, while there is one.
    QString m_saServer;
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
