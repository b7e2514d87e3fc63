#pragma once

#include "api/NetworkError.h"
#include "api/models/ConnectionConfigResponseModel.h"
#include "api/models/ServerConfigModel.h"
#include "api/models/ServerModel.h"
#include "base/WeakDelegate.h"
#include "vpn/ServersHelperDelegate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ServersAPIService;
class UserPreferences;

// Keeps the server list current and answers which server is selected: fetches the list from the
// backend into the server cache, falls back to the cached list when the backend cannot be reached,
// starts a ping run after each stored list, keeps the favourites consistent with the list, picks a
// random server when none is selected, stores the user's choice, and checks the connection
// configuration that the orchestrator asks for before connecting. One per orchestrator.
//
// When it ends up with nothing to show (nothing saved, or an empty saved list, and the fetch failed
// or came back empty) it tells the main screen once and fetches again after a delay that starts at one second
// and doubles up to a minute; a list received from the backend resets it. Retrying at once would spin a core
// and fill the log while the network is down.
class ServersHelper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServersHelper)

public:
    using FailureContinuation = std::function<void(const std::optional<QString> &message)>;
    using SuccessContinuation = std::function<void(const ServerConfigModel &config)>;

    static inline const QString favouriteServerListKey = QStringLiteral("favouriteServerList");
    static inline const QString connectVPNWithAutoServerKey = QStringLiteral("connectVPNWithAutoServer");
    static inline const QString serverConfigDataKey = QStringLiteral("serverConfigData");
    static inline const QString certificateIssuerNameKey = QStringLiteral("certificateIssuerName");
    static inline const QString vpnLocalIdentifierKey = QStringLiteral("vpnLocalIdentifier");

    static constexpr std::chrono::milliseconds defaultFirstRetryDelay{1000};
    static constexpr std::chrono::milliseconds defaultMaximumRetryDelay{60000};

    // No storage and no delegate yet; a server catalogue service of its own.
    explicit ServersHelper(QObject *parent = nullptr);
    ~ServersHelper() override;

    const std::shared_ptr<UserPreferences> &storage() const { return m_storage; }
    void setStorage(std::shared_ptr<UserPreferences> storage);

    ServersAPIService *serversAPIService() const { return m_serversAPIService; }

    // Held weakly.
    ServersHelperDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ServersHelperDelegate *delegate) { m_delegate.reset(delegate); }

    void fetchServers();

    // The stored selection as it is in the current list; a random cached server, then stored, when
    // there is none or it left the list. Nothing is written when there is no server to pick.
    std::optional<ServerModel> selectedServer() const;
    void selectServer(const ServerModel &server);
    void setConnectedServer(const std::optional<ServerModel> &server);

    // Sorted by name.
    QList<ServerModel> favouriteServers() const;
    void addToFavourites(const ServerModel &server);
    void removeFromFavourites(const ServerModel &server);

    // Checks a connection-config reply: the configuration goes to `success`; a refusal goes to
    // `failure` with the message of its first error, when it has one.
    void handleConfigResponse(const ConnectionConfigResponseModel &reply, const FailureContinuation &failure,
                              const SuccessContinuation &success) const;
    // The connection-config request failed.
    void handleConfigFailure(const FailureContinuation &failure) const;

    // The delays of the fetch retries (the defaults above unless a test sets shorter ones).
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds maximum);
    // The delay the next retry would wait.
    std::chrono::milliseconds nextRetryDelay() const { return m_nextRetryDelay; }
    bool isRetryPending() const { return m_retryTimer.isActive(); }

private:
    void didReceiveServers(const std::optional<QList<ServerModel>> &servers);
    void didFailFetchingServers(NetworkError error);
    bool savedListIsEmpty() const;
    void scheduleRetry();
    void showUnavailability();
    void retryFetch();
    void showProgressWhenNothingCached() const;
    void storeFavourites(const QList<ServerModel> &favourites, const QString &doneLine);
    void removeUserDefaults(const QStringList &keys) const;

    std::shared_ptr<UserPreferences> m_storage;
    ServersAPIService *const m_serversAPIService;
    WeakDelegate<ServersHelperDelegate> m_delegate;

    QTimer m_retryTimer;
    std::chrono::milliseconds m_firstRetryDelay = defaultFirstRetryDelay;
    std::chrono::milliseconds m_maximumRetryDelay = defaultMaximumRetryDelay;
    std::chrono::milliseconds m_nextRetryDelay = defaultFirstRetryDelay;
    bool m_unavailabilityShown = false;
};
