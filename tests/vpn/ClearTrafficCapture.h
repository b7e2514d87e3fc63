#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// Watches what leaves through a network interface outside any tunnel (a packet socket: root only).
// Packets to the VPN server itself, IPv6's link-local and multicast traffic and neighbour discovery
// are expected there; anything else that leaves in clear is a leak.
class ClearTrafficCapture final
{
    Q_DISABLE_COPY_MOVE(ClearTrafficCapture)

public:
    ClearTrafficCapture(const QString &interface, const QHostAddress &server);
    ~ClearTrafficCapture();

    bool isOpen() const { return m_socket >= 0; }
    // The packets captured since the last call that left in clear, as "destination protocol".
    QStringList takeLeaks();

private:
    bool expected(const QHostAddress &destination) const;

    int m_socket = -1;
    QHostAddress m_server;
};
