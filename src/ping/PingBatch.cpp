#include "ping/PingBatch.h"

#include "ping/SimplePing.h"
#include "ping/SimplePingClient.h"

#include <QScopedValueRollback>

#include <algorithm>

PingBatch::PingBatch(QStringList hosts, std::chrono::milliseconds perPingBound, int maxInFlight,
                     ResultHandler resultHandler, QObject *parent)
    : QObject(parent)
    , m_hosts(std::move(hosts))
    , m_perPingBound(perPingBound)
    , m_maxInFlight(std::max(maxInFlight, 1))
    , m_resultHandler(std::move(resultHandler))
{
    m_boundTimer.setSingleShot(true);
    m_boundTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_boundTimer, &QTimer::timeout, this, &PingBatch::endOverduePings);
}

// Pings still in flight end with their pingers, unreported: nobody waits for them any more.
PingBatch::~PingBatch() = default;

void PingBatch::start()
{
    if (m_hosts.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    startMore();
}

void PingBatch::startMore()
{
    // A ping that fails while being started ends inside startPing(); this loop then fills its place.
    if (m_starting)
        return;
    const QScopedValueRollback starting(m_starting, true);
    while (m_nextToStart < m_hosts.size() && std::ssize(m_inFlight) < m_maxInFlight)
        startPing(m_nextToStart++);
    armBoundTimer();
}

void PingBatch::startPing(qsizetype position)
{
    const auto client = std::make_shared<SimplePingClient>();
    const auto pinger = std::make_shared<SimplePing>(m_hosts.at(position));
    client->setResultCallback(
        [this, position](const std::optional<QString> &milliseconds) { finishPing(position, milliseconds); });
    client->setPingClinet(pinger);
    pinger->setDelegate(client);
    m_inFlight.emplace(position, InFlight{client, QDeadlineTimer(m_perPingBound, Qt::PreciseTimer)});
    pinger->start();
}

void PingBatch::finishPing(qsizetype position, const std::optional<QString> &milliseconds)
{
    const auto found = m_inFlight.find(position);
    // The first of the answer, a failure and the bound decides; whatever comes after it is too late.
    if (found == m_inFlight.end())
        return;
    // Kept until this function returns: the pinger may be the caller.
    const std::shared_ptr<SimplePingClient> client = std::move(found->second.client);
    m_inFlight.erase(found);
    client->pingClinet()->stop();
    ++m_finishedCount;
    m_resultHandler(position, milliseconds);
    startMore();
    if (m_finishedCount == m_hosts.size())
        Q_EMIT finished();
}

void PingBatch::endOverduePings()
{
    while (!m_inFlight.empty() && m_inFlight.begin()->second.bound.hasExpired())
        finishPing(m_inFlight.begin()->first, std::nullopt);
    armBoundTimer();
}

void PingBatch::armBoundTimer()
{
    if (m_inFlight.empty()) {
        m_boundTimer.stop();
        return;
    }
    // Rounded up: a timer that fired before the deadline would only have to be armed again.
    const auto remaining = m_inFlight.begin()->second.bound.remainingTimeAsDuration();
    m_boundTimer.start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
}
