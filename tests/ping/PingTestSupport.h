#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the ping tests need from their surroundings.
namespace PingTestSupport {

// Set by run-in-netns.sh: the test runs in its own network namespace with ping sockets allowed and
// 192.0.2.0/24 routed to a loopback device that never answers.
bool inPrivateNetworkNamespace();

// Whether this process may open an ICMP ping socket of the family (AF_INET or AF_INET6).
bool canOpenPingSocket(int family);

// The reason to give when a test needs real pings and cannot have them.
QString pingSkipReason();

// Sends an ICMP message from a raw socket to the loopback address of the family; needs CAP_NET_RAW.
bool sendRawIcmp(int family, const QByteArray &message);

// The identifiers (local ports) of the ping sockets open in this network namespace, as the kernel
// lists them; in the test namespace these are the test's own.
QList<quint16> openPingSocketIdentifiers();

// The receive memory the kernel charges for datagrams waiting to be read in this namespace's ping
// socket bound to the identifier: 0 when none wait, -1 when no such socket is open.
qint64 queuedBytes(quint16 identifier);

} // namespace PingTestSupport
