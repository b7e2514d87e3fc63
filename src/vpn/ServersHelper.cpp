/*
 * Keeps one orchestrator's server list current. fetchServers asks the catalogue service for
 * IPsec-EAP servers, filters the reply through usableServers, and hands the result to
 * didReceiveServers, or the error to didFailFetchingServers. A stored list resets the retry
 * backoff, drops favourites that left the list, tells the orchestrator and starts a background
 * ping run. An empty or failed fetch with nothing saved arms the single-shot retry timer and tells
 * the main screen once. The selection, the connected server and the favourites are kept in
 * UserPreferences and the application settings. Notices to the main screen walk the chain
 * orchestrator, coordinator, main screen, with a null check at each link.
 */
#include "vpn/ServersHelper.h"

#include "api/ServersAPIService.h"
#include "base/ServerAddress.h"
#include "diagnostics/LogService.h"
#include "ping/PingManager.h"
#include "storage/AppSettings.h"
#include "storage/UserPreferences.h"
#include "vpn/GlobalVPNServiceDelegate.h"
#include "vpn/ServerOrdering.h"
#include "vpn/VPNHelperDelegate.h"

#include <QPointer>

#include <algorithm>

namespace {

// The user-facing description of a stored favourite list that is not a list of servers.
const QString unreadableFavouritesDescription =
    QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");

QString nameAndAddress(const ServerModel &server)
{
    return server.city + QLatin1Char('/') + server.ip;
}

// Each call returns a new settings object owned by the caller, so it lives only for the statement
// or scope that holds it.
std::unique_ptr<QSettings> userDefaults()
{
    return AppSettings::open(QString());
}

// The servers of a reply that this client can connect to. Entries that could not be read and
// servers that offer no way we connect with are left out, each with a log line, so that one odd
// entry (a protocol added to the service later, a bad id) never empties the user's list.
// The tunnel's address goes to the IKE daemon as it is: only an IP address or a host name.
bool isServerAddress(const QString &text)
{
    // The config's address is accepted only when ServerAddress::parse yields a value.
    return ServerAddress::parse(text).has_value();
}

// Returns nothing only when the reply carried no item list at all. An item list whose entries are
// all filtered out gives an empty list instead, and didReceiveServers treats the two cases
// differently.
std::optional<QList<ServerModel>> usableServers(const ServersResponseModel &reply)
{
    // Entries the decoder could not read are logged by their index, even when the item list itself
    // is missing.
    for (const qsizetype index : reply.data.skippedItems) {
        log(QStringLiteral("skipped server list entry ") + QString::number(index) +
            QStringLiteral(" - it could not be read"));
    }
    if (!reply.data.items) {
        return std::nullopt;
    }
    QList<ServerModel> usable;
    for (const ServerModel &server : *reply.data.items) {
        // Keeps only servers that offer ipsec_eap, the same connection type fetchServers asks the
        // service for.
        if (server.ways.contains(ServerConnectType::ipsec_eap)) {
            usable.append(server);
        } else {
            log(QStringLiteral("skipped server ") + QString::number(server.id) +
                QStringLiteral(" - it offers no connection way of this client"));
        }
    }
    return usable;
}

} // namespace

ServersHelper::ServersHelper(QObject *parent)
    : QObject(parent)
    , m_serversAPIService(new ServersAPIService(this))
{
    // Single-shot, so at most one retry is ever pending. scheduleRetry relies on isActive to skip
    // arming it again.
    m_retryTimer.setSingleShot(true);
    QObject::connect(&m_retryTimer, &QTimer::timeout, this, &ServersHelper::retryFetch);
}

ServersHelper::~ServersHelper() = default;

void ServersHelper::setStorage(std::shared_ptr<UserPreferences> storage)
{
    m_storage = std::move(storage);
}

void ServersHelper::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds maximum)
{
    m_firstRetryDelay = first;
    // The cap never falls below the first delay. With first 2000 ms and maximum 500 ms, every
    // retry waits 2000 ms. The next delay restarts at first.
    m_maximumRetryDelay = std::max(first, maximum);
    m_nextRetryDelay = first;
}

void ServersHelper::fetchServers()
{
    showProgressWhenNothingCached();
    // A reply may arrive after this helper is deleted. The QPointer turns both callbacks into
    // no-ops then.
    const QPointer<ServersHelper> self(this);
    m_serversAPIService->getServers(
        ServerConnectType::ipsec_eap,
        [self](const ServersResponseModel &reply) {
            if (self) {
                self->didReceiveServers(usableServers(reply));
            }
        },
        [self](NetworkError error) {
            if (self) {
                self->didFailFetchingServers(error);
            }
        });
}

void ServersHelper::showProgressWhenNothingCached() const
{
    ServersHelperDelegate *orchestrator = delegate();
    VPNHelperDelegate *coordinator = orchestrator != nullptr ? orchestrator->delegate() : nullptr;
    GlobalVPNServiceDelegate *mainScreen = coordinator != nullptr ? coordinator->delegate() : nullptr;
    // The progress overlay appears only when the coordinator holds no servers. Whenever mainScreen
    // is non-null here, coordinator is non-null too.
    if (mainScreen != nullptr && coordinator->servers().isEmpty()) {
        mainScreen->showServerListProgress();
    }
}

// Nothing ever saved counts as empty too: a fresh install whose first fetch failed has nothing to
// show either, and must fetch again.
bool ServersHelper::savedListIsEmpty() const
{
    // With no storage set the saved list counts as non-empty. A failed or empty fetch then never
    // schedules a retry or shows the unavailability message.
    if (!m_storage) {
        return false;
    }
    return m_storage->allSavedServers().value_or(QList<ServerModel>()).isEmpty();
}

void ServersHelper::didReceiveServers(const std::optional<QList<ServerModel>> &servers)
{
    // An empty list is handled like a failure only when nothing useful is saved. With saved
    // servers present, it falls through and is stored over them. A missing list (nullopt) also
    // falls through.
    if (servers && servers->isEmpty() && savedListIsEmpty()) {
        log(QStringLiteral("received empty server list"));
        scheduleRetry();
        showUnavailability();
        return;
    }
    // A list arrived: the backend is reachable again, so no retry is owed.
    m_retryTimer.stop();
    // The backoff and the once-only message both start over, so a later run of failures waits the
    // first delay again and shows the message again.
    m_nextRetryDelay = m_firstRetryDelay;
    m_unavailabilityShown = false;
    if (m_storage) {
        m_storage->setAllSavedServers(servers);
    }
    // The favourites are read once here. Each removal reads and rewrites the stored list. When the
    // reply had no item list, every favourite is removed.
    for (const ServerModel &favourite : favouriteServers()) {
        if (!servers || !servers->contains(favourite)) {
            removeFromFavourites(favourite);
        }
    }
    if (ServersHelperDelegate *orchestrator = delegate()) {
        orchestrator->didFetchServers();
    }
    // The ping run follows every list that is received, including an empty one.
    PingManager::instance().pingAllServersInBackground();
}

void ServersHelper::didFailFetchingServers(NetworkError error)
{
    const QString description = NetworkErrors::errorDescription(error);
    // With cached servers a failure is only logged, and the orchestrator is told a list is ready:
    // the cached one. No retry is scheduled then.
    if (savedListIsEmpty()) {
        log(QStringLiteral("error while fetching server list - ") + description);
        scheduleRetry();
        showUnavailability();
        return;
    }
    log(QStringLiteral("error while fetching server list, but we have cached servers - ") + description);
    if (ServersHelperDelegate *orchestrator = delegate()) {
        orchestrator->didFetchServers();
    }
}

// Once per run of failures: the retries go on quietly behind the message.
void ServersHelper::showUnavailability()
{
    // Only a received list clears this flag. If no main screen can be reached, the flag stays
    // false and the next failure tries to show the message again.
    if (m_unavailabilityShown) {
        return;
    }
    ServersHelperDelegate *orchestrator = delegate();
    VPNHelperDelegate *coordinator = orchestrator != nullptr ? orchestrator->delegate() : nullptr;
    if (GlobalVPNServiceDelegate *mainScreen = coordinator != nullptr ? coordinator->delegate() : nullptr) {
        mainScreen->serverListUnavailable();
        m_unavailabilityShown = true;
    }
}

void ServersHelper::scheduleRetry()
{
    // A pending timer already owes a retry. Further failures meanwhile neither restart it nor
    // double the delay again.
    if (m_retryTimer.isActive()) {
        return;
    }
    m_retryTimer.start(m_nextRetryDelay);
    // Doubles after arming, so with the defaults the waits run 1 s, 2 s, 4 s and so on up to 32 s,
    // then 60 s each time, because 64 s is capped to the 60 s maximum.
    m_nextRetryDelay = std::min(m_nextRetryDelay * 2, m_maximumRetryDelay);
}

void ServersHelper::retryFetch()
{
    ServersHelperDelegate *orchestrator = delegate();
    // The retry goes through the orchestrator's current helper, which may not be this one. It does
    // nothing when the orchestrator or its helper is gone.
    if (ServersHelper *current = orchestrator != nullptr ? orchestrator->serversHelper() : nullptr) {
        current->fetchServers();
    }
}

std::optional<ServerModel> ServersHelper::selectedServer() const
{
    if (!m_storage) {
        return std::nullopt;
    }
    if (const std::optional<ServerModel> stored = m_storage->selectedServer()) {
        // The stored selection is looked up by equality in the saved list sorted by city. The
        // list's matching entry is returned, not the stored copy.
        const QList<ServerModel> servers =
            ServerOrdering::sortedByCity(m_storage->allSavedServers().value_or(QList<ServerModel>()));
        const auto current = std::find(servers.cbegin(), servers.cend(), *stored);
        if (current != servers.cend()) {
            return *current;
        }
    }
    // With nothing to pick there is nothing to store: reading the selection never writes then.
    const std::optional<ServerModel> picked = m_storage->randomServer();
    if (picked) {
        m_storage->setSelectedServer(picked);
    }
    return picked;
}

void ServersHelper::selectServer(const ServerModel &server)
{
    // The auto-server setting only picks the word in the log line. What is stored is the same
    // either way.
    const bool automatic = userDefaults()->value(connectVPNWithAutoServerKey, false).toBool();
    log(QStringLiteral("Successfully set new ") +
        (automatic ? QStringLiteral("OPTIMAL") : QStringLiteral("CUSTOM")) + QStringLiteral(" server"));
    log(QStringLiteral("Server name: ") + nameAndAddress(server));
    log(QStringLiteral("Server ID: ") + QString::number(server.id));
    if (m_storage) {
        m_storage->setSelectedServer(server);
    }
    ServersHelperDelegate *orchestrator = delegate();
    if (VPNHelperDelegate *coordinator = orchestrator != nullptr ? orchestrator->delegate() : nullptr) {
        // The coordinator is told to apply the selection even when no storage was set to keep it.
        coordinator->applySelectedServer();
    }
}

void ServersHelper::setConnectedServer(const std::optional<ServerModel> &server)
{
    if (!server) {
        if (m_storage) {
            m_storage->setConnectedServer(std::nullopt);
        }
        log(QStringLiteral("successfully set new connected server to NIL"));
        return;
    }
    if (m_storage) {
        m_storage->setConnectedServer(server);
    }
    log(QStringLiteral("successfully set new connected server"));
    log(QStringLiteral("server name: ") + nameAndAddress(*server));
    log(QStringLiteral("server ID: ") + QString::number(server->id));
}

QList<ServerModel> ServersHelper::favouriteServers() const
{
    // An absent key means no favourites. A present value is decoded from its UTF-8 text; a value
    // that cannot be decoded is logged and read as empty, and the stored value is left untouched.
    const QVariant stored = userDefaults()->value(favouriteServerListKey);
    if (!stored.isValid()) {
        return {};
    }
    const std::optional<QList<ServerModel>> favourites = ServerModel::decodeList(stored.toString().toUtf8());
    if (!favourites) {
        log(QStringLiteral("error while decoding favorite server list - ") + unreadableFavouritesDescription);
        return {};
    }
    return ServerOrdering::sortedByName(*favourites);
}

void ServersHelper::addToFavourites(const ServerModel &server)
{
    QList<ServerModel> favourites = favouriteServers();
    // Appends without a duplicate check, so adding the same server twice stores it twice.
    // removeAll later drops both copies.
    favourites.append(server);
    storeFavourites(favourites, QStringLiteral("server ") + nameAndAddress(server) +
                                    QStringLiteral(" successfully saved to favorites"));
}

void ServersHelper::removeFromFavourites(const ServerModel &server)
{
    QList<ServerModel> favourites = favouriteServers();
    favourites.removeAll(server);
    storeFavourites(favourites, QStringLiteral("server ") + nameAndAddress(server) +
                                    QStringLiteral(" successfully removed from favorites"));
}

void ServersHelper::storeFavourites(const QList<ServerModel> &favourites, const QString &doneLine)
{
    const std::unique_ptr<QSettings> settings = userDefaults();
    // The whole list is rewritten as UTF-8 text and synced at once, so the next favouriteServers
    // call reads it back.
    settings->setValue(favouriteServerListKey, QString::fromUtf8(ServerModel::encodeList(favourites)));
    settings->sync();
    log(doneLine);
}

void ServersHelper::handleConfigResponse(const ConnectionConfigResponseModel &reply,
                                         const FailureContinuation &failure,
                                         const SuccessContinuation &success) const
{
    // Success needs code 200, data, and a config address ServerAddress accepts. A 200 without data
    // clears the stored config key and fails with no message.
    if (reply.base.code == 200 && reply.data) {
        if (!isServerAddress(reply.data->config.ip)) {
            log(QStringLiteral(
                "connection config refused - the server address is not an address or host name"));
            failure(std::nullopt);
            return;
        }
        success(reply.data->config);
        return;
    }
    if (reply.base.code == 200) {
        removeUserDefaults({serverConfigDataKey});
        failure(std::nullopt);
        return;
    }
    log(QStringLiteral("connection refused by the service - code ") + QString::number(reply.base.code));
    // Any non-200 reply reports its first error's message. Code 403 with errors [a, b] reports a's
    // message. An error list that is absent or empty falls back to the envelope message, and a
    // blank envelope message gives no message.
    if (reply.base.errors && !reply.base.errors->isEmpty()) {
        failure(reply.base.errors->constFirst().message);
        return;
    }
    // Without an error entry the envelope's own message is the service's reason.
    failure(reply.base.message && !reply.base.message->trimmed().isEmpty() ? reply.base.message
                                                                           : std::nullopt);
}

void ServersHelper::handleConfigFailure(const FailureContinuation &failure) const
{
    // A failed request clears the stored config, the certificate issuer name and the local
    // identifier, then fails with no message.
    removeUserDefaults({serverConfigDataKey, certificateIssuerNameKey, vpnLocalIdentifierKey});
    failure(std::nullopt);
}

void ServersHelper::removeUserDefaults(const QStringList &keys) const
{
    // The keys live in the application settings, but they are removed only when a storage object
    // is set.
    if (!m_storage) {
        return;
    }
    const std::unique_ptr<QSettings> settings = userDefaults();
    for (const QString &key : keys) {
        settings->remove(key);
    }
}
