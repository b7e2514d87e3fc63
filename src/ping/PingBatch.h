#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class SimplePingClient;

// Pings a list of hosts with one echo request each, at most maxInFlight at a time, and reports every
// host's result by its position in the list: the round trip in whole milliseconds as text, or nothing.
//
// Each ping has its own pinger, identifier, socket and delegate, and counts as in flight from the start
// of its resolution until it ends, so there are never more than maxInFlight requests on the wire. A new
// ping starts only when one has ended: the run is paced by the answers and the bounds, never a burst
// beyond the cap. A ping ends at its first datagram or failure, or when its bound, counted from its own
// start, runs out; a host that answers later counts as silent.
//
// Lives on the thread whose event loop the pingers use (the main thread); reports there.
class PingBatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PingBatch)

public:
    using ResultHandler = std::function<void(qsizetype position, const std::optional<QString> &milliseconds)>;

    PingBatch(QStringList hosts, std::chrono::milliseconds perPingBound, int maxInFlight,
              ResultHandler resultHandler, QObject *parent = nullptr);
    ~PingBatch() override;

    // Starts the first pings; the others follow as earlier ones end. Once only.
    void start();

Q_SIGNALS:
    // Every host has its result.
    void finished();

private:
    struct InFlight
    {
        // Keeps the pinger alive.
        std::shared_ptr<SimplePingClient> client;
        QDeadlineTimer bound;
    };

    void startMore();
    void startPing(qsizetype position);
    void finishPing(qsizetype position, const std::optional<QString> &milliseconds);
    void endOverduePings();
    void armBoundTimer();

    const QStringList m_hosts;
    const std::chrono::milliseconds m_perPingBound;
    const qsizetype m_maxInFlight;
    const ResultHandler m_resultHandler;
    // By position. Pings start in list order with equal bounds, so the first one is the next to run out.
    std::map<qsizetype, InFlight> m_inFlight;
    QTimer m_boundTimer;
    qsizetype m_nextToStart = 0;
    qsizetype m_finishedCount = 0;
    bool m_starting = false;
};
