#pragma once

#include <QByteArray>
#include <QtGlobal>

class SimplePing;
struct SimplePingError;

// What a pinger tells its delegate. Every operation does nothing unless overridden, so a delegate
// implements only what it needs. The pinger is always passed first.
class SimplePingDelegate
{
public:
    virtual ~SimplePingDelegate() = default;

    // The socket is open and watched; the address is the chosen socket address. Sending may start.
    virtual void didStartWithAddress(SimplePing &pinger, const QByteArray &address);
    // A fatal failure; the pinger has already stopped.
    virtual void didFailWithError(SimplePing &pinger, const SimplePingError &error);
    virtual void didSendPacket(SimplePing &pinger, const QByteArray &packet, quint16 sequenceNumber);
    // The send failed or was short; the pinger keeps running.
    virtual void didFailToSendPacket(SimplePing &pinger, const QByteArray &packet, quint16 sequenceNumber,
                                     const SimplePingError &error);
    // A valid echo reply to this pinger; the packet starts at the ICMP header.
    virtual void didReceivePingResponsePacket(SimplePing &pinger, const QByteArray &packet,
                                              quint16 sequenceNumber);
    // Any other datagram, exactly as received.
    virtual void didReceiveUnexpectedPacket(SimplePing &pinger, const QByteArray &packet);

protected:
    SimplePingDelegate() = default;
    SimplePingDelegate(const SimplePingDelegate &) = default;
    SimplePingDelegate &operator=(const SimplePingDelegate &) = default;
};
