#pragma once

#include "api/models/ServerModel.h"
#include "ping/ServerPingModel.h"

#include <QList>
#include <QMutex>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Measures the round trip to every server with one ICMP echo request each and publishes the signal
// levels as `pings`, announced by "NewPings" once per run.
//
// A run blocks the thread that calls pingAllServers() (never the main thread) while the pingers work on
// the main thread, up to maxPingsInFlight of them at a time, so that a long list with silent servers
// among it takes seconds rather than a second per silent server. Each server gets at most
// perServerBound from the start of its own ping; a server that neither answers nor fails by then counts
// as failed. The levels, and the log lines of the answers, come in list order whatever order the
// answers arrive in. Runs never overlap: a run requested while one is going is queued, once, and starts
// when the current one ends with the server list of that moment, so the published levels always follow
// the latest list. Quitting the application ends a run at once without publishing.
class PingManager final
{
    Q_DISABLE_COPY_MOVE(PingManager)

public:
    // The servers to measure, in order.
    using ServerSource = std::function<QList<ServerModel>()>;

    // The servers saved in the server cache, sorted ascending by city (the coordinator's `servers`);
    // the source of the process-wide manager unless the coordinator sets its own.
    static QList<ServerModel> cachedServersByCity();

    static constexpr std::chrono::milliseconds defaultPerServerBound{1000};
    // At most this many requests are on the wire at once. Enough that a list of 1,000 servers with a
    // tenth of them silent ends within about two bounds, and replies rather than a timer set the pace:
    // 64 requests of 84 bytes are about 5 KiB outstanding.
    static constexpr int defaultMaxPingsInFlight = 64;

    // The process-wide manager.
    static PingManager &instance();

    explicit PingManager(ServerSource source = {});
    ~PingManager();

    void setServerSource(ServerSource source);
    void setPerServerBound(std::chrono::milliseconds bound);
    // 1 pings one server after the other.
    void setMaxPingsInFlight(int count);

    // The levels of the last completed run, one per server in list order; safe from any thread.
    QList<ServerPingModel> pings() const;

    // Measures all servers, then replaces `pings` and posts "NewPings" on this thread. Returns at once
    // when the list is empty, or after queueing a second run when one is already going.
    void pingAllServers();
    // Runs pingAllServers() on a thread of the global thread pool.
    void pingAllServersInBackground();

    // The host to ping for a server address (brackets and port taken off); empty for a text that is
    // no address or host name.
    static QString hostToPing(const QString &ip);

private:
    struct Run;

    void runOnce();
    static void startPings(const std::shared_ptr<Run> &run, std::chrono::milliseconds bound, int maxInFlight);
    static bool waitForEveryPing(Run &run, std::chrono::milliseconds bound);

    mutable QMutex m_mutex;
    ServerSource m_source;
    std::chrono::milliseconds m_perServerBound = defaultPerServerBound;
    int m_maxPingsInFlight = defaultMaxPingsInFlight;
    QList<ServerPingModel> m_pings;
    bool m_running = false;
    bool m_rerunRequested = false;
};
