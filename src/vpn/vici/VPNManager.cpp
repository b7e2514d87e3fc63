#include "vpn/vici/VPNManager.h"

#include "api/ServiceAddresses.h"
#include "base/ConsoleEcho.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"
#include "vpn/TunnelManager.h"
#include "vpn/VPNManagerDelegate.h"
#include "vpn/VPNPasswordStore.h"
#include "vpn/VPNSettings.h"
#include "vpn/VPNStatusMapping.h"
#include "vpn/vici/TrustedCertificates.h"
#include "vpn/vici/ViciAttemptLog.h"
#include "vpn/vici/ViciClient.h"
#include "vpn/vici/ViciProfile.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSettings>

#include <algorithm>
#include <cstdio>

namespace {

const QString defaultViciSocket = QStringLiteral("/var/run/charon.vici");
const QByteArray connectionName = QByteArrayLiteral("ulvex");

// The end of a load of the saved connection that nobody waits for: a failure goes to the log.
void logLoadAtStart(const std::optional<QString> &error)
{
    if (error) {
        log(QStringLiteral("error loading VPN manager preferences - ") + *error);
    }
}

constexpr int pollInterval = 2000;
// The daemon sends its log lines from a queue of their own, so the line that names why an attempt
// failed can arrive just after the event that ends the attempt; the verdict waits this long for it.
constexpr int failureLogGrace = 500;
// The virtual address of a tunnel that is gone leaves the kernel within milliseconds; it is looked
// for this often, this many times at most.
constexpr int addressGoneCheckInterval = 5;
constexpr int addressGoneChecks = 400;
// A disconnect waits this long for the server to confirm; then the daemon drops the SA anyway.
constexpr int terminateTimeout = 3000;
// With on-demand, a tunnel that is wanted but absent this long after an attempt is started again.
constexpr qint64 reinitiateAfter = 10000;

// The reason a command failed: the transport's, or the daemon's own answer.
std::optional<QString> commandError(const ViciReply &reply)
{
    if (!reply.ok) {
        return reply.error;
    }
    if (reply.message.value("success") == "no") {
        const QByteArray message = reply.message.value("errmsg");
        return message.isEmpty() ? QStringLiteral("the IKE daemon refused the request")
                                 : QString::fromUtf8(message);
    }
    return std::nullopt;
}

QString describeFailedAttempt(const ViciMessage &ike)
{
    return QStringLiteral(
               "the server %1 (%2) refused the connection: authentication failed or no common proposal")
        .arg(QString::fromUtf8(ike.value("remote-host")), QString::fromUtf8(ike.value("remote-id")));
}

// An IKE SA that failed after agreeing on its keys failed at authentication, on either side: the EAP
// credentials or the server's certificate. Trying again cannot fix that, unlike a server that did
// not answer or had no configuration for us yet (a restart), which fails before any key exchange.
bool failedAtAuthentication(const ViciMessage &ike)
{
    return !ike.value("encr-alg").isEmpty();
}

// Rekeying and a MOBIKE address update keep the SA carrying traffic.
bool ikeIsUp(const QByteArray &state)
{
    return state == "ESTABLISHED" || state == "REKEYING" || state == "REKEYED";
}

bool isChanging(VPNConnectionStatus status)
{
    return status == VPNConnectionStatus::connecting || status == VPNConnectionStatus::disconnecting ||
           status == VPNConnectionStatus::reasserting;
}

bool childIsUp(const QByteArray &state)
{
    return state == "INSTALLED" || state == "REKEYING" || state == "REKEYED" || state == "UPDATING";
}

QByteArray shieldName(std::size_t slot)
{
    const QLatin1StringView name = ViciProfile::shieldNames.at(slot);
    return {name.data(), name.size()};
}

} // namespace

QString VPNManager::defaultSocketPath()
{
    const QString configured = qEnvironmentVariable("ULVEX_VICI_SOCKET");
    return configured.isEmpty() ? defaultViciSocket : configured;
}

VPNManager::VPNManager(const QString &socketPath)
    : m_context(std::make_unique<QObject>())
    , m_passwords(new VPNPasswordStore(m_context.get()))
    , m_client(new ViciClient(socketPath, m_context.get()))
{
    m_poll.setInterval(pollInterval);
    QObject::connect(&m_poll, &QTimer::timeout, m_context.get(), [this]() { refresh(); });
    m_failureVerdict.setSingleShot(true);
    m_failureVerdict.setInterval(failureLogGrace);
    QObject::connect(&m_failureVerdict, &QTimer::timeout, m_context.get(),
                     [this]() { settleFailedAttempt(); });
    QObject::connect(m_client, &ViciClient::availabilityChanged, m_context.get(),
                     [this](bool available) { onDaemonAvailability(available); });
    QObject::connect(
        m_client, &ViciClient::eventReceived, m_context.get(),
        [this](const QByteArray &name, const ViciMessage &message) { onDaemonEvent(name, message); });
    QObject::connect(&ServiceAddresses::shared(), &ServiceAddresses::changed, m_context.get(),
                     [this] { applyShield(); });
    m_profile = [] {
        QSettings settings;
        return VPNProfile::load(settings);
    }();
    m_client->start();
}

VPNManager::~VPNManager()
{
    m_poll.stop();
    m_failureVerdict.stop();
    // The client and its connections go with the context; the tunnel stays with the daemon.
    m_context.reset();
}

VPNManagerDelegate *VPNManager::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject) {
        return nullptr;
    }
    return m_delegate;
}

void VPNManager::setDelegate(VPNManagerDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = !m_delegateObject.isNull();
}

void VPNManager::didReceiveNewVPNStatus()
{
    const std::optional<VPNManagerStatus> status = VPNStatusMapping::managerStatus(m_connection.status());
    if (!status) {
        log(QStringLiteral("vpnManager is nil or vpn status is INVALID"));
        return;
    }
    if (VPNManagerDelegate *target = delegate()) {
        target->didReceiveStatus(*status);
    }
}

void VPNManager::setBlockTrafficWhenOff(bool block)
{
    m_blockWhenOff = block;
    applyShield();
}

void VPNManager::connect(const VPNSettings &settings, Completion completion)
{
    const quint64 request = ++m_requests;
    loadFromPreferences([this, settings, completion, request](const std::optional<QString> &error) {
        if (error) {
            log(QStringLiteral("error loading VPN configs - ") + *error);
            log(QStringLiteral("error loading VPN manager preferences - ") + *error);
            // A daemon that cannot be reached must reach the user, like a failed save.
            completion(error);
            return;
        }
        writeProfile(settings, completion, request);
    });
}

void VPNManager::writeProfile(const VPNSettings &settings, Completion completion, quint64 request)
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
    m_passwords->store(settings.config.password, [this, request, profile, completion](
                                                     const VPNPasswordStore::Stored &stored) mutable {
        if (request != m_requests) {
            log(QStringLiteral("a later request replaced the connect while the keyring answered"));
            return;
        }
        if (stored.keyring != AsyncKeychain::Status::ok) {
            if (VPNManagerDelegate *target = delegate())
                target->didKeepPasswordForThisRun(stored.keyring);
        }
        profile.passwordReference = stored.reference;
        saveAndStart(profile, completion);
    });
}

void VPNManager::saveAndStart(const VPNProfile &profile, const Completion &completion)
{
    saveToPreferences(profile, [this, completion](const std::optional<QString> &saveError) {
        if (saveError) {
            log(QStringLiteral("error saving VPN preferences - ") + *saveError);
            log(QStringLiteral("error while saving VPN settings - ") + *saveError);
            completion(saveError);
            return;
        }
        loadFromPreferences([this, completion](const std::optional<QString> &loadError) {
            if (loadError) {
                log(QStringLiteral("error while loading VPN preferences - ") + *loadError);
                completion(loadError);
                return;
            }
            startVPNTunnel();
        });
    });
}

void VPNManager::disconnect()
{
    ++m_requests;
    loadFromPreferences([this](const std::optional<QString> &error) {
        if (error) {
            log(QStringLiteral("error while loading VPN manager from preferences - ") + *error);
            return;
        }
        const auto stop = [this]() {
            loadFromPreferences([this](const std::optional<QString> &reloadError) {
                if (reloadError) {
                    log(QStringLiteral("error while loading VPN manager from preferences - ") + *reloadError);
                    return;
                }
                stopVPNTunnel();
            });
        };
        if (!m_profile) {
            stop();
            return;
        }
        VPNProfile profile = *m_profile;
        profile.onDemandEnabled = false;
        saveToPreferences(profile, [stop](const std::optional<QString> &saveError) {
            if (saveError) {
                log(QStringLiteral("error saving VPN manager to preferences - ") + *saveError);
                return;
            }
            stop();
        });
    });
}

void VPNManager::loadFromPreferences(Done done)
{
    refresh([this, done]() {
        if (!m_client->isAvailable()) {
            done(m_client->unavailableReason());
            return;
        }
        done(std::nullopt);
    });
}

void VPNManager::saveToPreferences(const VPNProfile &profile, Done done)
{
    {
        QSettings settings;
        profile.save(settings);
        m_profile = profile;
    }
    TrustedCertificates::whenReady(
        m_context.get(), [this, profile, done](const QList<QByteArray> &caCertificates) {
            const ViciMessage message = ViciProfile::connectionMessage(profile, caCertificates);
            if (!loadedConnectionServes(profile, caCertificates)) {
                loadConnection(message, done);
                return;
            }
            // The daemon parses every trusted CA again on each load; skip it when the connection it holds
            // serves this profile.
            m_client->call("get-conns", {}, [this, message, done](const ViciReply &reply) {
                if (reply.ok && reply.message.list("conns").contains(connectionName)) {
                    done(std::nullopt);
                    return;
                }
                loadConnection(message, done);
            });
        });
}

// The connection last loaded serves a profile it was built from. One that keeps the tunnel up also
// serves the same profile with on-demand off: its options act only on an SA of the connection, and
// on-demand goes off only together with stopping the tunnel, after which the daemon starts nothing
// by itself. Keeping it spares the daemon parsing every trusted CA on a disconnect and again on the
// next connect, while the connection stays pinned to exactly these CAs.
bool VPNManager::loadedConnectionServes(const VPNProfile &profile,
                                        const QList<QByteArray> &caCertificates) const
{
    if (!m_loadedConnection) {
        return false;
    }
    if (*m_loadedConnection == ViciProfile::connectionMessage(profile, caCertificates)) {
        return true;
    }
    if (profile.onDemandEnabled) {
        return false;
    }
    VPNProfile keptUp = profile;
    keptUp.onDemandEnabled = true;
    return *m_loadedConnection == ViciProfile::connectionMessage(keptUp, caCertificates);
}

void VPNManager::loadConnection(const ViciMessage &message, Done done)
{
    // Counted as loaded while on its way: the daemon takes commands in order, so a load asked for
    // after this one sees it done.
    m_loadedConnection = message;
    m_client->call("load-conn", message, [this, message, done](const ViciReply &reply) {
        const std::optional<QString> error = commandError(reply);
        if (error && m_loadedConnection == message) {
            m_loadedConnection.reset();
        }
        updateStatus();
        done(error);
    });
}

void VPNManager::startVPNTunnel()
{
    m_wantUp = true;
    m_terminating = false;
    m_connectedSinceStart = false;
    // The attempt starts now: an earlier attempt's time must not trigger a second initiate.
    m_sinceInitiate.invalidate();
    updateStatus();
    loadSecretAndInitiate(true);
}

void VPNManager::stopVPNTunnel()
{
    m_wantUp = false;
    m_terminating = m_sa != SaState::none;
    m_sinceInitiate.invalidate();
    updateStatus();
    terminate();
    unloadSecret();
}

// The daemon needs the EAP password only while the tunnel is wanted: it is not left behind for
// whoever can reach the daemon after a disconnect, a failure or a logout.
void VPNManager::unloadSecret()
{
    ViciMessage arguments;
    arguments.setValue("id",
                       QByteArray(ViciProfile::sharedSecretId.data(), ViciProfile::sharedSecretId.size()));
    m_client->call("unload-shared", arguments, [](const ViciReply &) {});
}

void VPNManager::setKeepUp(bool enabled)
{
    if (!m_profile || m_profile->onDemandEnabled == enabled) {
        return;
    }
    VPNProfile profile = *m_profile;
    profile.onDemandEnabled = enabled;
    saveToPreferences(profile, [](const std::optional<QString> &error) {
        if (error) {
            log(QStringLiteral("error saving VPN preferences - ") + *error);
        }
    });
}

void VPNManager::loadSecretAndInitiate(bool logFailures)
{
    const auto fail = [this, logFailures](const QString &reason) {
        if (logFailures) {
            log(QStringLiteral("error starting VPN tunnel - ") + reason);
        }
        m_wantUp = false;
        updateStatus();
    };
    if (!m_profile) {
        fail(QStringLiteral("there is no VPN profile"));
        return;
    }
    m_passwords->read(m_profile->passwordReference, [this, fail](const VPNPasswordStore::Read &read) {
        if (!m_wantUp || !m_profile) {
            return;
        }
        if (!read.password) {
            TunnelFailure failure;
            failure.kind = TunnelFailure::keyringKind(read.keyring);
            failure.detail = QStringLiteral("the VPN password could not be read from the keyring (") +
                             AsyncKeychain::statusName(read.keyring) + QLatin1Char(')');
            fail(failure.detail);
            if (VPNManagerDelegate *target = delegate()) {
                target->didFailToConnect(failure);
            }
            return;
        }
        loadSecret(*read.password, fail);
    });
}

void VPNManager::loadSecret(const QString &password, const std::function<void(const QString &)> &fail)
{
    m_client->call("load-shared", ViciProfile::sharedSecretMessage(*m_profile, password),
                   [this, fail](const ViciReply &reply) {
                       if (const auto error = commandError(reply)) {
                           fail(*error);
                           return;
                       }
                       refresh([this]() { initiateUnlessUp(); });
                   });
}

void VPNManager::initiateUnlessUp()
{
    if (!m_wantUp) {
        return;
    }
    if (m_sa != SaState::none && onAnotherServer()) {
        // The daemon keeps the SA of a connection loaded anew: the tunnel to the server left behind
        // goes first, so that nothing of the new one travels inside it.
        log(QStringLiteral("closing the VPN tunnel to the previous server ") + m_saServer);
        terminate([this]() { initiateUnlessUp(); });
        return;
    }
    if (m_sa == SaState::none) {
        initiate();
    }
}

// Whether the daemon's IKE SA goes to a server other than the profile's (after a switch). A server
// given by name is never taken for another.
bool VPNManager::onAnotherServer() const
{
    const QHostAddress server(m_profile ? m_profile->serverAddress : QString());
    return !m_saServer.isEmpty() && !server.isNull() && QHostAddress(m_saServer) != server;
}

void VPNManager::initiate()
{
    m_sinceInitiate.start();
    m_attemptFailure.reset();
    ViciMessage arguments;
    // Never wait for the outcome: the command would hold the connection for the whole exchange.
    arguments.setValue("child", connectionName)
        .setValue("ike", connectionName)
        .setValue("timeout", "-1")
        .setValue("init-limits", "no");
    m_client->call("initiate", arguments, [this](const ViciReply &reply) {
        if (const auto error = commandError(reply)) {
            log(QStringLiteral("error starting VPN tunnel - ") + *error);
        }
        refresh();
    });
}

void VPNManager::terminate(std::function<void()> then)
{
    ViciMessage arguments;
    arguments.setValue("ike", connectionName)
        .setValue("force", "yes")
        .setValue("timeout", QByteArray::number(terminateTimeout));
    m_client->call("terminate", arguments,
                   [this, then = std::move(then)](const ViciReply &) { refresh(then); });
}

void VPNManager::onDaemonAvailability(bool available)
{
    m_loadedConnection.reset();
    m_shields.reset();
    if (!available) {
        const bool firstLoad = !m_loaded;
        m_loaded = true;
        log((firstLoad ? QStringLiteral("error loading VPN manager preferences - ")
                       : QStringLiteral("lost the connection to the IKE daemon - ")) +
            m_client->unavailableReason());
        m_sa = SaState::none;
        m_terminating = false;
        updateStatus();
        return;
    }
    m_loaded = true;
    readDaemonPlugins();
    restoreProfile();
}

void VPNManager::readDaemonPlugins()
{
    m_client->call("stats", {}, [this](const ViciReply &reply) {
        m_userspaceEsp = reply.ok && reply.message.list("plugins").contains("kernel-libipsec");
    });
}

// After the daemon (re)appears: it may have lost the profile (a restart), and a tunnel it still
// holds, from this run or an earlier one, is ours.
void VPNManager::restoreProfile()
{
    {
        QSettings settings;
        m_profile = VPNProfile::load(settings);
    }
    if (!m_profile) {
        refresh();
        return;
    }
    m_client->call("get-conns", {}, [this](const ViciReply &reply) {
        // `held`: the daemon holds a connection of an earlier run under the connection's name.
        const auto keepUp = [this](bool held = false) {
            // Keep-up is armed only once a tunnel of this profile has been up: one that is down
            // now is being brought back.
            if (m_profile && m_profile->onDemandEnabled) {
                m_wantUp = true;
                m_connectedSinceStart = true;
            }
            refresh([this, held]() {
                if (m_wantUp && m_sa == SaState::none) {
                    loadSecretAndInitiate(true);
                } else if (held && m_sa == SaState::none) {
                    reloadHeldConnection();
                }
                updateStatus();
            });
        };
        if (!reply.ok || reply.message.list("conns").contains(connectionName)) {
            keepUp(reply.ok);
            return;
        }
        TrustedCertificates::whenReady(
            m_context.get(), [this, keepUp](const QList<QByteArray> &caCertificates) {
                if (!m_profile) {
                    keepUp();
                    return;
                }
                loadConnection(ViciProfile::connectionMessage(*m_profile, caCertificates),
                               [keepUp](const std::optional<QString> &error) {
                                   logLoadAtStart(error);
                                   keepUp();
                               });
            });
    });
}

// What an earlier run left in the daemon under the connection's name may differ from this run's
// profile or CAs, so the first connect would load it again and wait while the daemon parses every
// trusted CA. With no tunnel of it up, it is loaded now instead, while nobody waits for it.
void VPNManager::reloadHeldConnection()
{
    TrustedCertificates::whenReady(m_context.get(), [this](const QList<QByteArray> &caCertificates) {
        if (!m_profile || m_loadedConnection || m_wantUp || m_sa != SaState::none) {
            return;
        }
        loadConnection(ViciProfile::connectionMessage(*m_profile, caCertificates), logLoadAtStart);
    });
}

void VPNManager::onDaemonEvent(const QByteArray &name, const ViciMessage &message)
{
    if (name == "log") {
        if (message.value("ikesa-name") == connectionName && m_wantUp && !m_attemptFailure) {
            m_attemptFailure = ViciAttemptLog::failureFrom(message.value("msg"));
            if (m_attemptFailure && m_failedIke) {
                settleFailedAttempt();
            }
        }
        return;
    }
    const ViciMessage *ike = message.section(connectionName);
    if (!ike) {
        return;
    }
    if (name == "ike-updown" && message.value("up") != "yes" && ike->value("state") == "CONNECTING") {
        m_failedIke = *ike;
        if (m_attemptFailure) {
            settleFailedAttempt();
        } else {
            m_failureVerdict.start();
        }
    }
    refresh();
}

void VPNManager::settleFailedAttempt()
{
    m_failureVerdict.stop();
    if (const std::optional<ViciMessage> ike = std::exchange(m_failedIke, std::nullopt)) {
        attemptFailed(*ike);
    }
    followLogWhileNeeded();
}

// Only an attempt's failure needs the daemon's log: while the tunnel changes, and until the verdict
// on a failed attempt has its line.
void VPNManager::followLogWhileNeeded()
{
    m_client->setFollowingLog(isChanging(derivedStatus()) || m_failedIke.has_value() ||
                              m_failureVerdict.isActive());
}

void VPNManager::attemptFailed(const ViciMessage &ike)
{
    const std::optional<TunnelFailure> logged = std::exchange(m_attemptFailure, std::nullopt);
    if (!m_wantUp || m_terminating) {
        return;
    }
    const bool atAuthentication = failedAtAuthentication(ike) || logged.has_value();
    const QString reason = logged ? logged->detail : describeFailedAttempt(ike);
    // Only refused credentials or a refused certificate stay refused: a server that has just
    // restarted turns tunnels down until its configuration is loaded.
    const bool retryCanFix = logged ? logged->kind != TunnelFailure::Kind::authenticationFailed &&
                                          logged->kind != TunnelFailure::Kind::certificateRejected
                                    : !atAuthentication;
    if (m_connectedSinceStart && retryCanFix) {
        // On-demand keeps trying; the daemon retries by itself, or this client after a pause.
        log(QStringLiteral("error re-establishing VPN tunnel - ") + reason);
        return;
    }
    log((m_connectedSinceStart ? QStringLiteral("error re-establishing VPN tunnel - ")
                               : QStringLiteral("error starting VPN tunnel - ")) +
        reason);
    // Refused credentials or certificate stay refused: no more attempts, now or after a restart.
    setKeepUp(false);
    giveUp();
    TunnelFailure failure = logged.value_or(TunnelFailure{});
    if (!logged) {
        failure.kind =
            atAuthentication ? TunnelFailure::Kind::authenticationFailed : TunnelFailure::Kind::tunnelRefused;
        failure.refusedByServer = true;
        failure.detail = reason;
    }
    if (VPNManagerDelegate *target = delegate()) {
        target->didFailToConnect(failure);
    }
}

void VPNManager::giveUp()
{
    m_wantUp = false;
    m_terminating = true;
    m_sinceInitiate.invalidate();
    updateStatus();
    terminate();
    unloadSecret();
}

// The server accepted us but not the tunnel: the IKE SA would stay up carrying nothing, and the
// attempt would never end.
void VPNManager::childRefused()
{
    TunnelFailure failure;
    failure.kind = TunnelFailure::Kind::tunnelRefused;
    failure.refusedByServer = true;
    failure.detail =
        QStringLiteral("the server authenticated the connection but refused its tunnel (CHILD_SA)");
    log(QStringLiteral("error starting VPN tunnel - ") + failure.detail);
    giveUp();
    if (VPNManagerDelegate *target = delegate()) {
        target->didFailToConnect(failure);
    }
}

void VPNManager::refresh(std::function<void()> then)
{
    if (then) {
        m_afterRefresh.push_back(std::move(then));
    }
    if (m_refreshing) {
        return;
    }
    m_refreshing = true;
    ViciMessage arguments;
    // Blocking mode: an SA that is busy (for instance while its up event is being raised) is listed
    // once it is free again, instead of being left out.
    arguments.setValue("ike", connectionName);
    m_client->call("list-sas", arguments, [this](const ViciReply &reply) {
        m_refreshing = false;
        applySas(reply);
        std::vector<std::function<void()>> waiting;
        waiting.swap(m_afterRefresh);
        for (const auto &callback : waiting) {
            callback();
        }
    });
}

void VPNManager::applySas(const ViciReply &reply)
{
    if (!reply.ok) {
        m_sa = SaState::none;
        updateStatus();
        return;
    }
    SaState state = SaState::none;
    QString server;
    bool ikeUpWithoutChild = false;
    QStringList virtualAddresses;
    for (const ViciMessage &event : reply.streamed) {
        const ViciMessage *ike = event.section(connectionName);
        if (!ike) {
            continue;
        }
        state = std::max(state, SaState::establishing);
        server = QString::fromUtf8(ike->value("remote-host"));
        for (const QByteArray &address : ike->list("local-vips")) {
            virtualAddresses.append(QString::fromUtf8(address));
        }
        if (!ikeIsUp(ike->value("state"))) {
            continue;
        }
        bool childUp = false;
        if (const ViciMessage *children = ike->section("child-sas")) {
            for (const ViciMessage::Entry &child : children->entries()) {
                const QByteArray childName = child.section.value("name");
                const bool ours =
                    childName.isEmpty() ? child.name.startsWith(connectionName) : childName == connectionName;
                childUp = childUp || (ours && childIsUp(child.section.value("state")));
            }
        }
        if (childUp) {
            state = SaState::established;
        } else {
            ikeUpWithoutChild = true;
        }
    }
    m_saServer = server;
    // A tunnel to the server left behind by a switch is not the one wanted: it is on its way out.
    if (m_wantUp && state == SaState::established && onAnotherServer()) {
        state = SaState::establishing;
    }
    m_sa = state;
    if (m_userspaceEsp && !m_virtualAddresses.isEmpty() && virtualAddresses.isEmpty()) {
        reinstallShieldWithout(m_virtualAddresses, 0);
    }
    m_virtualAddresses = virtualAddresses;
    if (state == SaState::established && m_wantUp && !m_terminating && !m_connectedSinceStart) {
        m_connectedSinceStart = true;
        setKeepUp(true);
    }
    // The daemon establishes the first child SA together with its IKE SA, and a listing waits
    // until the SA is free: an IKE SA up without its child in a first attempt is a refused child.
    if (state != SaState::established && ikeUpWithoutChild && m_wantUp && !m_terminating &&
        !m_connectedSinceStart) {
        childRefused();
        return;
    }
    if (state == SaState::none) {
        m_terminating = false;
        if (m_wantUp && m_profile && m_profile->onDemandEnabled && m_sinceInitiate.isValid() &&
            m_sinceInitiate.elapsed() > reinitiateAfter) {
            initiate();
        }
    }
    updateStatus();
}

// The kernel drops every IPv4 route through a device that loses its last IPv4 address: with ESP in
// user space the shield's routes go with the tunnel's virtual address. The daemon removes that
// address only after it has reported the SA gone, and routes installed again before then would go
// with it too: they are installed again once no interface holds the address, and then hold the
// traffic until the tunnel is back.
void VPNManager::reinstallShieldWithout(const QStringList &virtualAddresses, int check)
{
    const QList<QHostAddress> held = QNetworkInterface::allAddresses();
    const bool stillHeld =
        std::any_of(virtualAddresses.cbegin(), virtualAddresses.cend(),
                    [&held](const QString &address) { return held.contains(QHostAddress(address)); });
    if (stillHeld && check < addressGoneChecks) {
        QTimer::singleShot(addressGoneCheckInterval, m_context.get(), [this, virtualAddresses, check] {
            reinstallShieldWithout(virtualAddresses, check + 1);
        });
        return;
    }
    if (m_client->isAvailable() && m_shields && (*m_shields)[m_activeShield].installed) {
        setShieldInstalled(m_activeShield, false);
        setShieldInstalled(m_activeShield, true);
    }
}

VPNConnectionStatus VPNManager::derivedStatus() const
{
    if (!m_loaded) {
        return VPNConnectionStatus::invalid;
    }
    if (!m_client->isAvailable()) {
        return VPNConnectionStatus::disconnected;
    }
    if (!m_profile && m_sa == SaState::none && !m_wantUp) {
        return VPNConnectionStatus::invalid;
    }
    if (m_terminating) {
        return m_sa == SaState::none ? VPNConnectionStatus::disconnected : VPNConnectionStatus::disconnecting;
    }
    if (m_sa == SaState::established) {
        return VPNConnectionStatus::connected;
    }
    if (m_wantUp && m_connectedSinceStart) {
        return VPNConnectionStatus::reasserting;
    }
    if (m_wantUp || m_sa == SaState::establishing) {
        return VPNConnectionStatus::connecting;
    }
    return VPNConnectionStatus::disconnected;
}

void VPNManager::applyShield()
{
    if (!m_client->isAvailable()) {
        return;
    }
    if (!m_shields) {
        readShields();
        return;
    }
    std::array<Shield, 2> &shields = *m_shields;
    if (!m_wantUp && !m_blockWhenOff) {
        for (std::size_t slot = 0; slot < shields.size(); ++slot) {
            if (shields[slot].installed) {
                setShieldInstalled(slot, false);
            }
        }
        return;
    }
    const QStringList exempt = TunnelManager::blockExemptions(
        m_profile ? std::optional(m_profile->serverAddress) : std::nullopt, m_blockWhenOff);
    Shield &active = shields[m_activeShield];
    if (active.exempt == exempt) {
        if (!active.installed) {
            setShieldInstalled(m_activeShield, true);
        }
        return;
    }
    if (active.installed) {
        replaceShield(exempt);
        return;
    }
    // Nothing under this name holds traffic: it takes the new shield in place.
    loadShield(m_activeShield, exempt);
    setShieldInstalled(m_activeShield, true);
}

void VPNManager::readShields()
{
    if (m_readingShields) {
        return;
    }
    m_readingShields = true;
    ViciMessage arguments;
    arguments.setValue("drop", "yes");
    m_client->call("list-policies", arguments, [this](const ViciReply &reply) {
        m_readingShields = false;
        if (!reply.ok || m_shields) {
            return;
        }
        std::array<Shield, 2> shields;
        for (const ViciMessage &event : reply.streamed) {
            for (const ViciMessage::Entry &policy : event.entries()) {
                for (std::size_t slot = 0; slot < shields.size(); ++slot) {
                    const QByteArray name = shieldName(slot);
                    shields[slot].installed =
                        shields[slot].installed ||
                        (policy.section.value("ike") == name && policy.section.value("child") == name);
                }
            }
        }
        m_shields = shields;
        m_activeShield = !shields[0].installed && shields[1].installed ? 1 : 0;
        applyShield();
    });
}

void VPNManager::loadShield(std::size_t slot, const QStringList &exempt)
{
    (*m_shields)[slot].exempt = exempt;
    m_client->call("load-conn", ViciProfile::shieldMessage(exempt, ViciProfile::shieldNames.at(slot)),
                   [this, slot](const ViciReply &reply) {
                       if (const auto error = commandError(reply)) {
                           log(QStringLiteral("error blocking traffic outside the VPN tunnel - ") + *error);
                           if (m_shields) {
                               (*m_shields)[slot].exempt.reset();
                           }
                       }
                   });
}

// The daemon keeps an installed shunt as it was installed, and dropping the old shield before
// installing the new one would let traffic out in between: the new one goes in beside it, under the
// other name. The daemon takes commands in order, so the old one is gone, with its block of the new
// server, before any later command (an initiate) runs.
void VPNManager::replaceShield(const QStringList &exempt)
{
    const std::size_t previous = m_activeShield;
    const std::size_t next = 1 - previous;
    if ((*m_shields)[next].installed) {
        // Left by an earlier run, with exemptions unknown; the active one holds meanwhile.
        setShieldInstalled(next, false);
    }
    loadShield(next, exempt);
    setShieldInstalled(next, true);
    setShieldInstalled(previous, false);
    m_activeShield = next;
}

void VPNManager::setShieldInstalled(std::size_t slot, bool installed)
{
    (*m_shields)[slot].installed = installed;
    const QByteArray name = shieldName(slot);
    ViciMessage arguments;
    arguments.setValue("child", name).setValue("ike", name);
    m_client->call(installed ? "install" : "uninstall", arguments,
                   [this, installed, slot](const ViciReply &reply) {
                       const std::optional<QString> error = commandError(reply);
                       if (!installed || !error) {
                           // Removing a shield that is not there (none left by an earlier run) is no failure.
                           return;
                       }
                       log(QStringLiteral("error blocking traffic outside the VPN tunnel - ") + *error);
                       if (m_shields) {
                           // Tried again with the next change of the status.
                           (*m_shields)[slot].installed = false;
                           (*m_shields)[slot].exempt.reset();
                       }
                   });
}

void VPNManager::updateStatus()
{
    applyShield();
    m_connection.m_onDemandEnabled = m_profile && m_profile->onDemandEnabled;
    const VPNConnectionStatus status = derivedStatus();
    const bool changing = isChanging(status);
    if (changing && m_client->isAvailable()) {
        if (!m_poll.isActive()) {
            m_poll.start();
        }
    } else {
        m_poll.stop();
    }
    followLogWhileNeeded();
    if (status == m_connection.m_status) {
        return;
    }
    m_connection.m_status = status;
    didReceiveNewVPNStatus();
}
