#include "ping/SimplePingClient.h"

#include "ping/SimplePing.h"

#include <algorithm>

QString SimplePingClient::millisecondsText(std::chrono::duration<double> elapsed)
{
    return QString::asprintf("%.f", elapsed.count() * 1000.0);
}

void SimplePingClient::report(const std::optional<QString> &milliseconds) const
{
    if (m_resultCallback)
        m_resultCallback(milliseconds);
}

void SimplePingClient::didStartWithAddress(SimplePing &pinger, const QByteArray &)
{
    pinger.sendPingWithData();
}

void SimplePingClient::didFailWithError(SimplePing &, const SimplePingError &)
{
    report(std::nullopt);
}

void SimplePingClient::didSendPacket(SimplePing &, const QByteArray &, quint16)
{
    m_dateReference = Clock::now();
}

void SimplePingClient::didFailToSendPacket(SimplePing &pinger, const QByteArray &, quint16,
                                           const SimplePingError &)
{
    pinger.stop();
    report(std::nullopt);
}

void SimplePingClient::didReceivePingResponsePacket(SimplePing &pinger, const QByteArray &, quint16)
{
    // When the reply arrived, not when the event loop got round to it: other pings in flight keep the
    // main thread busy, and that must not lengthen this one.
    const Clock::time_point arrival = pinger.datagramArrival().value_or(Clock::now());
    pinger.stop();
    if (!m_dateReference) {
        report(std::nullopt);
        return;
    }
    // The send is stamped once the send call has returned, and on loopback the reply can arrive before.
    report(millisecondsText(std::max(arrival - *m_dateReference, Clock::duration::zero())));
}

void SimplePingClient::didReceiveUnexpectedPacket(SimplePing &pinger, const QByteArray &)
{
    pinger.stop();
    report(std::nullopt);
}
