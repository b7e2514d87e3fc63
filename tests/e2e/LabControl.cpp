/*
 * Drives the lab from outside the client along two routes chosen by onDesktop. As root, commands
 * go straight to the lab script through run, and tunnel state comes from parsing swanctl's
 * listing. As another user, commands go through LabControlChannel in the lab directory, and tunnel
 * state is read from NetworkManager over the system D-Bus. admin wraps the script's admin command
 * and parses its JSON answer, and expireTokens and requests build on it. clientSas and
 * establishedSa give the same TunnelSa records on both routes.
 */
#include "LabControl.h"

#include "LabControlChannel.h"
#include "vpn/networkmanager/NetworkManagerBus.h"
#include "vpn/networkmanager/NetworkManagerNames.h"
#include "vpn/networkmanager/NetworkManagerProfile.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace {

// Bound in milliseconds for each external command and each blocking D-Bus call; the desktop
// channel gets three times this.
constexpr int commandBoundMs = 30'000;

// Reads one property with the standard Properties.Get call; a reply without arguments gives an
// invalid QVariant, which callers turn into empty strings, zero or no paths.
QVariant networkManagerProperty(const QString &path, QLatin1StringView interface, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        NetworkManagerNames::service, path, NetworkManagerNames::propertiesInterface, QStringLiteral("Get"));
    get.setArguments({QString(interface), name});
    const QDBusMessage reply = QDBusConnection::systemBus().call(get, QDBus::Block, commandBoundMs);
    return reply.arguments().isEmpty()
               ? QVariant()
               : qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

} // namespace

bool LabControl::onDesktop()
{
    // Decides the route by effective user alone: any run that is not root is treated as the
    // desktop journey.
    return geteuid() != 0;
}

std::optional<QJsonValue> LabControl::admin(const QString &method, const QString &path,
                                            const QByteArray &body)
{
    QStringList arguments{QStringLiteral("admin"), method, path};
    // On the desktop route the body always takes one argument, either base64 or "-" when empty; as
    // root it is passed as UTF-8 text and left out when empty.
    if (onDesktop())
        arguments.append(body.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(body.toBase64()));
    else if (!body.isEmpty())
        arguments.append(QString::fromUtf8(body));
    const std::optional<QByteArray> answer = lab(arguments);
    if (!answer)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*answer, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("lab admin %s %s: not JSON: %s", qPrintable(method), qPrintable(path), answer->constData());
        return std::nullopt;
    }
    // QJsonDocument holds either an array or an object, so these two cases cover any parsed
    // answer.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

bool LabControl::expireTokens(const QString &kind)
{
    const QJsonObject request{{QStringLiteral("tokens"), kind}};
    // Sends {"tokens": kind}; any JSON answer at all counts as success.
    return admin(QStringLiteral("POST"), QStringLiteral("/expire"), QJsonDocument(request).toJson())
        .has_value();
}

QJsonArray LabControl::requests(const QString &path)
{
    QJsonArray matching;
    // A failed admin call gives an empty object here, so the result is then an empty array rather
    // than an error.
    const QJsonObject log =
        admin(QStringLiteral("GET"), QStringLiteral("/requests")).value_or(QJsonValue()).toObject();
    const QJsonArray all = log.value(QLatin1StringView("requests")).toArray();
    for (const QJsonValue &request : all) {
        if (request.toObject().value(QLatin1StringView("path")).toString() == path)
            matching.append(request);
    }
    return matching;
}

bool LabControl::cutClientLink()
{
    // The same lab action goes under a different command name on each route.
    return lab({onDesktop() ? QStringLiteral("cut-desktop") : QStringLiteral("cut-client")}).has_value();
}

bool LabControl::mendClientLink()
{
    return lab({onDesktop() ? QStringLiteral("mend-desktop") : QStringLiteral("mend-client")}).has_value();
}

bool LabControl::stopTunnelOutside()
{
    // nmcli runs directly as the current user on either route; only the lab script needs the
    // channel.
    return run(QStringLiteral("nmcli"), {QStringLiteral("connection"), QStringLiteral("down"),
                                         NetworkManagerProfile::connectionUuid()})
        .has_value();
}

// swanctl --list-sas prints each IKE SA as an unindented line "name: #id, STATE, IKEv2, ..." followed
// by indented lines, among them "remote 'id' @ address[port]" and "local 'id' @ address[port] [vip]".
QList<LabControl::TunnelSa> LabControl::clientSas()
{
    // The desktop route builds the list from NetworkManager instead of swanctl.
    if (onDesktop())
        return desktopTunnels();
    // Asks the daemon at the socket named by ULVEX_VICI_SOCKET; a failed run gives an empty
    // listing and so no SAs.
    const std::optional<QByteArray> listing =
        run(QStringLiteral("swanctl"), {QStringLiteral("--list-sas"), QStringLiteral("--uri"),
                                        QStringLiteral("unix://") + setting("ULVEX_VICI_SOCKET")});
    QList<TunnelSa> sas;
    // For example, "conn: #3, ESTABLISHED, IKEv2, ..." starts a record with uniqueId "3" and state
    // "ESTABLISHED", and the indented lines after it fill in its addresses.
    static const QRegularExpression ikeLine(QStringLiteral(R"(^\S+: #(\d+), (\w+), IKEv2)"));
    // Captures the text between "@ " and the "[" that opens the port.
    static const QRegularExpression remoteLine(QStringLiteral(R"(^\s+remote .* @ ([^\[\s]+)\[)"));
    // \S+ skips the address with its port, so only a line that ends in a bracketed virtual address
    // list matches.
    static const QRegularExpression localLine(QStringLiteral(R"(^\s+local .* @ \S+ \[([^\]]+)\])"));
    for (const QString &line : QString::fromUtf8(listing.value_or(QByteArray())).split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch ike = ikeLine.match(line); ike.hasMatch()) {
            sas.append(TunnelSa{ike.captured(1), ike.captured(2), QString(), QString()});
        } else if (const QRegularExpressionMatch remote = remoteLine.match(line);
                   remote.hasMatch() && !sas.isEmpty()) {
            sas.last().remoteAddress = remote.captured(1);
        } else if (const QRegularExpressionMatch local = localLine.match(line);
                   local.hasMatch() && !sas.isEmpty()) {
            // The IPv4 address first, then the IPv6 one when the server hands one out.
            sas.last().virtualAddress = local.captured(1).section(QLatin1Char(' '), 0, 0);
        }
    }
    return sas;
}

std::optional<LabControl::TunnelSa> LabControl::establishedSa()
{
    QList<TunnelSa> established;
    for (const TunnelSa &sa : clientSas()) {
        if (sa.state == QLatin1StringView("ESTABLISHED"))
            established.append(sa);
    }
    // Zero or several established SAs both give nullopt, so a journey never mistakes one of two
    // tunnels for the one it expects.
    return established.size() == 1 ? std::optional(established.first()) : std::nullopt;
}

// The active connection of the client's connection, its server and the tunnel's address.
QList<LabControl::TunnelSa> LabControl::desktopTunnels()
{
    using namespace NetworkManagerNames;
    QList<TunnelSa> tunnels;
    // Only the active connections whose Uuid is the client's profile count; other connections on
    // the machine are skipped.
    const QStringList active = NetworkManagerBus::objectPaths(
        networkManagerProperty(managerPath, managerInterface, QStringLiteral("ActiveConnections")));
    for (const QString &path : active) {
        if (networkManagerProperty(path, activeInterface, QStringLiteral("Uuid")).toString() !=
            NetworkManagerProfile::connectionUuid())
            continue;
        TunnelSa tunnel;
        tunnel.uniqueId = path;
        // Any state other than activated is reported as CONNECTING, so establishedSa picks only
        // fully activated connections.
        tunnel.state = networkManagerProperty(path, activeInterface, QStringLiteral("State")).toUInt() ==
                               static_cast<quint32>(ActiveState::activated)
                           ? QStringLiteral("ESTABLISHED")
                           : QStringLiteral("CONNECTING");
        const QString connection = networkManagerProperty(path, activeInterface, QStringLiteral("Connection"))
                                       .value<QDBusObjectPath>()
                                       .path();
        // GetSettings returns the nested settings map; the server's address is the "address" key
        // of the vpn section's data.
        QDBusMessage get = QDBusMessage::createMethodCall(service, connection, connectionInterface,
                                                          QStringLiteral("GetSettings"));
        NetworkManagerBus::Settings settings;
        QDBusConnection::systemBus()
                .call(get, QDBus::Block, commandBoundMs)
                .arguments()
                .value(0)
                .value<QDBusArgument>() >>
            settings;
        NetworkManagerBus::StringMap data;
        settings.value(QStringLiteral("vpn")).value(QStringLiteral("data")).value<QDBusArgument>() >> data;
        tunnel.remoteAddress = data.value(QStringLiteral("address"));
        const QString ip4 = networkManagerProperty(path, activeInterface, QStringLiteral("Ip4Config"))
                                .value<QDBusObjectPath>()
                                .path();
        // Skips an empty path and the bare "/" that NetworkManager gives when there is no IPv4
        // config.
        if (ip4.size() > 1) {
            QList<QVariantMap> addresses;
            networkManagerProperty(ip4, QLatin1StringView("org.freedesktop.NetworkManager.IP4Config"),
                                   QStringLiteral("AddressData"))
                    .value<QDBusArgument>() >>
                addresses;
            // The first address entry is taken as the tunnel's address.
            if (!addresses.isEmpty())
                tunnel.virtualAddress = addresses.constFirst().value(QStringLiteral("address")).toString();
        }
        tunnels.append(tunnel);
    }
    return tunnels;
}

// A command of the lab's script: run as root, or asked through the lab's control FIFO by the lab user.
std::optional<QByteArray> LabControl::lab(const QStringList &arguments)
{
    if (!onDesktop())
        return run(setting("ULVEX_LAB_SCRIPT"), arguments);
    const std::optional<LabControlChannel::Answer> answer =
        LabControlChannel::run(setting("ULVEX_LAB_DIR"), arguments, commandBoundMs * 3);
    if (!answer || answer->status != 0) {
        qWarning("lab %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    return answer->output;
}

QString LabControl::setting(const char *name)
{
    // An unset variable gives an empty string.
    return qEnvironmentVariable(name);
}

std::optional<QByteArray> LabControl::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The client keeps running meanwhile: it is the one under test.
    const bool finished =
        QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, commandBoundMs);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        // A process that timed out or failed is killed and waited for before returning, so no
        // child outlives the call.
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // Only stdout is returned; stderr appears only in the failure warning.
    return process.readAllStandardOutput();
}
