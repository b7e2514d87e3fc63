#pragma once

#include "ping/SimplePingDelegate.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The delegate of one ping: sends one request as soon as the socket is open and turns the first
// datagram or failure into one result, the round trip in whole milliseconds as text, or nothing.
// One per ping in flight, so pings side by side keep their times apart; used on the main thread only.
// Held by std::shared_ptr because pingers hold their delegate weakly.
class SimplePingClient final : public SimplePingDelegate
{
public:
    using ResultCallback = std::function<void(const std::optional<QString> &milliseconds)>;
    using Clock = std::chrono::steady_clock;

    SimplePingClient() = default;

    void setResultCallback(ResultCallback callback) { m_resultCallback = std::move(callback); }
    // Keeps the pinger alive while it works.
    void setPingClinet(std::shared_ptr<SimplePing> pinger) { m_pingClinet = std::move(pinger); }
    const std::shared_ptr<SimplePing> &pingClinet() const { return m_pingClinet; }
    std::optional<Clock::time_point> dateReference() const { return m_dateReference; }

    // A duration as whole milliseconds, rounded as printf's "%.f" rounds.
    static QString millisecondsText(std::chrono::duration<double> elapsed);

    void didStartWithAddress(SimplePing &pinger, const QByteArray &address) override;
    void didFailWithError(SimplePing &pinger, const SimplePingError &error) override;
    void didSendPacket(SimplePing &pinger, const QByteArray &packet, quint16 sequenceNumber) override;
    void didFailToSendPacket(SimplePing &pinger, const QByteArray &packet, quint16 sequenceNumber,
                             const SimplePingError &error) override;
    void didReceivePingResponsePacket(SimplePing &pinger, const QByteArray &packet,
                                      quint16 sequenceNumber) override;
    void didReceiveUnexpectedPacket(SimplePing &pinger, const QByteArray &packet) override;

private:
    void report(const std::optional<QString> &milliseconds) const;

    ResultCallback m_resultCallback;
    std::shared_ptr<SimplePing> m_pingClinet;
    std::optional<Clock::time_point> m_dateReference;
};
