#pragma once

#include <QString>

#include <optional>

// A server's address as the service writes it: an IPv4 or IPv6 address or a host name, with an
// optional port ("10.1.2.3:500", "[2001:db8::7]:500"). Anything else is no address: it is neither
// pinged nor handed to the IKE daemon.
struct ServerAddress final
{
    // The address or host name without brackets or port.
    QString host;
    // Zero when none was given.
    quint16 port = 0;

    static std::optional<ServerAddress> parse(const QString &text);
};
