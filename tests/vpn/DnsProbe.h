#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

class LabEnvironment;

// DNS as the lab's tests see it: one A query over UDP, answered or not, and the name servers a
// resolv.conf names.
class DnsProbe final
{
public:
    DnsProbe() = delete;

    // A name of its own for each call under the given domain: its query is told apart from every
    // other in a server's record.
    static QString uniqueName(const QString &domain);

    // The first address of the server's answer to an A query for the name; nothing when no answer
    // came within the bound or it held no address. The event loop runs meanwhile.
    static std::optional<QHostAddress> resolve(const QHostAddress &server, const QString &name,
                                               int boundMs = 5000);

    // The addresses of the "nameserver" lines, in their order.
    static QStringList nameservers(const QByteArray &resolvConf);

    // Asks the lab's tunnel DNS server for a fresh name: what went wrong, or nothing when it
    // answered with the lab's internet address and recorded the query as coming from the given
    // source (the tunnel's virtual address: the query went through the tunnel).
    static std::optional<QString> failureOfQueryFrom(const LabEnvironment &lab, const QString &source);
};
