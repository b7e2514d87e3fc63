/*
 * Pings an address on a timer and emits lost() once answers stop for too long. The Replies
 * delegate forwards the pinger's callbacks into the check, and stop() detaches it so that later
 * callbacks do nothing. Each tick first reads the answers waiting in the socket, then tests the
 * deadline, then sends the next ping. stop() clears all state, so start() begins again from
 * scratch.
 */
#include "vpn/TunnelLivenessCheck.h"

#include "diagnostics/LogService.h"
#include "ping/SimplePing.h"
#include "ping/SimplePingDelegate.h"
#include "ping/SimplePingError.h"

// The pinger's delegate: it outlives the check only while a pinger call is on the stack.
class TunnelLivenessCheck::Replies final : public SimplePingDelegate
{
public:
    explicit Replies(TunnelLivenessCheck *check)
        : m_check(check)
    {}

    void detach() { m_check = nullptr; }

    void didStartWithAddress(SimplePing &, const QByteArray &) override
    {
        if (m_check)
            m_check->ready();
    }

    void didFailWithError(SimplePing &, const SimplePingError &error) override
    {
        if (m_check)
            m_check->failed(error.description());
    }

    void didReceivePingResponsePacket(SimplePing &, const QByteArray &, quint16) override
    {
        if (m_check)
            m_check->answered();
    }

private:
    TunnelLivenessCheck *m_check;
};

TunnelLivenessCheck::TunnelLivenessCheck(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &TunnelLivenessCheck::tick);
}

TunnelLivenessCheck::~TunnelLivenessCheck()
{
    stop();
}

void TunnelLivenessCheck::start(const QString &address)
{
    stop();
    m_replies = std::make_shared<Replies>(this);
    m_pinger = std::make_shared<SimplePing>(address);
    m_pinger->setDelegate(m_replies);
    m_pinger->setReportsOnArrival(false);
    m_pinger->start();
    // Sending waits for ready(), which sends the first ping at once instead of at the next tick.
    m_timer.start(m_timing.interval);
}

void TunnelLivenessCheck::stop()
{
    m_timer.stop();
    // Detaching comes before the pinger is released, so any callback the pinger still makes finds
    // no check.
    if (m_replies)
        m_replies->detach();
    if (m_pinger)
        m_pinger->stop();
    m_pinger.reset();
    m_replies.reset();
    m_socketReady = false;
    m_lastAnswer.reset();
}

void TunnelLivenessCheck::tick()
{
    m_pinger->readPendingDatagrams();
    // Reading may report a failure that has already called stop().
    if (!isRunning())
        return;
    // With the default 8000 ms, an answer at time t followed by silence emits lost() at the first
    // tick at or after t + 8000 ms.
    if (m_lastAnswer && std::chrono::steady_clock::now() - *m_lastAnswer >= m_timing.deadAfter) {
        stop();
        Q_EMIT lost();
        return;
    }
    if (m_socketReady)
        m_pinger->sendPingWithData();
}

void TunnelLivenessCheck::ready()
{
    m_socketReady = true;
    m_pinger->sendPingWithData();
}

void TunnelLivenessCheck::answered()
{
    // m_lastAnswer is empty only before the first answer since start(), so this logs once per
    // start.
    if (!m_lastAnswer)
        log(QStringLiteral("the VPN tunnel is checked by pings to %1").arg(m_pinger->hostName()));
    // Answers are read only on ticks, so the socket's arrival time is used when it gives one.
    m_lastAnswer = m_pinger->datagramArrival().value_or(std::chrono::steady_clock::now());
}

void TunnelLivenessCheck::failed(const QString &why)
{
    log(QStringLiteral("the VPN tunnel cannot be checked by pings - %1").arg(why));
    stop();
}
