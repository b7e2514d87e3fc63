#include "ping/PingManager.h"

#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "base/ServerAddress.h"
#include "ping/PingBatch.h"
#include "ping/PingRunResults.h"
#include "storage/UserPreferences.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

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

// False when the application is going down, or when no ping has ended within the limit.
bool waitForOnePing(QSemaphore &pingsEnded, std::chrono::milliseconds limit)
{
    for (std::chrono::milliseconds waited{0}; waited < limit; waited += shutdownPollInterval) {
        if (applicationIsQuitting.load())
            return false;
        if (pingsEnded.tryAcquire(1, static_cast<int>(shutdownPollInterval.count())))
            return true;
    }
    return false;
}

bool isMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

// One run. It is set up on the probing thread before any ping starts; the pings' results are recorded
// on the main thread, and the probing thread reads them after the last ping has been counted.
struct PingManager::Run
{
    explicit Run(QList<ServerModel> servers)
        : results(std::move(servers))
    {}

    PingRunResults results;
    // Released once per ping that has ended.
    QSemaphore pingsEnded;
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

void PingManager::setMaxPingsInFlight(int count)
{
    const QMutexLocker locker(&m_mutex);
    m_maxPingsInFlight = std::max(count, 1);
}

QList<ServerPingModel> PingManager::pings() const
{
    const QMutexLocker locker(&m_mutex);
    return m_pings;
}

QString PingManager::hostToPing(const QString &ip)
{
    const std::optional<ServerAddress> address = ServerAddress::parse(ip);
    return address ? address->host : QString();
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
    std::chrono::milliseconds bound;
    int maxInFlight = 0;
    {
        const QMutexLocker locker(&m_mutex);
        source = m_source;
        bound = m_perServerBound;
        maxInFlight = m_maxPingsInFlight;
    }
    const QList<ServerModel> servers = source ? source() : QList<ServerModel>();
    if (servers.isEmpty())
        return;

    const auto run = std::make_shared<Run>(servers);
    for (qsizetype index = 0; index < servers.size(); ++index) {
        const QString host = hostToPing(servers.at(index).ip);
        // A server without a host is not pinged: it still gets its entry, without a level.
        if (!host.isEmpty())
            run->results.addPing(index, host);
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [run, bound, maxInFlight] { startPings(run, bound, maxInFlight); },
        Qt::QueuedConnection);
    if (!waitForEveryPing(*run, bound))
        return;
    {
        const QMutexLocker locker(&m_mutex);
        m_pings = run->results.levels();
    }
    NotificationCenter::instance().post(QString(NotificationName::newPings));
}

void PingManager::startPings(const std::shared_ptr<Run> &run, std::chrono::milliseconds bound,
                             int maxInFlight)
{
    auto *const batch = new PingBatch(
        run->results.hosts(), bound, maxInFlight,
        [run](qsizetype ping, const std::optional<QString> &milliseconds) {
            run->results.record(ping, milliseconds);
            run->pingsEnded.release();
        },
        QCoreApplication::instance());
    QObject::connect(batch, &PingBatch::finished, batch, &QObject::deleteLater);
    batch->start();
}

// Every ping ends within its bound of its own start and the next one starts as one ends, so while the
// main loop runs, no bound passes without a ping ending.
bool PingManager::waitForEveryPing(Run &run, std::chrono::milliseconds bound)
{
    for (qsizetype ended = 0; ended < run.results.hosts().size(); ++ended) {
        if (!waitForOnePing(run.pingsEnded, bound + mainLoopSilenceLimit))
            return false;
    }
    return true;
}
