/*
 * Gives every delegate callback an empty default body, so a subclass overrides only the events it
 * handles and ignores the rest.
 */
#include "ping/SimplePingDelegate.h"

void SimplePingDelegate::didStartWithAddress(SimplePing &, const QByteArray &) {}

void SimplePingDelegate::didFailWithError(SimplePing &, const SimplePingError &) {}

void SimplePingDelegate::didSendPacket(SimplePing &, const QByteArray &, quint16) {}

// A failed send leaves the pinger running, and this default lets it go on; a delegate that wants
// to give up must stop it itself.
void SimplePingDelegate::didFailToSendPacket(SimplePing &, const QByteArray &, quint16,
                                             const SimplePingError &)
{}

void SimplePingDelegate::didReceivePingResponsePacket(SimplePing &, const QByteArray &, quint16) {}

void SimplePingDelegate::didReceiveUnexpectedPacket(SimplePing &, const QByteArray &) {}
