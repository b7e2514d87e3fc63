#include "ping/PingManager.h"

#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "diagnostics/LogService.h"
#include "ping/SimplePing.h"
#include "ping/SimplePingClient.h"
#include "storage/UserPreferences.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

// How often a waiting run looks whether the application is going down.
constexpr std::chrono::milliseconds shutdownPollInterval{50};
// Beyond its own bound a ping ends on the main thread; a run that hears nothing for this long more
// has lost the main event loop and gives up rather than hold its thread for ever.
constexpr std::chrono::milliseconds mainLoopSilenceLimit{30000};

std::atomic<bool> applicationIsQuitting{false};

void markQuitting()
{
    applicationIsQuitting.store(true);
}

// Set when the process exits without leaving the event loop (exit() from a menu action): static objects
// are destroyed in reverse order of creation, so this one, created when the first run starts, stops a
// waiting run before the services created earlier (log, notification centre) are torn down.
struct ExitWatch
{
    ExitWatch() = default;
    ~ExitWatch() { markQuitting(); }
    Q_DISABLE_COPY_MOVE(ExitWatch)
};

// Every way the application can end stops a run that is waiting: leaving the event loop, destroying
// the application object without it, and exit().
void watchApplicationEnd(QCoreApplication *application)
{
    static ExitWatch exitWatch;
    static QCoreApplication *watched = nullptr;
    static QMutex mutex;
    const QMutexLocker locker(&mutex);
    if (watched == application)
        return;
    watched = application;
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, &markQuitting,
                     Qt::DirectConnection);
    qAddPostRoutine(&markQuitting);
}

bool isMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

// One run: the completions append on the main thread, the probing thread reads after the last signal.
struct PingManager::Run
{
    QSemaphore completed;
    QList<ServerPingModel> results;
};

PingManager &PingManager::instance()
{
    // Never destroyed: a run on a pool thread may still be returning while the process exits.
    static PingManager *const manager = new PingManager(&PingManager::cachedServersByCity);
    return *manager;
}

PingManager::PingManager(ServerSource source)
    : m_source(std::move(source))
{}

PingManager::~PingManager() = default;

QList<ServerModel> PingManager::cachedServersByCity()
{
    QList<ServerModel> servers = UserPreferences().allSavedServers().value_or(QList<ServerModel>());
    std::stable_sort(servers.begin(), servers.end(), [](const ServerModel &left, const ServerModel &right) {
        return left.city < right.city;
    });
    return servers;
}

void PingManager::setServerSource(ServerSource source)
{
    const QMutexLocker locker(&m_mutex);
    m_source = std::move(source);
}

void PingManager::setPerServerBound(std::chrono::milliseconds bound)
{
    const QMutexLocker locker(&m_mutex);
    m_perServerBound = bound;
}

QList<ServerPingModel> PingManager::pings() const
{
    const QMutexLocker locker(&m_mutex);
    return m_pings;
}

QString PingManager::hostToPing(const QString &ip)
{
    const QStringList pieces = ip.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

void PingManager::pingAllServersInBackground()
{
    QThreadPool::globalInstance()->start([this] { pingAllServers(); });
}

void PingManager::pingAllServers()
{
    QCoreApplication *application = QCoreApplication::instance();
    Q_ASSERT_X(!isMainThread(), "PingManager::pingAllServers", "a run blocks its thread: never the main one");
    if (!application || isMainThread() || applicationIsQuitting.load())
        return;
    watchApplicationEnd(application);
    {
        const QMutexLocker locker(&m_mutex);
        if (m_running) {
            m_rerunRequested = true;
            return;
        }
        m_running = true;
    }
    for (;;) {
        runOnce();
        const QMutexLocker locker(&m_mutex);
        if (!m_rerunRequested || applicationIsQuitting.load()) {
            m_running = false;
            m_rerunRequested = false;
            return;
        }
        m_rerunRequested = false;
    }
}

void PingManager::runOnce()
{
    ServerSource source;
    {
        const QMutexLocker locker(&m_mutex);
        source = m_source;
    }
    const QList<ServerModel> servers = source ? source() : QList<ServerModel>();
    if (servers.isEmpty())
        return;

    const auto run = std::make_shared<Run>();
    for (const ServerModel &server : servers) {
        const QString host = hostToPing(server.ip);
        if (host.isEmpty()) {
            // Nothing to ping: the server still gets its entry, without a level.
            run->results.append({server.id, SignalLevelType::none});
            continue;
        }
        if (!pingServer(run, server, host))
            return;
    }
    {
        const QMutexLocker locker(&m_mutex);
        m_pings = run->results;
    }
    NotificationCenter::instance().post(QString(NotificationName::newPings));
}

bool PingManager::pingServer(const std::shared_ptr<Run> &run, const ServerModel &server, const QString &host)
{
    std::chrono::milliseconds bound;
    {
        const QMutexLocker locker(&m_mutex);
        bound = m_perServerBound;
    }
    auto completion = [run, id = server.id, city = server.city,
                       ip = server.ip](const std::optional<QString> &milliseconds) {
        const SignalLevelType level = signalLevelForPing(milliseconds);
        if (const std::optional<qint64> value = milliseconds ? decimalInteger(*milliseconds) : std::nullopt)
            log(city + QLatin1Char('/') + ip + QLatin1String(" -> ping: ") + QString::number(*value) +
                QLatin1String(" ms"));
        run->results.append({id, level});
        run->completed.release();
    };
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [host, bound, completion] { startPing(host, bound, completion); },
        Qt::QueuedConnection);

    const auto giveUpAfter = bound + mainLoopSilenceLimit;
    for (std::chrono::milliseconds waited{0}; waited < giveUpAfter; waited += shutdownPollInterval) {
        if (run->completed.tryAcquire(1, static_cast<int>(shutdownPollInterval.count())))
            return true;
        if (applicationIsQuitting.load())
            return false;
    }
    return false;
}

void PingManager::startPing(const QString &host, std::chrono::milliseconds bound,
                            std::function<void(const std::optional<QString> &)> completion)
{
    // A ping of an abandoned run may still be waiting; it ends now, without a level.
    static SimplePingClient::ResultCallback previous;
    if (previous)
        previous(std::nullopt);

    auto finished = std::make_shared<bool>(false);
    SimplePingClient::ResultCallback once =
        [finished, completion = std::move(completion)](const std::optional<QString> &milliseconds) {
            if (*finished)
                return;
            *finished = true;
            completion(milliseconds);
        };
    previous = once;

    const std::shared_ptr<SimplePingClient> &client = SimplePingClient::instance();
    client->setResultCallback(once);
    const auto pinger = std::make_shared<SimplePing>(host);
    client->setPingClinet(pinger);
    pinger->setDelegate(client);
    QTimer::singleShot(bound, pinger.get(), [pinger = pinger.get(), once] {
        pinger->stop();
        once(std::nullopt);
    });
    pinger->start();
}
