/*
 * Drives this client's IKEv2 tunnel through NetworkManager over the system D-Bus: it follows which
 * process owns NetworkManager's name, finds the client's connection by its UUID, tracks the one
 * active connection that is the tunnel through signal relays, and writes the profile (password to
 * the keyring, the rest to QSettings and NetworkManager) before activating it. All of this state
 * is per NetworkManager: each owner change resets it and reads it afresh, and requests made before
 * the first read are queued by whenLoaded. Keep-up brings a wanted tunnel back after drops,
 * network loss or a silent tunnel, with growing pauses, while updateBlock holds or lifts the
 * traffic block. Every change ends in updateStatus, which derives one status and hands changes to
 * the delegate.
 */
#include "vpn/networkmanager/NetworkManagerTunnel.h"

#include "api/ServiceAddresses.h"
#include "base/ConsoleEcho.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"
#include "vpn/TunnelFailure.h"
#include "vpn/TunnelLivenessCheck.h"
#include "vpn/VPNPasswordStore.h"
#include "vpn/VPNSettings.h"
#include "vpn/VPNStatusMapping.h"
#include "vpn/networkmanager/NetworkManagerFailure.h"
#include "vpn/networkmanager/NetworkManagerPlugin.h"
#include "vpn/networkmanager/NetworkManagerProfile.h"
#include "vpn/networkmanager/NetworkManagerSecretAgent.h"
#include "vpn/networkmanager/NetworkManagerSignalRelay.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

using NetworkManagerNames::ActiveState;
using NetworkManagerNames::ActiveStateReason;
using NetworkManagerNames::VpnState;

// Pauses between keep-up attempts that fail: the first again at once, then growing to the cap.
constexpr std::chrono::milliseconds firstRetryPause{5000};
// Cap for the growing pause; scheduleRetry doubles firstRetryPause each round until it reaches
// this.
constexpr std::chrono::milliseconds longestRetryPause{60000};

// Builds the failure reported when NetworkManager does not run, with the reason text as detail.
TunnelFailure serviceUnavailable(const QString &detail)
{
    TunnelFailure failure;
    failure.kind = TunnelFailure::Kind::serviceUnavailable;
    failure.detail = detail;
    return failure;
}

// Writes the profile to the default QSettings store; used for a new profile and whenever its
// keep-up flag flips.
void saveProfile(const VPNProfile &profile)
{
    QSettings settings;
    profile.save(settings);
}

} // namespace

// Every QObject made here is a child of m_context, and every connection uses it as context, so
// destroying it deletes timers, relays and watchers and cuts the lambdas that capture this.
NetworkManagerTunnel::NetworkManagerTunnel()
    : m_context(std::make_unique<QObject>())
    , m_passwords(new VPNPasswordStore(m_context.get()))
{
    NetworkManagerBus::registerTypes();
    m_profile = [] {
        QSettings settings;
        return VPNProfile::load(settings);
    }();
    // Keep-up armed in an earlier run means the tunnel is wanted from the start.
    m_wantUp = m_profile && m_profile->onDemandEnabled;
    m_block = std::make_unique<NetworkManagerTrafficBlock>(m_context.get());
    // The owner is still unknown here, which updateBlock counts as having a network, so a profile
    // with keep-up armed asks for the block at once; the block learns that NetworkManager runs
    // only in the load step of onOwnerChanged.
    updateBlock();
    // New service addresses change the exemptions, so the held block is recomputed.
    QObject::connect(&ServiceAddresses::shared(), &ServiceAddresses::changed, m_context.get(),
                     [this] { updateBlock(); });

    // Single-shot: each timeout is one keep-up attempt. keepUp returns early while it is active,
    // so a running timer also marks the pause between attempts.
    m_retry = new QTimer(m_context.get());
    m_retry->setSingleShot(true);
    QObject::connect(m_retry, &QTimer::timeout, m_context.get(), [this] { keepUp(); });
    m_liveness = new TunnelLivenessCheck(m_context.get());
    QObject::connect(m_liveness, &TunnelLivenessCheck::lost, m_context.get(), [this] { onTunnelSilent(); });

    // Exported and registered once for the process; it answers for this client's connection.
    NetworkManagerSecretAgent &agent = NetworkManagerSecretAgent::shared();
    // Kept until the next activate resets it; onDeactivated uses it to tell a keyring problem from
    // other missing secrets.
    QObject::connect(&agent, &NetworkManagerSecretAgent::secretsUnavailable, m_context.get(),
                     [this](TunnelFailure::Kind why) { m_agentPasswordFailure = why; });

    QDBusConnection bus = QDBusConnection::systemBus();
    // Reports only changes of the name's owner; an empty new owner means NetworkManager stopped.
    m_watcher = new QDBusServiceWatcher(NetworkManagerNames::service, bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, m_context.get());
    QObject::connect(
        m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, m_context.get(),
        [this](const QString &, const QString &, const QString &owner) { onOwnerChanged(owner); });
    // The watcher says nothing about the owner at start, so it is asked once; an error reply
    // counts as an empty owner, i.e. NetworkManager not running.
    QDBusMessage ownerQuery = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ownerQuery.setArguments({QString(NetworkManagerNames::service)});
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ownerQuery), m_context.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_context.get(),
                     [this](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         const QDBusMessage reply = finished->reply();
                         // A change seen by the watcher before this answer arrived is newer, so
                         // the answer is then dropped.
                         if (!m_ownerKnown) {
                             onOwnerChanged(reply.type() == QDBusMessage::ReplyMessage
                                                ? reply.arguments().value(0).toString()
                                                : QString());
                         }
                     });
}

NetworkManagerTunnel::~NetworkManagerTunnel() = default;

// Status and failures go to whichever delegate is set; report and updateStatus skip a null one.
void NetworkManagerTunnel::setDelegate(VPNManagerDelegate *delegate)
{
    m_delegate.reset(delegate);
}

std::optional<VPNConnectionStatus> NetworkManagerTunnel::connectionStatus() const
{
    return derivedStatus();
}

// Before the first load steps are queued and run in order by the load step of onOwnerChanged;
// afterwards they run at once. m_loaded never goes back to false.
void NetworkManagerTunnel::whenLoaded(std::function<void()> step)
{
    if (m_loaded) {
        step();
        return;
    }
    m_whenLoaded.push_back(std::move(step));
}

// Every owner change, the first answer included, drops all state that belonged to the previous
// NetworkManager before anything is read from the new one.
void NetworkManagerTunnel::onOwnerChanged(const QString &owner)
{
    m_ownerKnown = true;
    const bool wasRunning = !m_owner.isEmpty();
    m_owner = owner;
    // Set back to true in the load step, so the new instance is brought to the wanted block
    // afresh.
    m_block->setRunning(false);
    dropActive();
    delete m_managerRelay;
    m_managerRelay = nullptr;
    setConnectionPath(QString());
    m_activating = false;
    m_stopWhenActive = false;
    m_networkState = 0;
    // Answers of scans begun under the old owner carry the old number and are ignored.
    ++m_scan;

    // The order matters: queued steps run before keepUp, so a queued disconnect clears m_wantUp
    // and keepUp then starts nothing, while a queued connect sets m_activating and keepUp stands
    // back.
    const auto loaded = [this] {
        m_loaded = true;
        // The block is restored before keep-up brings the tunnel back.
        updateBlock();
        m_block->setRunning(!m_owner.isEmpty());
        const auto waiting = std::exchange(m_whenLoaded, {});
        for (const auto &step : waiting) {
            step();
        }
        keepUp();
        updateStatus();
    };
    // NetworkManager is not running: the log says whether it stopped or was never there at first
    // load, and loading still completes so queued connects get their not-running answer.
    if (owner.isEmpty()) {
        if (wasRunning) {
            log(QStringLiteral("lost the connection to NetworkManager - it stopped"));
        } else if (!m_loaded) {
            log(QStringLiteral("error loading VPN manager preferences - NetworkManager is not running"));
        }
        loaded();
        return;
    }
    // Follows the manager's State and ActiveConnections properties for the whole life of this
    // owner.
    m_managerRelay = new NetworkManagerSignalRelay(owner, NetworkManagerNames::managerPath,
                                                   NetworkManagerNames::propertiesInterface, m_context.get());
    QObject::connect(m_managerRelay, &NetworkManagerSignalRelay::PropertiesChanged, m_context.get(),
                     [this](const QString &interface, const QVariantMap &changed, const QStringList &) {
                         onManagerPropertiesChanged(interface, changed);
                     });
    readState(loaded);
}

// The client's connection, the network's state, and which active connection is the tunnel.
void NetworkManagerTunnel::readState(std::function<void()> then)
{
    // Each step goes on only while the same NetworkManager runs; a new one reads afresh.
    const QString owner = m_owner;
    // Reads the connection path, then State, then ActiveConnections, one after the other; if the
    // owner changes between answers, `then` is never run here, because the new owner's own read
    // runs the load step.
    findConnection([this, owner, then] {
        if (owner != m_owner) {
            return;
        }
        NetworkManagerBus::property(
            m_context.get(), NetworkManagerNames::managerPath, NetworkManagerNames::managerInterface,
            QStringLiteral("State"), [this, owner, then](const std::optional<QVariant> &state) {
                if (owner != m_owner) {
                    return;
                }
                // A missing answer counts as 0, below a connected network, so keep-up waits for
                // the state to change.
                m_networkState = state.value_or(0u).toUInt();
                NetworkManagerBus::property(
                    m_context.get(), NetworkManagerNames::managerPath, NetworkManagerNames::managerInterface,
                    QStringLiteral("ActiveConnections"),
                    [this, owner, then](const std::optional<QVariant> &paths) {
                        if (owner == m_owner) {
                            scanActiveConnections(NetworkManagerBus::objectPaths(paths.value_or(QVariant())),
                                                  then);
                        }
                    });
            });
    });
}

// While NetworkManager answers that it is still starting, the lookup is retried after
// startingPause, at most startingAttempts times; any other error, or the last still-starting
// answer, leaves the path empty, meaning no such connection. `then` runs exactly once per chain.
void NetworkManagerTunnel::findConnection(std::function<void()> then, int attempt)
{
    NetworkManagerBus::call(
        m_context.get(), NetworkManagerNames::settingsPath, NetworkManagerNames::settingsInterface,
        QStringLiteral("GetConnectionByUuid"), {NetworkManagerProfile::connectionUuid()},
        [this, then, attempt](const QDBusMessage &reply) {
            if (NetworkManagerBus::isStillStarting(reply) && attempt < NetworkManagerBus::startingAttempts) {
                QTimer::singleShot(NetworkManagerBus::startingPause, m_context.get(),
                                   [this, then, attempt] { findConnection(then, attempt + 1); });
                return;
            }
            setConnectionPath(reply.type() == QDBusMessage::ReplyMessage
                                  ? reply.arguments().value(0).value<QDBusObjectPath>().path()
                                  : QString());
            then();
        });
}

// The relay's Removed signal clears the path, so the next save adds the connection anew instead of
// writing to a path that is gone. The same path twice keeps the existing relay.
void NetworkManagerTunnel::setConnectionPath(const QString &path)
{
    if (path == m_connectionPath) {
        return;
    }
    m_connectionPath = path;
    delete m_connectionRelay;
    m_connectionRelay = nullptr;
    if (path.isEmpty()) {
        return;
    }
    m_connectionRelay = new NetworkManagerSignalRelay(m_owner, path, NetworkManagerNames::connectionInterface,
                                                      m_context.get());
    QObject::connect(m_connectionRelay, &NetworkManagerSignalRelay::Removed, m_context.get(),
                     [this] { setConnectionPath(QString()); });
}

// Each call takes a new scan number and only answers of the latest scan may adopt. With three
// paths, `remaining` starts at 3 and `then` runs when the third answer counts it down to 0, even
// for a superseded scan, but never once the owner has changed.
void NetworkManagerTunnel::scanActiveConnections(const QStringList &paths, std::function<void()> then)
{
    const int scan = ++m_scan;
    if (!m_activePath.isEmpty() && !paths.contains(m_activePath)) {
        // Gone without a last state change reaching us (NetworkManager removes it right after).
        onDeactivated(ActiveStateReason::unknown, std::nullopt);
    }
    // A tracked tunnel needs no search, and an empty list has no answers to wait for, so `then`
    // runs at once.
    if (!m_activePath.isEmpty() || paths.isEmpty()) {
        then();
        return;
    }
    // A later scan (the list changed meanwhile) supersedes this one's findings but not what follows
    // it, which the first load waits for; only another NetworkManager drops that.
    const QString owner = m_owner;
    auto remaining = std::make_shared<qsizetype>(paths.size());
    const auto finished = [this, owner, remaining, then] {
        if (--*remaining == 0 && owner == m_owner) {
            then();
        }
    };
    for (const QString &path : paths) {
        NetworkManagerBus::property(
            m_context.get(), path, NetworkManagerNames::activeInterface, QStringLiteral("Uuid"),
            [this, path, scan, finished](const std::optional<QVariant> &uuid) {
                // A failed read, another connection's UUID or a newer scan only counts the answer
                // down.
                if (scan != m_scan || !uuid || uuid->toString() != NetworkManagerProfile::connectionUuid()) {
                    finished();
                    return;
                }
                // Its state first, so that a tunnel found up is never reported as coming up.
                NetworkManagerBus::property(
                    m_context.get(), path, NetworkManagerNames::activeInterface, QStringLiteral("State"),
                    [this, path, scan, finished](const std::optional<QVariant> &state) {
                        // Only the first match is adopted; activate's reply may also have adopted
                        // the same tunnel meanwhile.
                        if (scan == m_scan && m_activePath.isEmpty()) {
                            adopt(path, static_cast<ActiveState>(state.value_or(0u).toUInt()));
                        }
                        finished();
                    });
            });
    }
}

void NetworkManagerTunnel::onManagerPropertiesChanged(const QString &interface, const QVariantMap &changed)
{
    if (interface != NetworkManagerNames::managerInterface) {
        return;
    }
    if (const auto state = changed.constFind(QStringLiteral("State")); state != changed.constEnd()) {
        // True only when the state crosses from below stateConnectedSite to at or above it.
        const bool networkBack = m_networkState < NetworkManagerNames::stateConnectedSite &&
                                 state->toUInt() >= NetworkManagerNames::stateConnectedSite;
        m_networkState = state->toUInt();
        // The block lifts when the network drops below stateConnectedSite and is held again when
        // it returns.
        updateBlock();
        // The pause started by onDeactivated for a lost network is cancelled, because keepUp stays
        // idle while the timer runs; keepUp below can then try at once.
        if (networkBack && m_waitingForNetwork) {
            m_waitingForNetwork = false;
            m_retry->stop();
        }
        keepUp();
        updateStatus();
    }
    if (const auto active = changed.constFind(QStringLiteral("ActiveConnections"));
        active != changed.constEnd()) {
        // Picks up tunnels started elsewhere and notices ones removed without a final state
        // change.
        scanActiveConnections(NetworkManagerBus::objectPaths(*active), [this] {
            keepUp();
            updateStatus();
        });
    }
}

// Makes `path` the tracked tunnel: old relays go, new ones deliver StateChanged and
// VpnStateChanged, each filtered by path. `state` comes from a scan; activate's reply gives none,
// so it is read below.
void NetworkManagerTunnel::adopt(const QString &path, std::optional<ActiveState> state)
{
    if (path == m_activePath) {
        return;
    }
    dropActive();
    m_activePath = path;
    m_activeState = state.value_or(ActiveState::unknown);
    m_activeRelay =
        new NetworkManagerSignalRelay(m_owner, path, NetworkManagerNames::activeInterface, m_context.get());
    QObject::connect(
        m_activeRelay, &NetworkManagerSignalRelay::StateChanged, m_context.get(),
        [this, path](uint changed, uint reason) { onActiveStateChanged(path, changed, reason); });
    m_vpnRelay = new NetworkManagerSignalRelay(m_owner, path, NetworkManagerNames::vpnConnectionInterface,
                                               m_context.get());
    QObject::connect(m_vpnRelay, &NetworkManagerSignalRelay::VpnStateChanged, m_context.get(),
                     [this, path](uint changed, uint) { onVpnStateChanged(path, changed); });
    // Signals raised before the relays existed are in these answers; later ones follow them.
    if (!state) {
        NetworkManagerBus::property(
            m_context.get(), path, NetworkManagerNames::activeInterface, QStringLiteral("State"),
            [this, path](const std::optional<QVariant> &current) {
                // If a StateChanged signal has already set the state, this older answer is
                // ignored.
                if (current && path == m_activePath && m_activeState == ActiveState::unknown) {
                    onActiveStateChanged(path, current->toUInt(),
                                         static_cast<quint32>(ActiveStateReason::none));
                }
            });
    }
    NetworkManagerBus::property(m_context.get(), path, NetworkManagerNames::vpnConnectionInterface,
                                QStringLiteral("VpnState"),
                                [this, path](const std::optional<QVariant> &current) {
                                    // A VpnStateChanged that already started the connect timer
                                    // must not be restarted by this older answer.
                                    if (current && !m_connectingSince) {
                                        onVpnStateChanged(path, current->toUInt());
                                    }
                                });

    // A disconnect arrived while activation was pending, so the tunnel is taken down as soon as it
    // is known.
    if (m_stopWhenActive) {
        m_stopWhenActive = false;
        deactivate();
    } else if (!m_wantUp && !m_activating) {
        log(QStringLiteral("the VPN tunnel was started outside the client"));
        m_attemptByUser = true;
        setWanted(true);
    }
    // Found already up: keep-up is armed and the liveness probe starts, as for a fresh activation.
    if (m_activeState == ActiveState::activated) {
        m_attemptByUser = false;
        armKeepUp();
        checkTunnel(path);
    }
    updateStatus();
}

// Clears everything tied to the tracked connection; deleting the relays stops its signals, and the
// liveness probe stops with it.
void NetworkManagerTunnel::dropActive()
{
    m_liveness->stop();
    delete m_activeRelay;
    m_activeRelay = nullptr;
    delete m_vpnRelay;
    m_vpnRelay = nullptr;
    m_activePath.clear();
    m_activeState = ActiveState::unknown;
    m_connectingSince.reset();
    m_stopping = false;
}

// Activated resets the retry round, so a later drop retries at once; deactivated passes how long
// the VPN had been connecting, read before onDeactivated's dropActive clears the timer.
void NetworkManagerTunnel::onActiveStateChanged(const QString &path, quint32 state, quint32 reason)
{
    if (path != m_activePath) {
        return;
    }
    m_activeState = static_cast<ActiveState>(state);
    switch (m_activeState) {
    case ActiveState::activated:
        m_attemptByUser = false;
        m_retryRound = 0;
        m_connectingSince.reset();
        armKeepUp();
        checkTunnel(path);
        break;
    case ActiveState::deactivated: {
        const std::optional<std::chrono::milliseconds> sinceConnecting =
            m_connectingSince ? std::optional(std::chrono::milliseconds(m_connectingSince->elapsed()))
                              : std::nullopt;
        onDeactivated(static_cast<ActiveStateReason>(reason), sinceConnecting);
        break;
    }
    case ActiveState::unknown:
    case ActiveState::activating:
    case ActiveState::deactivating:
        break;
    }
    updateStatus();
}

// Each transition into connect restarts the timer, so the duration covers only the latest connect
// phase.
void NetworkManagerTunnel::onVpnStateChanged(const QString &path, quint32 state)
{
    if (path == m_activePath && static_cast<VpnState>(state) == VpnState::connect) {
        m_connectingSince.emplace();
        m_connectingSince->start();
    }
}

// The checks run in order: a liveness restart retries whatever the reason; a user disconnect ends
// the wish; an unwanted tunnel only updates status; a lost network under keep-up waits; anything
// else is classified as a failure.
void NetworkManagerTunnel::onDeactivated(ActiveStateReason reason,
                                         std::optional<std::chrono::milliseconds> sinceConnecting)
{
    dropActive();
    // std::exchange clears the restart flag in every case, also when the tunnel is no longer
    // wanted.
    if (std::exchange(m_restarting, false) && m_wantUp) {
        scheduleRetry();
        updateStatus();
        return;
    }
    if (reason == ActiveStateReason::userDisconnected) {
        // This client, the desktop's network menu or nmcli took it down: the user wants it down.
        if (m_wantUp) {
            log(QStringLiteral("the VPN tunnel was stopped outside the client"));
            m_attemptByUser = false;
            m_retry->stop();
            setWanted(false);
        }
        updateStatus();
        return;
    }
    if (!m_wantUp) {
        updateStatus();
        return;
    }
    if (NetworkManagerFailure::networkGone(reason) && !m_attemptByUser) {
        // Its device goes first and NetworkManager's state follows, which brings the tunnel back;
        // the pause covers only a state that never dropped.
        log(QStringLiteral("the network under the VPN tunnel went away - waiting for it"));
        m_waitingForNetwork = true;
        // At least round 1, so if the network never drops the next failure after this wait pauses
        // firstRetryPause or more instead of retrying at once.
        m_retryRound = std::max(m_retryRound, 1);
        m_retry->start(firstRetryPause);
        updateStatus();
        return;
    }
    // When the classification gives no failure, nothing is retried or reported here.
    if (std::optional<TunnelFailure> failure = NetworkManagerFailure::fromDeactivation(
            reason, sinceConnecting, m_agentPasswordFailure.has_value())) {
        // A secret the agent could not read from the keyring takes the agent's more precise kind,
        // such as a locked or missing keyring.
        if (failure->kind == TunnelFailure::Kind::secretUnavailable && m_agentPasswordFailure) {
            failure->kind = *m_agentPasswordFailure;
            failure->detail += QStringLiteral(": the agent could not read the VPN password from the keyring");
        }
        attemptFailed(*failure);
    }
}

// The tunnel's DNS server is reached only through the tunnel, and a VPN server's resolver
// usually answers pings.
void NetworkManagerTunnel::checkTunnel(const QString &path)
{
    // Checked after every asynchronous answer, so a tunnel that dropped or was replaced meanwhile
    // gets no probe.
    const auto stillActive = [this, path] {
        return path == m_activePath && m_activeState == ActiveState::activated;
    };
    NetworkManagerBus::property(
        m_context.get(), path, NetworkManagerNames::activeInterface, QStringLiteral("Ip4Config"),
        [this, stillActive](const std::optional<QVariant> &config) {
            const QString configPath = config ? config->value<QDBusObjectPath>().path() : QString();
            // The noObject path means the active connection has no IPv4 configuration.
            if (!stillActive() || configPath.isEmpty() || configPath == NetworkManagerNames::noObject)
                return;
            NetworkManagerBus::property(
                m_context.get(), configPath, NetworkManagerNames::ip4ConfigInterface,
                QStringLiteral("NameserverData"),
                [this, stillActive](const std::optional<QVariant> &servers) {
                    if (!stillActive())
                        return;
                    const QList<QVariantMap> entries =
                        servers ? qdbus_cast<QList<QVariantMap>>(*servers) : QList<QVariantMap>();
                    if (entries.isEmpty()) {
                        log(QStringLiteral("the VPN server gave no DNS server - the tunnel is not checked"));
                        return;
                    }
                    // Only the first nameserver's address is probed.
                    m_liveness->start(entries.constFirst().value(QStringLiteral("address")).toString());
                });
        });
}

// Acts only on a wanted, tracked, activated tunnel that is not already being stopped. m_restarting
// makes onDeactivated schedule a retry whatever reason NetworkManager gives, and keeps the status
// coming up meanwhile.
void NetworkManagerTunnel::onTunnelSilent()
{
    if (!m_wantUp || m_activePath.isEmpty() || m_activeState != ActiveState::activated || m_stopping)
        return;
    log(QStringLiteral("the VPN tunnel stopped carrying traffic - bringing it up again"));
    m_restarting = true;
    deactivate();
}

// Each connect or disconnect numbers a new request; the keyring answer of an older connect is then
// dropped in writeProfile.
void NetworkManagerTunnel::connect(const VPNSettings &settings, Completion completion)
{
    const quint64 request = ++m_requests;
    whenLoaded([this, settings, completion, request] {
        // The caller gets the reason through the completion and the delegate gets a
        // serviceUnavailable failure.
        if (m_owner.isEmpty()) {
            const QString reason = QStringLiteral("NetworkManager is not running");
            log(QStringLiteral("error loading VPN configs - ") + reason);
            log(QStringLiteral("error loading VPN manager preferences - ") + reason);
            completion(reason);
            report(serviceUnavailable(reason));
            return;
        }
        writeProfile(settings, completion, request);
    });
}

// The password goes to the keyring first; only its answer saves the profile with the returned
// reference, writes it to NetworkManager and starts the tunnel.
void NetworkManagerTunnel::writeProfile(const VPNSettings &settings, const Completion &completion,
                                        quint64 request)
{
    consoleEcho(settings.config.domain);
    consoleEcho(settings.config.ip);
    VPNProfile profile;
    profile.remoteIdentifier = settings.config.domain;
    profile.localIdentifier = settings.config.domain;
    profile.serverAddress = settings.config.ip;
    profile.username = settings.config.username;
    profile.localizedDescription = localized(QStringLiteral("app_name"));
    // Keep-up waits for the first tunnel of this profile to come up.
    profile.onDemandEnabled = false;
    profile.isEnabled = true;
    const QString password = settings.config.password;
    m_passwords->store(
        password, [this, request, profile, completion](const VPNPasswordStore::Stored &stored) mutable {
            if (request != m_requests) {
                log(QStringLiteral("a later request replaced the connect while the keyring answered"));
                return;
            }
            // A keyring that did not store it is reported to the delegate, but the profile still
            // goes on with the reference returned.
            if (stored.keyring != AsyncKeychain::Status::ok) {
                if (VPNManagerDelegate *delegate = m_delegate.get())
                    delegate->didKeepPasswordForThisRun(stored.keyring);
            }
            profile.passwordReference = stored.reference;
            saveProfile(profile);
            m_profile = profile;
            saveToNetworkManager(profile, [this, completion](const std::optional<QDBusMessage> &error) {
                // On a write error the completion gets the text and the delegate a failure that
                // accounts for whether the plugin is installed; nothing is started.
                if (error) {
                    const QString text = NetworkManagerBus::errorText(*error);
                    log(QStringLiteral("error saving VPN preferences - ") + text);
                    log(QStringLiteral("error while saving VPN settings - ") + text);
                    completion(text);
                    report(NetworkManagerFailure::fromCallError(error->errorName(), error->errorMessage(),
                                                                NetworkManagerPlugin::isInstalled()));
                    return;
                }
                startVPNTunnel();
            });
        });
}

// Settings are built for the current user with the ULVEX_EXTRA_CA environment variable; a known
// path is written unless already held, otherwise the connection is looked up first and added when
// it is not found.
void NetworkManagerTunnel::saveToNetworkManager(const VPNProfile &profile, Done done)
{
    const NetworkManagerBus::Settings settings = NetworkManagerProfile::settings(
        profile, NetworkManagerProfile::currentUserName(), qEnvironmentVariable("ULVEX_EXTRA_CA"));
    if (!m_connectionPath.isEmpty()) {
        writeUnlessHeld(settings, std::move(done));
        return;
    }
    findConnection([this, settings, done] {
        if (m_connectionPath.isEmpty()) {
            addConnection(settings, done);
        } else {
            writeUnlessHeld(settings, done);
        }
    });
}

// Added with the saveToDisk and blockAutoconnect flags; the new path is recorded so its removal is
// noticed. `done` gets the error reply, or nothing on success.
void NetworkManagerTunnel::addConnection(const NetworkManagerBus::Settings &settings, Done done)
{
    NetworkManagerBus::call(
        m_context.get(), NetworkManagerNames::settingsPath, NetworkManagerNames::settingsInterface,
        QStringLiteral("AddConnection2"),
        {QVariant::fromValue(settings),
         NetworkManagerNames::saveToDisk | NetworkManagerNames::blockAutoconnect, QVariantMap()},
        [this, done](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage) {
                done(reply);
                return;
            }
            setConnectionPath(reply.arguments().value(0).value<QDBusObjectPath>().path());
            done(std::nullopt);
        },
        true);
}

// A write costs NetworkManager a save to disk and a round of the agents: none when its copy is
// already this one (the same server again, a keep-up attempt).
void NetworkManagerTunnel::writeUnlessHeld(const NetworkManagerBus::Settings &settings, Done done)
{
    const QString path = m_connectionPath;
    NetworkManagerBus::call(m_context.get(), path, NetworkManagerNames::connectionInterface,
                            QStringLiteral("GetSettings"), {},
                            [this, settings, done](const QDBusMessage &current) {
                                if (current.type() != QDBusMessage::ReplyMessage) {
                                    // Gone meanwhile: find it again, or add it anew.
                                    setConnectionPath(QString());
                                    saveToNetworkManagerAgain(settings, done);
                                    return;
                                }
                                NetworkManagerBus::Settings held;
                                // Demarshals the nested settings map held by NetworkManager for
                                // comparison.
                                current.arguments().value(0).value<QDBusArgument>() >> held;
                                // NetworkManagerProfile::holds decides whether NetworkManager's
                                // copy already holds the wanted settings; then no write is made.
                                if (NetworkManagerProfile::holds(held, settings)) {
                                    done(std::nullopt);
                                    return;
                                }
                                updateConnection(settings, done);
                            });
}

// Writes the settings to disk through Update2; `done` gets the error reply or nothing.
void NetworkManagerTunnel::updateConnection(const NetworkManagerBus::Settings &settings, Done done)
{
    NetworkManagerBus::call(
        m_context.get(), m_connectionPath, NetworkManagerNames::connectionInterface,
        QStringLiteral("Update2"),
        {QVariant::fromValue(settings), NetworkManagerNames::saveToDisk, QVariantMap()},
        [done](const QDBusMessage &reply) {
            done(reply.type() == QDBusMessage::ReplyMessage ? std::nullopt : std::optional(reply));
        },
        true);
}

// After a vanished path, a connection found again is written without comparing, so this path
// cannot loop back into writeUnlessHeld.
void NetworkManagerTunnel::saveToNetworkManagerAgain(const NetworkManagerBus::Settings &settings, Done done)
{
    findConnection([this, settings, done] {
        if (m_connectionPath.isEmpty()) {
            addConnection(settings, done);
        } else {
            updateConnection(settings, done);
        }
    });
}

// A user attempt: retry state is cleared, so a failure is reported instead of retried, and
// m_activating makes the status connecting and keeps keepUp from starting a second attempt while
// the block settles.
void NetworkManagerTunnel::startVPNTunnel()
{
    m_attemptByUser = true;
    m_waitingForNetwork = false;
    m_stopWhenActive = false;
    m_retry->stop();
    m_retryRound = 0;
    setWanted(true);
    // The tunnel's attempt waits for the block, which lets the (perhaps new) server through.
    m_activating = true;
    updateStatus();
    m_block->hold(blockExemptions(m_profile->serverAddress, m_blockWhenOff), [this] {
        // A disconnect arrived while the block was being applied: nothing is activated and the
        // pending stop is dropped.
        if (!m_wantUp) {
            m_activating = false;
            m_stopWhenActive = false;
            updateStatus();
            return;
        }
        activate();
    });
}

// The agent's failure from an earlier attempt is cleared so it cannot colour this one; activation
// waits until the secret agent is registered, since NetworkManager asks it for the password.
void NetworkManagerTunnel::activate()
{
    m_activating = true;
    m_agentPasswordFailure.reset();
    updateStatus();
    NetworkManagerSecretAgent::shared().whenRegistered(
        m_context.get(), [this](const std::optional<QDBusMessage> &agentError) {
            if (agentError) {
                m_activating = false;
                failCall(*agentError, QStringLiteral("registering the VPN secret agent"));
                return;
            }
            // No device and no base connection: NetworkManager takes the one that carries the
            // default route, as for a VPN started from the desktop's menu.
            const QDBusObjectPath none{QString(NetworkManagerNames::noObject)};
            NetworkManagerBus::call(
                m_context.get(), NetworkManagerNames::managerPath, NetworkManagerNames::managerInterface,
                QStringLiteral("ActivateConnection"),
                {QVariant::fromValue(QDBusObjectPath(m_connectionPath)), QVariant::fromValue(none),
                 QVariant::fromValue(none)},
                [this](const QDBusMessage &reply) {
                    // Cleared before adopt, which then stops the tunnel when m_stopWhenActive was
                    // set by a disconnect during activation.
                    m_activating = false;
                    if (reply.type() != QDBusMessage::ReplyMessage) {
                        m_stopWhenActive = false;
                        failCall(reply, QStringLiteral("starting VPN tunnel"));
                        return;
                    }
                    // The reply's active connection is adopted with its state unknown; adopt reads
                    // the state itself.
                    adopt(reply.arguments().value(0).value<QDBusObjectPath>().path());
                },
                true);
        });
}

// Classifies a failed call and prefixes what was being done, e.g. "starting VPN tunnel - "
// followed by the classified detail.
void NetworkManagerTunnel::failCall(const QDBusMessage &error, const QString &what)
{
    TunnelFailure failure = NetworkManagerFailure::fromCallError(error.errorName(), error.errorMessage(),
                                                                 NetworkManagerPlugin::isInstalled());
    failure.detail = what + QStringLiteral(" - ") + failure.detail;
    attemptFailed(failure);
}

// Refused credentials or a refused certificate (or what may be one) stay refused: retrying would only knock
// on the server's door for ever, now and at every later start. A password the keyring could not hand over
// stays out of reach too, and a locked keyring would put its unlock prompt up again at every retry: the user
// hears which it is instead.
bool NetworkManagerTunnel::retryCanFix(const TunnelFailure &failure)
{
    switch (failure.kind) {
    case TunnelFailure::Kind::authenticationFailed:
    case TunnelFailure::Kind::certificateRejected:
    case TunnelFailure::Kind::certificateOrTunnelRefused:
    case TunnelFailure::Kind::secretUnavailable:
    case TunnelFailure::Kind::keyringMissing:
    case TunnelFailure::Kind::keyringLocked:
        return false;
    case TunnelFailure::Kind::serverUnreachable:
    case TunnelFailure::Kind::tunnelRefused:
    case TunnelFailure::Kind::serviceUnavailable:
    case TunnelFailure::Kind::accessDenied:
    case TunnelFailure::Kind::backendMissing:
    case TunnelFailure::Kind::unknown:
        break;
    }
    return true;
}

// A retryable failure of a keep-up attempt only schedules the next try. Otherwise the attempt
// ends: the tunnel is no longer wanted, which disarms keep-up and updates the block, and the
// delegate hears the failure.
void NetworkManagerTunnel::attemptFailed(const TunnelFailure &failure)
{
    if (!m_attemptByUser && retryCanFix(failure)) {
        // Keep-up goes on trying, in growing steps; only the log hears of each failed attempt.
        log(QStringLiteral("error re-establishing VPN tunnel - ") + failure.logLine());
        scheduleRetry();
        updateStatus();
        return;
    }
    log((m_attemptByUser ? QStringLiteral("error starting VPN tunnel - ")
                         : QStringLiteral("error re-establishing VPN tunnel - ")) +
        failure.detail);
    m_attemptByUser = false;
    m_retry->stop();
    setWanted(false);
    updateStatus();
    report(failure);
}

// Round 0 retries at once; then pauses grow 5000, 10000, 20000, 40000 ms, and round 5 would give
// 80000, capped to 60000. The shift is capped at 8, so a long run of failures cannot overflow the
// multiplication.
void NetworkManagerTunnel::scheduleRetry()
{
    using namespace std::chrono;
    const milliseconds pause =
        m_retryRound == 0
            ? milliseconds(0)
            : std::min(firstRetryPause * (1 << std::min(m_retryRound - 1, 8)), longestRetryPause);
    ++m_retryRound;
    m_retry->start(pause);
}

void NetworkManagerTunnel::keepUp()
{
    // Nothing to do unless the tunnel is wanted, NetworkManager runs, no tunnel is tracked, no
    // attempt or pause is under way and a profile exists.
    if (!m_wantUp || m_owner.isEmpty() || !m_activePath.isEmpty() || m_activating || m_retry->isActive() ||
        !m_profile) {
        return;
    }
    // Without a network NetworkManager has nothing to carry the tunnel; its state change wakes us.
    if (m_networkState < NetworkManagerNames::stateConnectedSite) {
        // Logged once per wait; onManagerPropertiesChanged calls keepUp again when the state
        // changes.
        if (!m_waitingForNetwork) {
            log(QStringLiteral("the VPN tunnel waits for the network"));
            m_waitingForNetwork = true;
        }
        updateStatus();
        return;
    }
    m_waitingForNetwork = false;
    log(QStringLiteral("bringing the VPN tunnel up again"));
    m_activating = true;
    // The saved profile is written first (skipped when NetworkManager already holds it), so a
    // connection removed meanwhile is recreated before activation.
    saveToNetworkManager(*m_profile, [this](const std::optional<QDBusMessage> &error) {
        if (error) {
            m_activating = false;
            failCall(*error, QStringLiteral("restoring the VPN connection"));
            return;
        }
        activate();
    });
}

void NetworkManagerTunnel::disconnect()
{
    // Invalidates a connect still waiting for the keyring.
    ++m_requests;
    whenLoaded([this] {
        m_attemptByUser = false;
        // A deactivation after this is the user's stop, not a liveness restart.
        m_restarting = false;
        m_retry->stop();
        setWanted(false);
        if (m_owner.isEmpty()) {
            log(QStringLiteral(
                "error while loading VPN manager from preferences - NetworkManager is not running"));
        } else if (!m_activePath.isEmpty()) {
            // A tracked tunnel is stopped now; one still being activated is stopped by adopt as
            // soon as it is known.
            deactivate();
        } else if (m_activating) {
            m_stopWhenActive = true;
        }
        updateStatus();
    });
}

// m_stopping shows the tunnel as disconnecting. Success needs no handling here: the state signal
// drives onDeactivated. An error counts only while the same tunnel is tracked.
void NetworkManagerTunnel::deactivate()
{
    m_stopping = true;
    const QString path = m_activePath;
    NetworkManagerBus::call(
        m_context.get(), NetworkManagerNames::managerPath, NetworkManagerNames::managerInterface,
        QStringLiteral("DeactivateConnection"), {QVariant::fromValue(QDBusObjectPath(path))},
        [this, path](const QDBusMessage &reply) {
            if (reply.type() == QDBusMessage::ReplyMessage || path != m_activePath) {
                return;
            }
            m_stopping = false;
            m_restarting = false;
            // NetworkManager says the tunnel is no longer active, which is handled like a user
            // disconnect.
            if (reply.errorName() ==
                QLatin1StringView("org.freedesktop.NetworkManager.ConnectionNotActive")) {
                onDeactivated(ActiveStateReason::userDisconnected, std::nullopt);
                return;
            }
            log(QStringLiteral("error stopping VPN tunnel - ") + NetworkManagerBus::errorText(reply));
            report(NetworkManagerFailure::fromCallError(reply.errorName(), reply.errorMessage(),
                                                        NetworkManagerPlugin::isInstalled()));
            updateStatus();
        },
        true);
    updateStatus();
}

// Not wanting clears the network wait and disarms keep-up; wanting does not arm it, which waits
// for an activated tunnel in armKeepUp.
void NetworkManagerTunnel::setWanted(bool wanted)
{
    m_wantUp = wanted;
    if (!wanted) {
        m_waitingForNetwork = false;
        saveKeepUp(false);
    }
    updateBlock();
}

// Lets callers wait until NetworkManager has applied the block last asked for, or refused it.
void NetworkManagerTunnel::whenBlockSettled(std::function<void()> then)
{
    m_block->whenSettled(std::move(then));
}

// Keeps the block held even when no tunnel is wanted.
void NetworkManagerTunnel::setBlockTrafficWhenOff(bool block)
{
    m_blockWhenOff = block;
    updateBlock();
}

// Without a profile there is no server to let through: a block then would only cut the machine off.
// Without a network (no default route) there is nothing to leak through, and the block would stand
// in NetworkManager's way when it puts the default route back (the kernel checks the gateway through
// the rules): it comes back with the network, before keep-up brings the tunnel back.
void NetworkManagerTunnel::updateBlock()
{
    // While NetworkManager is not running, the network counts as present, so the block stays
    // wanted and is brought up on the next load.
    const bool network = m_owner.isEmpty() || m_networkState >= NetworkManagerNames::stateConnectedSite;
    if (m_profile && network && (m_wantUp || m_blockWhenOff)) {
        // Exempts the profile's server, so the tunnel itself can reach it; the kill-switch flag is
        // passed along for the further exemptions it brings.
        m_block->hold(blockExemptions(m_profile->serverAddress, m_blockWhenOff));
    } else {
        m_block->lift();
    }
}

// Keep-up (the next run bringing the tunnel back) is armed only once a tunnel of the profile is up.
void NetworkManagerTunnel::armKeepUp()
{
    if (m_wantUp) {
        saveKeepUp(true);
    }
}

// Writes to QSettings only when the flag actually changes, so repeated activations cost no writes.
void NetworkManagerTunnel::saveKeepUp(bool armed)
{
    if (m_profile && m_profile->onDemandEnabled != armed) {
        m_profile->onDemandEnabled = armed;
        saveProfile(*m_profile);
    }
}

void NetworkManagerTunnel::report(const TunnelFailure &failure)
{
    if (VPNManagerDelegate *delegate = m_delegate.get()) {
        delegate->didFailToConnect(failure);
    }
}

// Precedence runs from top to bottom: not loaded is invalid, no NetworkManager is disconnected, a
// liveness restart is coming up, a tracked tunnel follows its state, then a pending activation or
// retry pause, and only without profile and connection is the status invalid.
VPNConnectionStatus NetworkManagerTunnel::derivedStatus() const
{
    if (!m_loaded) {
        return VPNConnectionStatus::invalid;
    }
    if (m_owner.isEmpty()) {
        return VPNConnectionStatus::disconnected;
    }
    if (m_restarting) {
        return comingUp();
    }
    if (!m_activePath.isEmpty()) {
        switch (m_activeState) {
        case ActiveState::activated:
            return m_stopping ? VPNConnectionStatus::disconnecting : VPNConnectionStatus::connected;
        case ActiveState::deactivating:
        case ActiveState::deactivated:
            return VPNConnectionStatus::disconnecting;
        case ActiveState::unknown:
        case ActiveState::activating:
            break;
        }
        // Activating or unknown state: coming up, unless a stop is already under way.
        return m_stopping ? VPNConnectionStatus::disconnecting : comingUp();
    }
    // Between keep-up attempts the tunnel is coming back; without a network nothing is under way,
    // and the user hears of the network's loss.
    if (m_activating || (m_wantUp && m_retry->isActive() && !m_waitingForNetwork)) {
        return comingUp();
    }
    if (!m_profile && m_connectionPath.isEmpty()) {
        return VPNConnectionStatus::invalid;
    }
    return VPNConnectionStatus::disconnected;
}

// A keep-up attempt brings back a tunnel that was up; the user's own attempt is a first one.
VPNConnectionStatus NetworkManagerTunnel::comingUp() const
{
    // A drop recovered by keep-up (wanted, not a user attempt) gives reasserting; the user's
    // connect, with m_attemptByUser set, gives connecting.
    return m_wantUp && !m_attemptByUser ? VPNConnectionStatus::reasserting : VPNConnectionStatus::connecting;
}

void NetworkManagerTunnel::updateStatus()
{
    // Only changes reach the delegate; repeated updates with the same derived status are silent.
    const VPNConnectionStatus status = derivedStatus();
    if (status == m_status) {
        return;
    }
    // Stored before mapping, so a status without a mapping is logged once until the status changes
    // again.
    m_status = status;
    const std::optional<VPNManagerStatus> mapped = VPNStatusMapping::managerStatus(status);
    if (!mapped) {
        log(QStringLiteral("vpnManager is nil or vpn status is INVALID"));
        return;
    }
    if (VPNManagerDelegate *delegate = m_delegate.get()) {
        delegate->didReceiveStatus(*mapped);
    }
}
