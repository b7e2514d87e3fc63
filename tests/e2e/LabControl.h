#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The VPN lab around the client under test, worked from outside the client: the sandbox backend's
// admin listener, the client namespace's link, and what the client's IKE daemon has up, as swanctl
// reports it. Every call waits for its command with a bound. Needs the lab's environment (lab.env and
// ULVEX_LAB_SCRIPT), as the journeys' launcher provides it.
class LabControl final
{
public:
    struct TunnelSa
    {
        QString uniqueId;
        QString state;
        QString remoteAddress;
        QString virtualAddress;
    };

    LabControl() = delete;

    static std::optional<QJsonValue> admin(const QString &method, const QString &path,
                                           const QByteArray &body = QByteArray());
    // Every token of that kind ("access", "refresh" or "all") issued so far stops working.
    static bool expireTokens(const QString &kind);
    // The backend's request log for one path.
    static QJsonArray requests(const QString &path);

    static bool cutClientLink();
    static bool mendClientLink();

    // The client daemon's IKE SAs.
    static QList<TunnelSa> clientSas();
    // The one established SA, when there is exactly one.
    static std::optional<TunnelSa> establishedSa();

    static QString setting(const char *name);

private:
    static std::optional<QByteArray> run(const QString &program, const QStringList &arguments);
};
