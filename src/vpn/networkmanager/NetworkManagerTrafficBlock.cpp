/*
 * Keeps a per-user, in-memory NetworkManager bridge connection whose IPv4 and IPv6 routing rules
 * make all traffic unreachable. The exceptions are DHCP, root's gateway lookups, link-local IPv6
 * and the listed addresses, which are sent to the main table. hold() and lift() set the wanted
 * state. sync() runs one chain at a time: it looks the connection up by UUID, then either deletes
 * it or adds, updates, reapplies or activates it, and ends in finished(). A request during a chain
 * sets m_again and runs after it. Callbacks given to hold() or whenSettled() run once no sync
 * remains, and m_applied keeps the last state known to be in place.
 */
#include "vpn/networkmanager/NetworkManagerTrafficBlock.h"

#include "diagnostics/LogService.h"
#include "vpn/networkmanager/NetworkManagerNames.h"
#include "vpn/networkmanager/NetworkManagerProfile.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHostAddress>
#include <QUuid>

#include <chrono>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// Rule priorities: after charon-nm's table (220) and before the main table (32766).
constexpr quint32 serverRulePriority = 32700;
// The kernel tries lower priorities first, so the exemptions from 32699 to 32702 match before
// blockRulePriority stops everything else.
constexpr quint32 dhcpRulePriority = 32701;
constexpr quint32 linkRulePriority = 32702;
constexpr quint32 blockRulePriority = 32703;
constexpr quint32 mainTable = 254;
// FR_ACT_TO_TBL and FR_ACT_UNREACHABLE of the kernel's rule actions.
constexpr uchar lookUpTable = 1;
constexpr uchar unreachable = 7;
constexpr uchar udp = 17;
constexpr quint16 dhcpServerPort = 67;
constexpr quint16 dhcp6ServerPort = 547;
// This bounds the blocking Delete in the destructor, passed as the call timeout in milliseconds.
constexpr std::chrono::milliseconds lastDeleteBound{2000};

QVariantMap rule(int family, quint32 priority)
{
    return {{QStringLiteral("family"), qint32(family)}, {QStringLiteral("priority"), priority}};
}

// Sends a matching packet to the main table's routes, as if this rule were absent.
QVariantMap toMain(QVariantMap rule)
{
    rule.insert(QStringLiteral("action"), QVariant::fromValue(lookUpTable));
    rule.insert(QStringLiteral("table"), mainTable);
    return rule;
}

// length is the prefix to match: 32 covers one IPv4 address, 128 one IPv6 address, and 10 the
// fe80::/10 link-local range.
QVariantMap towards(int family, quint32 priority, const QString &address, uchar length)
{
    QVariantMap exempt = toMain(rule(family, priority));
    exempt.insert(QStringLiteral("to"), address);
    exempt.insert(QStringLiteral("to-len"), QVariant::fromValue(length));
    return exempt;
}

// Matches only UDP to one destination port, given as a range whose start and end are both that
// port.
QVariantMap dhcp(int family, quint16 port)
{
    QVariantMap exempt = toMain(rule(family, dhcpRulePriority));
    exempt.insert(QStringLiteral("ipproto"), QVariant::fromValue(udp));
    exempt.insert(QStringLiteral("dport-start"), QVariant::fromValue(port));
    exempt.insert(QStringLiteral("dport-end"), QVariant::fromValue(port));
    return exempt;
}

// The kernel checks a new route's gateway with a lookup as root that passes these rules: without
// this, NetworkManager could not put the default route back when the network returns, and the
// tunnel could never come back. Root keeps the main table's routes but its default one.
QVariantMap rootOnLink(int family)
{
    QVariantMap link = toMain(rule(family, linkRulePriority));
    // A uid range of 0 to 0 limits the rule to root. suppress-prefixlength 0 discards a main-table
    // result whose prefix is 0, which is the default route, so such a lookup falls through to the
    // block.
    link.insert(QStringLiteral("uid-range-start"), quint32(0));
    link.insert(QStringLiteral("uid-range-end"), quint32(0));
    link.insert(QStringLiteral("suppress-prefixlength"), qint32(0));
    return link;
}

QVariantMap block(int family)
{
    QVariantMap rest = rule(family, blockRulePriority);
    // The rule has no table; the unreachable action rejects the packet.
    rest.insert(QStringLiteral("action"), QVariant::fromValue(unreachable));
    return rest;
}

QVariantMap noAddresses(const QList<QVariantMap> &rules)
{
    // Each family gets no address configuration and carries only its routing rules.
    return {{QStringLiteral("method"), QStringLiteral("disabled")},
            {QStringLiteral("routing-rules"), QVariant::fromValue(rules)}};
}

} // namespace

NetworkManagerTrafficBlock::NetworkManagerTrafficBlock(QObject *context)
    : m_context(context)
{}

// This namespace differs from the VPN profile's, so the same user name gives a different UUID
// here, and one just as fixed.
QString NetworkManagerTrafficBlock::connectionUuid()
{
    static const QString uuid = [] {
        const QUuid blocks(QStringLiteral("0d3f6a52-8c1e-4b7a-a5e2-61c9d4f7b083"));
        return QUuid::createUuidV5(blocks, NetworkManagerProfile::currentUserName())
            .toString(QUuid::WithoutBraces);
    }();
    return uuid;
}

QString NetworkManagerTrafficBlock::interfaceName()
{
    // The effective uid keeps each user's bridge name distinct; for example, uid 1000 gives the
    // prefix followed by 1000.
    return QStringLiteral("ulvex%1").arg(geteuid());
}

NetworkManagerBus::Settings NetworkManagerTrafficBlock::settings(const QStringList &exemptAddresses,
                                                                 const QString &userName)
{
    // Each list ends with the DHCP, root on-link and block rules, and exemptions are inserted
    // before these three. For example, the first IPv4 exemption goes in at index 0 (size 3 − 3),
    // and the second at index 1.
    QList<QVariantMap> ipv4{dhcp(AF_INET, dhcpServerPort), rootOnLink(AF_INET), block(AF_INET)};
    QList<QVariantMap> ipv6{towards(AF_INET6, serverRulePriority, QStringLiteral("fe80::"), 10),
                            dhcp(AF_INET6, dhcp6ServerPort), rootOnLink(AF_INET6), block(AF_INET6)};
    // Only addresses, never names: nothing else may widen what passes.
    for (const QString &exempt : exemptAddresses) {
        // A string that is not an address parses to neither IPv4 nor IPv6, so it is skipped.
        const QHostAddress address(exempt);
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            ipv4.insert(ipv4.size() - 3, towards(AF_INET, serverRulePriority, address.toString(), 32));
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            // The link-local exemption has the priority already; these are more specific ones.
            ipv6.insert(ipv6.size() - 3, towards(AF_INET6, serverRulePriority - 1, address.toString(), 128));
        }
    }
    // autoconnect false stops NetworkManager from bringing the bridge up by itself.
    const QVariantMap connection{
        {QStringLiteral("id"), interfaceName()},
        {QStringLiteral("uuid"), connectionUuid()},
        {QStringLiteral("type"), QStringLiteral("bridge")},
        {QStringLiteral("interface-name"), interfaceName()},
        {QStringLiteral("autoconnect"), false},
        {QStringLiteral("permissions"), QStringList{QStringLiteral("user:") + userName + QLatin1Char(':')}},
    };
    return {{QStringLiteral("connection"), connection},
            {QStringLiteral("bridge"), QVariantMap{{QStringLiteral("stp"), false}}},
            {QStringLiteral("ipv4"), noAddresses(ipv4)},
            {QStringLiteral("ipv6"), noAddresses(ipv6)}};
}

// A client that quits right after a disconnect must not leave the machine cut off, so the block
// goes before the process does (a message only queued could be lost with it), within a short
// bound. One still wanted stays, and keeps protecting the tunnel.
NetworkManagerTrafficBlock::~NetworkManagerTrafficBlock()
{
    // Returns without deleting when a block is still wanted, when it is already known to be
    // lifted, when NetworkManager is not running, or when no connection path is known.
    if (m_target || isApplied(std::nullopt) || !m_running || m_path.isEmpty()) {
        return;
    }
    QDBusMessage remove =
        QDBusMessage::createMethodCall(NetworkManagerNames::service, m_path,
                                       NetworkManagerNames::connectionInterface, QStringLiteral("Delete"));
    // The call blocks, so the Delete has been answered or has timed out before the destructor
    // returns; the wait is at most lastDeleteBound.
    QDBusConnection::systemBus().call(remove, QDBus::Block, int(lastDeleteBound.count()));
}

// A NetworkManager start or stop discards what was applied and the path, so the next sync looks
// the connection up and writes it again.
void NetworkManagerTrafficBlock::setRunning(bool running)
{
    m_running = running;
    m_applied.reset();
    m_path.clear();
    if (running) {
        sync();
    }
}

// then is queued even when the block is already in place; sync() then runs it at once through
// runWaiting. A null then is not queued.
void NetworkManagerTrafficBlock::hold(const QStringList &exemptAddresses, std::function<void()> then)
{
    if (then) {
        m_waiting.push_back(std::move(then));
    }
    want(exemptAddresses);
}

void NetworkManagerTrafficBlock::lift()
{
    want(std::nullopt);
}

void NetworkManagerTrafficBlock::whenSettled(std::function<void()> then)
{
    // When no sync is under way, then runs at once, even if the last attempt failed.
    if (m_syncing) {
        m_waiting.push_back(std::move(then));
        return;
    }
    then();
}

// The same wish again while one is under way waits for it instead of starting another.
void NetworkManagerTrafficBlock::want(const std::optional<QStringList> &target)
{
    // The comparison includes nullopt, so a second lift during a running lift is also absorbed.
    if (m_syncing && target == m_target) {
        return;
    }
    m_target = target;
    sync();
}

void NetworkManagerTrafficBlock::sync()
{
    // A call during a chain only sets m_again; finished() then starts one more sync using the
    // newest m_target.
    if (m_syncing) {
        m_again = true;
        return;
    }
    m_again = false;
    // When not running, nothing is written and waiters run at once; they are not told whether the
    // block is in place.
    if (!m_running || isApplied(m_target)) {
        runWaiting();
        return;
    }
    m_syncing = true;
    // The target is copied, so finished() records what this chain wrote even if m_target changes
    // meanwhile.
    const std::optional<QStringList> target = m_target;
    const Next next = [this, target](bool applied) {
        finished(applied, target);
    };
    NetworkManagerBus::call(m_context, NetworkManagerNames::settingsPath,
                            NetworkManagerNames::settingsInterface, QStringLiteral("GetConnectionByUuid"),
                            {connectionUuid()}, [this, target, next](const QDBusMessage &reply) {
                                // A failed lookup gives an empty path, which remove() counts as
                                // done and write() treats as a reason to add.
                                const QString path =
                                    reply.type() == QDBusMessage::ReplyMessage
                                        ? reply.arguments().value(0).value<QDBusObjectPath>().path()
                                        : QString();
                                m_path = path;
                                if (target) {
                                    write(path, *target, next);
                                } else {
                                    remove(path, next);
                                }
                            });
}

// Deleting the connection takes its bridge and rules down with it.
void NetworkManagerTrafficBlock::remove(const QString &path, Next next)
{
    // With no connection there is nothing to delete, so the lift counts as applied.
    if (path.isEmpty()) {
        next(true);
        return;
    }
    NetworkManagerBus::call(
        m_context, path, NetworkManagerNames::connectionInterface, QStringLiteral("Delete"), {},
        [this, next](const QDBusMessage &reply) mutable {
            if (!failed(reply, next)) {
                log(QStringLiteral("traffic outside the VPN tunnel flows again"));
                next(true);
            }
        },
        true);
}

void NetworkManagerTrafficBlock::write(const QString &path, const QStringList &exemptAddresses, Next next)
{
    const NetworkManagerBus::Settings wanted =
        settings(exemptAddresses, NetworkManagerProfile::currentUserName());
    // With no existing connection, the settings are added and then activated.
    if (path.isEmpty()) {
        add(wanted, std::move(next));
        return;
    }
    NetworkManagerBus::call(
        m_context, path, NetworkManagerNames::connectionInterface, QStringLiteral("GetSettings"), {},
        [this, path, wanted, next](const QDBusMessage &current) mutable {
            if (current.type() != QDBusMessage::ReplyMessage) {
                // Deleted meanwhile (by a client that has just quit): made anew.
                add(wanted, std::move(next));
                return;
            }
            NetworkManagerBus::Settings held;
            current.arguments().value(0).value<QDBusArgument>() >> held;
            // holds() checks only the keys written here, so NetworkManager's own additions never
            // force an update. Unchanged settings still need an active bridge.
            if (NetworkManagerProfile::holds(held, wanted)) {
                makeActive(path, false, std::move(next));
                return;
            }
            // Update2 is given the inMemory flag. changed=true makes makeActive apply the new
            // rules to a bridge that is already up.
            NetworkManagerBus::call(
                m_context, path, NetworkManagerNames::connectionInterface, QStringLiteral("Update2"),
                {QVariant::fromValue(wanted), NetworkManagerNames::inMemory, QVariantMap()},
                [this, path, next](const QDBusMessage &reply) mutable {
                    if (!failed(reply, next)) {
                        makeActive(path, true, std::move(next));
                    }
                },
                true);
        });
}

void NetworkManagerTrafficBlock::add(const NetworkManagerBus::Settings &settings, Next next)
{
    NetworkManagerBus::call(
        m_context, NetworkManagerNames::settingsPath, NetworkManagerNames::settingsInterface,
        QStringLiteral("AddConnection2"),
        {QVariant::fromValue(settings), NetworkManagerNames::inMemory | NetworkManagerNames::blockAutoconnect,
         QVariantMap()},
        [this, next](const QDBusMessage &reply) mutable {
            if (!failed(reply, next)) {
                // The new path is kept so the destructor can find the connection.
                m_path = reply.arguments().value(0).value<QDBusObjectPath>().path();
                activate(m_path, std::move(next));
            }
        },
        true);
}

// A block already up takes changed rules in place (Reapply): activating it again would let
// traffic through for a moment.
void NetworkManagerTrafficBlock::makeActive(const QString &path, bool changed, Next next)
{
    NetworkManagerBus::call(
        m_context, NetworkManagerNames::managerPath, NetworkManagerNames::managerInterface,
        QStringLiteral("GetDeviceByIpIface"), {interfaceName()},
        [this, path, changed, next](const QDBusMessage &reply) mutable {
            // With no device for the bridge's interface name, the bridge is not up, so it is fully
            // activated.
            if (reply.type() != QDBusMessage::ReplyMessage) {
                activate(path, std::move(next));
                return;
            }
            const QString device = reply.arguments().value(0).value<QDBusObjectPath>().path();
            NetworkManagerBus::property(
                m_context, device, NetworkManagerNames::deviceInterface, QStringLiteral("State"),
                [this, path, device, changed, next](const std::optional<QVariant> &state) mutable {
                    // A State that cannot be read counts as 0, which is not activated, so
                    // activate() is tried.
                    if (state.value_or(0u).toUInt() != NetworkManagerNames::deviceStateActivated) {
                        activate(path, std::move(next));
                        return;
                    }
                    // Already active with the same rules, so nothing more is needed.
                    if (!changed) {
                        next(true);
                        return;
                    }
                    NetworkManagerBus::call(
                        m_context, device, NetworkManagerNames::deviceInterface, QStringLiteral("Reapply"),
                        {QVariant::fromValue(NetworkManagerBus::Settings()), quint64(0), quint32(0)},
                        [this, next](const QDBusMessage &applied) mutable {
                            if (!failed(applied, next)) {
                                log(QStringLiteral("traffic outside the VPN tunnel is blocked"));
                                next(true);
                            }
                        },
                        true);
                });
        });
}

void NetworkManagerTrafficBlock::activate(const QString &path, Next next)
{
    // Neither a device nor a specific object is named for the activation.
    const QDBusObjectPath none{QString(NetworkManagerNames::noObject)};
    NetworkManagerBus::call(
        m_context, NetworkManagerNames::managerPath, NetworkManagerNames::managerInterface,
        QStringLiteral("ActivateConnection"),
        {QVariant::fromValue(QDBusObjectPath(path)), QVariant::fromValue(none), QVariant::fromValue(none)},
        [this, next](const QDBusMessage &reply) mutable {
            if (!failed(reply, next)) {
                log(QStringLiteral("traffic outside the VPN tunnel is blocked"));
                next(true);
            }
        },
        true);
}

bool NetworkManagerTrafficBlock::isApplied(const std::optional<QStringList> &target) const
{
    // An empty m_applied means the state is unknown, while a stored nullopt means the block is
    // lifted. So isApplied(std::nullopt) is true only after a lift has succeeded.
    return m_applied.has_value() && *m_applied == target;
}

// On an error, this logs and calls next(false) itself, so callers only return when it yields true.
bool NetworkManagerTrafficBlock::failed(const QDBusMessage &reply, Next &next)
{
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return false;
    }
    log(QStringLiteral("error blocking traffic outside the VPN tunnel - ") +
        NetworkManagerBus::errorText(reply));
    next(false);
    return true;
}

void NetworkManagerTrafficBlock::finished(bool applied, const std::optional<QStringList> &target)
{
    m_syncing = false;
    // A failed attempt is tried again with the next request, not in a loop.
    if (applied) {
        m_applied.emplace(target);
    } else {
        m_applied.reset();
    }
    // A request that arrived mid-chain starts the next sync before any waiter runs, so waiters run
    // only after the newest request has been handled.
    if (m_again) {
        sync();
    } else {
        runWaiting();
    }
}

void NetworkManagerTrafficBlock::runWaiting()
{
    // The list is swapped out first, so a callback may queue new ones without changing the list
    // being walked.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &then : waiting) {
        then();
    }
}
