#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The VPN lab around the client under test, worked from outside the client: the sandbox backend's
// admin listener, the client's link, and the tunnel that is up. A journey on the IKE daemon runs as
// root in the client namespace: the lab's script does the work and swanctl tells the tunnel. A
// journey on NetworkManager runs as the unprivileged lab user on the lab's desktop: the lab's
// control FIFO does the root work and NetworkManager tells the tunnel (its active connection of the
// client's connection). Every call waits for its command with a bound. Needs the lab's environment
// (lab.env and ULVEX_LAB_SCRIPT), as the journeys' launcher provides it.
class LabControl final
{
public:
    // One tunnel: on NetworkManager the unique id is the active connection's object path, and
    // the state "ESTABLISHED" once it is activated.
    struct TunnelSa
    {
        QString uniqueId;
        QString state;
        QString remoteAddress;
        QString virtualAddress;
    };

    // The journey runs on NetworkManager, as the lab's desktop user.
    static bool onDesktop();

    LabControl() = delete;

    static std::optional<QJsonValue> admin(const QString &method, const QString &path,
                                           const QByteArray &body = QByteArray());
    // Every token of that kind ("access", "refresh" or "all") issued so far stops working.
    static bool expireTokens(const QString &kind);
    // The backend's request log for one path.
    static QJsonArray requests(const QString &path);

    static bool cutClientLink();
    static bool mendClientLink();

    // The tunnels of the client's connection.
    static QList<TunnelSa> clientSas();
    // The one established SA, when there is exactly one.
    static std::optional<TunnelSa> establishedSa();

    static QString setting(const char *name);

    // Takes the tunnel down outside the client, as the desktop's menu does (nmcli connection down).
    static bool stopTunnelOutside();

private:
    static std::optional<QByteArray> lab(const QStringList &arguments);
    static std::optional<QByteArray> run(const QString &program, const QStringList &arguments);
    static QList<TunnelSa> desktopTunnels();
};
