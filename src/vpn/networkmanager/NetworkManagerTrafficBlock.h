#pragma once

#include "vpn/networkmanager/NetworkManagerBus.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;

// Keeps traffic from leaving outside the tunnel, without root: a connection of the user's own in
// NetworkManager (an empty bridge, since every kernel has bridges) that carries nothing but
// routing rules. Its rules come after charon-nm's own table (rule 220), which holds the tunnel's
// routes while a tunnel is up, and before the main table: traffic the tunnel carries goes through
// it; everything else, IPv4 and IPv6, finds "unreachable" at once instead of going out in clear.
// Exempt are the given addresses: the VPN server's (the tunnel's own IKE and ESP, also while it is
// being re-established) and, with the kill switch, the Ulvex service's; also exempt are
// DHCP (the network's lease must not run out under the block), IPv6 link-local addresses
// (neighbour discovery) and root's traffic within the local networks (the kernel checks gateways
// as root: NetworkManager must be able to restore the default route).
//
// The connection lives in NetworkManager's memory only, never on disk, so a machine that restarts
// without the client is never left cut off; NetworkManager keeps it across its own restarts.
// Every call is asynchronous; requests made while one is under way are merged into the next.
class NetworkManagerTrafficBlock final
{
public:
    explicit NetworkManagerTrafficBlock(QObject *context);
    ~NetworkManagerTrafficBlock();
    NetworkManagerTrafficBlock(const NetworkManagerTrafficBlock &) = delete;
    NetworkManagerTrafficBlock &operator=(const NetworkManagerTrafficBlock &) = delete;

    // Whether NetworkManager runs; a new one is brought to the wanted state afresh.
    void setRunning(bool running);

    // Blocks all traffic outside the tunnel but that to the exempt addresses (names are ignored);
    // then runs once NetworkManager has applied it or refused (the reason is logged).
    void hold(const QStringList &exemptAddresses, std::function<void()> then = {});
    // Lets all traffic through again.
    void lift();
    // Runs `then` once NetworkManager has applied what was last wanted, or refused it (the reason is
    // logged); at once unless a change is under way.
    void whenSettled(std::function<void()> then);

    static QString connectionUuid();
    // The bridge's name, unique for each user of the machine (at most 15 characters).
    static QString interfaceName();
    static NetworkManagerBus::Settings settings(const QStringList &exemptAddresses, const QString &userName);

private:
    using Next = std::function<void(bool applied)>;

    void want(const std::optional<QStringList> &target);
    void sync();
    void remove(const QString &path, Next next);
    void write(const QString &path, const QStringList &exemptAddresses, Next next);
    void add(const NetworkManagerBus::Settings &settings, Next next);
    void makeActive(const QString &path, bool changed, Next next);
    void activate(const QString &path, Next next);
    void finished(bool applied, const std::optional<QStringList> &target);
    void runWaiting();
    bool isApplied(const std::optional<QStringList> &target) const;
    bool failed(const QDBusMessage &reply, Next &next);

    QObject *m_context;
    bool m_running = false;
    // The block's settings connection, once found or made.
    QString m_path;
    // The server the block is wanted for; nothing when it is not wanted.
    std::optional<QStringList> m_target;
    // What NetworkManager was last brought to; nothing while unknown.
    std::optional<std::optional<QStringList>> m_applied;
    bool m_syncing = false;
    bool m_again = false;
    std::vector<std::function<void()>> m_waiting;
};
