/*
 * Gives each callback of SimplePingDelegateNew an empty default body, with the same events as
 * SimplePingDelegate but SimplePingNew passed as the pinger.
 */
#include "ping/SimplePingDelegateNew.h"

void SimplePingDelegateNew::didStartWithAddress(SimplePingNew &, const QByteArray &) {}

void SimplePingDelegateNew::didFailWithError(SimplePingNew &, const SimplePingError &) {}

void SimplePingDelegateNew::didSendPacket(SimplePingNew &, const QByteArray &, quint16) {}

// The parameters are unnamed, which keeps unused-parameter warnings quiet in these empty bodies.
void SimplePingDelegateNew::didFailToSendPacket(SimplePingNew &, const QByteArray &, quint16,
                                                const SimplePingError &)
{}

void SimplePingDelegateNew::didReceivePingResponsePacket(SimplePingNew &, const QByteArray &, quint16) {}

void SimplePingDelegateNew::didReceiveUnexpectedPacket(SimplePingNew &, const QByteArray &) {}
