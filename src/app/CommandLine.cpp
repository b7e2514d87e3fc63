/*
 * Implements the command-line mode. isCommand looks for a command option in argv, and run parses
 * the options, checks that exactly one command was given, and dispatches to status, servers,
 * connectTo or disconnectTunnel on a CommandLine bound to the session bus. Each command first
 * calls reachClient, which checks that the client's bus name is owned and subscribes to its
 * StatusChanged signal. It then uses call for the client's methods and readProperties for a GetAll
 * of its properties. connectTo and disconnectTunnel poll the properties in waitForProperties until
 * a predicate holds, and when a helper fails, m_exitStatus carries the exit code back to the
 * caller.
 */
#include "app/CommandLine.h"

#include "app/ClientBus.h"
#include "base/AppConstants.h"
#include "base/DBusInterfaces.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>

namespace {

// These options select a command; isCommand also counts --json as asking for command mode.
const QStringList commandOptions = {QStringLiteral("--status"), QStringLiteral("--connect"),
                                    QStringLiteral("--disconnect"), QStringLiteral("--servers")};
// Each blocking bus call waits at most 10 seconds for its reply.
constexpr int callTimeoutMs = 10'000;
constexpr const char *usageLine =
    "usage: ulvex-vpn --status | --connect [CITY] | --disconnect | --servers [--json]\n";

// A map read off the bus arrives as a QDBusArgument and has to be demarshalled; a plain map
// variant is converted directly, and anything else yields an empty map.
QVariantMap toMap(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// Only the demarshalled form is accepted; any other variant gives an empty list, so servers prints
// nothing and connectTo matches no city.
QList<QVariantMap> toMapList(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QVariantMap>>(value.value<QDBusArgument>());
    return {};
}

// An empty map (no server) becomes JSON null rather than an object with empty fields, so a script
// can test for null.
QJsonValue serverJson(const QVariantMap &server)
{
    if (server.isEmpty())
        return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("id"), server.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("name"), server.value(QStringLiteral("name")).toString()},
        {QStringLiteral("city"), server.value(QStringLiteral("city")).toString()},
        {QStringLiteral("countryCode"), server.value(QStringLiteral("countryCode")).toString()}};
}

// A server with city "Paris" and name "fr-1" prints as "Paris (fr-1)".
QString serverText(const QVariantMap &server)
{
    return server.value(QStringLiteral("city")).toString() + QStringLiteral(" (") +
           server.value(QStringLiteral("name")).toString() + QLatin1Char(')');
}

// The default -1 is the same "no particular server" value connectTo uses for wantedId, and it is
// what an empty SelectedServer map gives.
qint64 serverId(const QVariantMap &server)
{
    return server.value(QStringLiteral("id"), -1).toLongLong();
}

QString statusOf(const QVariantMap &properties)
{
    return properties.value(QStringLiteral("Status")).toString();
}

// This is the predicate for waitForProperties after Connect. It holds only when the status is
// "connected" and a connected server is reported. With id -1 (the selected server) any server
// counts; with id 7, ConnectedServer.id must be 7.
bool isConnectedTo(const QVariantMap &properties, qint64 id)
{
    const QVariantMap connected = toMap(properties.value(QStringLiteral("ConnectedServer")));
    return statusOf(properties) == QLatin1StringView("connected") && !connected.isEmpty() &&
           (id < 0 || serverId(connected) == id);
}

// This is the predicate after Disconnect. Any status other than the three active ones counts as
// down, including "unknown" and the certificate statuses. The id parameter only exists so the
// function fits the same pointer type as isConnectedTo.
bool isDown(const QVariantMap &properties, qint64)
{
    const QString status = statusOf(properties);
    return status != QLatin1StringView("connected") && status != QLatin1StringView("connecting") &&
           status != QLatin1StringView("disconnecting");
}

} // namespace

// It scans the raw argv before any QCoreApplication exists and skips argv[0]; a command option or
// --json anywhere makes it return true.
bool CommandLine::isCommand(int argc, char **argv)
{
    for (int index = 1; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        if (commandOptions.contains(argument) || argument == QLatin1StringView("--json"))
            return true;
    }
    return false;
}

int CommandLine::run(int argc, char **argv)
{
    // Only a core application is created, so no display is needed; the parser reads its arguments
    // from it.
    const QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(AppConstants::applicationName);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ulvex VPN: controls the running client."));
    const QCommandLineOption statusOption(QStringLiteral("status"),
                                          QStringLiteral("Print the tunnel's status."));
    const QCommandLineOption connectOption(QStringLiteral("connect"),
                                           QStringLiteral("Connect, to a server in CITY when given."));
    const QCommandLineOption disconnectOption(QStringLiteral("disconnect"), QStringLiteral("Disconnect."));
    const QCommandLineOption serversOption(QStringLiteral("servers"), QStringLiteral("List the servers."));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOptions({statusOption, connectOption, disconnectOption, serversOption, jsonOption});
    parser.addPositionalArgument(QStringLiteral("CITY"), QStringLiteral("With --connect: the city."),
                                 QStringLiteral("[CITY]"));
    // parse is used rather than process, so an unknown option prints the parser's error plus the
    // usage line and exits with 2, instead of the parser ending the process itself.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "ulvex-vpn: %s\n%s", qPrintable(parser.errorText()), usageLine);
        return usage;
    }
    // Exactly one command must be set: "--status --servers" gives 2 and "--json" alone gives 0,
    // and both exit with usage. A positional argument is accepted only with --connect, and then
    // only one, so "--status Paris" is rejected.
    const int commands = int(parser.isSet(statusOption)) + int(parser.isSet(connectOption)) +
                         int(parser.isSet(disconnectOption)) + int(parser.isSet(serversOption));
    const QStringList positional = parser.positionalArguments();
    const bool cityAllowed = parser.isSet(connectOption) && positional.size() <= 1;
    if (commands != 1 || (!positional.isEmpty() && !cityAllowed)) {
        std::fprintf(stderr,
                     "usage: ulvex-vpn --status | --connect [CITY] | --disconnect | --servers [--json]\n");
        return usage;
    }

    // Because exactly one command is set, falling past the three checks means --connect. The city
    // is trimmed, and an empty city means the selected server.
    CommandLine command(QDBusConnection::sessionBus(), parser.isSet(jsonOption));
    if (parser.isSet(statusOption))
        return command.status();
    if (parser.isSet(serversOption))
        return command.servers();
    if (parser.isSet(disconnectOption))
        return command.disconnectTunnel();
    return command.connectTo(positional.value(0).trimmed());
}

CommandLine::CommandLine(QDBusConnection bus, bool json, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_json(json)
{
    // Registering QList<QVariantMap> lets toMapList demarshal the ListServers reply with
    // qdbus_cast.
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

CommandLine::~CommandLine() = default;

int CommandLine::status()
{
    if (!reachClient())
        return m_exitStatus;
    const std::optional<QVariantMap> properties = readProperties();
    if (!properties)
        return m_exitStatus;
    // When the client is not logged in, the status is still printed, but the exit code is 4; in
    // JSON mode reportStatus adds the error key.
    const bool loggedIn = properties->value(QStringLiteral("LoggedIn")).toBool();
    if (!loggedIn)
        printError(QStringLiteral("Ulvex VPN is not logged in: log in with your access code in its window."));
    return reportStatus(*properties, loggedIn ? success : notLoggedIn);
}

int CommandLine::servers()
{
    if (!reachClient())
        return m_exitStatus;
    const Answer answer = call(QStringLiteral("ListServers"));
    if (!answer.ok)
        return reportFailure(answer);
    // If this read fails, its error is already printed, yet the list is still shown with
    // selectedId -1 (no entry marked), and the command returns success.
    const std::optional<QVariantMap> properties = readProperties();
    const qint64 selectedId =
        serverId(toMap(properties.value_or(QVariantMap()).value(QStringLiteral("SelectedServer"))));
    QJsonArray list;
    // Every JSON entry carries "selected". Text mode marks the selected server with "* " and
    // indents the others by two spaces so the columns line up, while the JSON array is printed
    // once, after the loop.
    for (const QVariantMap &server : toMapList(answer.value)) {
        const bool selected = serverId(server) == selectedId;
        QJsonObject entry = serverJson(server).toObject();
        entry.insert(QStringLiteral("selected"), selected);
        list.append(entry);
        if (!m_json)
            printLine((selected ? QStringLiteral("* ") : QStringLiteral("  ")) + serverText(server));
    }
    if (m_json)
        std::printf("%s\n", QJsonDocument(list).toJson(QJsonDocument::Compact).constData());
    return success;
}

int CommandLine::connectTo(const QString &city)
{
    if (!reachClient())
        return m_exitStatus;
    qint64 wantedId = -1;
    // A city is resolved to an id here, against the client's own list. It is compared
    // case-insensitively with each server's city and name, and the first match in the client's
    // order wins, so "paris" picks the first server in "Paris".
    if (!city.isEmpty()) {
        const Answer list = call(QStringLiteral("ListServers"));
        if (!list.ok)
            return reportFailure(list);
        const QList<QVariantMap> servers = toMapList(list.value);
        QStringList cities;
        for (const QVariantMap &server : servers) {
            const QString serverCity = server.value(QStringLiteral("city")).toString();
            cities.append(serverCity);
            const bool matches =
                serverCity.compare(city, Qt::CaseInsensitive) == 0 ||
                server.value(QStringLiteral("name")).toString().compare(city, Qt::CaseInsensitive) == 0;
            if (matches && wantedId < 0)
                wantedId = serverId(server);
        }
        if (wantedId < 0) {
            // The error lists each city once, in the client's order.
            cities.removeDuplicates();
            printError(QStringLiteral("Unknown city \"") + city + QStringLiteral("\". The cities: ") +
                       cities.join(QStringLiteral(", ")));
            if (m_json)
                printJson({{QStringLiteral("error"), QStringLiteral("unknownCity")},
                           {QStringLiteral("city"), city}});
            return unknownCity;
        }
    }
    // The id is sent as a decimal string; an empty string asks for the selected server.
    const Answer answer =
        call(QStringLiteral("Connect"), {wantedId < 0 ? QString() : QString::number(wantedId)});
    if (!answer.ok)
        return reportFailure(answer);
    // This waits up to 60 seconds; a failed read during the wait has already been reported and has
    // set m_exitStatus.
    const std::optional<QVariantMap> properties = waitForProperties(&isConnectedTo, wantedId, connectBound);
    if (!properties)
        return m_exitStatus;
    // The wait also ends at the bound, or when an attempt falls back to disconnected, so the
    // predicate is checked again to tell success from failure.
    if (!isConnectedTo(*properties, wantedId)) {
        printError(QStringLiteral("The tunnel did not come up (status: ") + statusOf(*properties) +
                   QStringLiteral("). The window and the client's log tell why."));
        return reportStatus(*properties, failed);
    }
    if (!m_json)
        printLine(QStringLiteral("Connected to ") +
                  serverText(toMap(properties->value(QStringLiteral("ConnectedServer")))));
    // In JSON mode the full status object is the answer; text mode prints only the line above.
    return m_json ? reportStatus(*properties, success) : success;
}

int CommandLine::disconnectTunnel()
{
    if (!reachClient())
        return m_exitStatus;
    const Answer answer = call(QStringLiteral("Disconnect"));
    if (!answer.ok)
        return reportFailure(answer);
    // This waits up to 30 seconds, using the same pattern as connectTo.
    const std::optional<QVariantMap> properties = waitForProperties(&isDown, -1, disconnectBound);
    if (!properties)
        return m_exitStatus;
    if (!isDown(*properties, -1)) {
        printError(QStringLiteral("The tunnel did not go down (status: ") + statusOf(*properties) +
                   QStringLiteral(")."));
        return reportStatus(*properties, failed);
    }
    if (!m_json)
        printLine(QStringLiteral("Disconnected"));
    return m_json ? reportStatus(*properties, success) : success;
}

void CommandLine::statusChanged(const QString &status)
{
    // Every status is kept in order of arrival for the fall-back check in waitForProperties, and
    // the signal wakes a waiting loop.
    m_statuses.append(status);
    Q_EMIT statusArrived();
}

bool CommandLine::reachClient()
{
    // interface() is only asked of a connected bus. Having no connection or no bus interface both
    // end with exit code 3.
    const QDBusConnectionInterface *busInterface = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!busInterface) {
        printError(QStringLiteral("No session bus, so Ulvex VPN cannot be reached: ") +
                   m_bus.lastError().message());
        m_exitStatus = noClient;
        return false;
    }
    // The client counts as running when its bus name has an owner; the check does not start one.
    if (!busInterface->isServiceRegistered(AppConstants::bundleIdentifier).value()) {
        printError(
            QStringLiteral("Ulvex VPN is not running. Start it (ulvex-vpn without options) and log in."));
        if (m_json)
            printJson({{QStringLiteral("error"), QStringLiteral("notRunning")}});
        m_exitStatus = noClient;
        return false;
    }
    // Subscribed before any call, so that no change after the call is missed. QtDBus delivers bus
    // signals to a slot named by its signature only.
    m_bus.connect(AppConstants::bundleIdentifier, ClientBus::path, ClientBus::interfaceName,
                  QStringLiteral("StatusChanged"), this, SLOT(statusChanged(QString)));
    return true;
}

// Any reply other than a method return (an error, or the error produced after a 10-second timeout)
// leaves ok false. The first reply argument becomes the value, or an invalid QVariant when there
// is none.
CommandLine::Answer CommandLine::call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(AppConstants::bundleIdentifier, ClientBus::path,
                                                          ClientBus::interfaceName, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, callTimeoutMs);
    Answer answer;
    answer.ok = reply.type() == QDBusMessage::ReplyMessage;
    answer.errorName = reply.errorName();
    answer.errorText = reply.errorMessage();
    answer.value = reply.arguments().value(0);
    return answer;
}

std::optional<QVariantMap> CommandLine::readProperties()
{
    // GetAll on the standard properties interface, given the client's interface name, returns
    // every property in one map.
    QDBusMessage message =
        QDBusMessage::createMethodCall(AppConstants::bundleIdentifier, ClientBus::path,
                                       DBusInterfaces::properties, QStringLiteral("GetAll"));
    message << QString(ClientBus::interfaceName);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, callTimeoutMs);
    // A failure is reported here and its exit code stored in m_exitStatus, so callers only return
    // m_exitStatus.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        Answer failure;
        failure.errorName = reply.errorName();
        failure.errorText = reply.errorMessage();
        m_exitStatus = reportFailure(failure);
        return std::nullopt;
    }
    return toMap(reply.arguments().value(0));
}

// It maps the bus error name to an exit code and a JSON kind. The client's not-logged-in error
// gives 4, unknown server gives 5, an unowned name or no reply gives 3 ("notRunning"), and
// anything else gives 1 ("failed"). The text goes to stderr, and in JSON mode {error, message}
// also goes to stdout.
int CommandLine::reportFailure(const Answer &answer)
{
    int exitStatus = failed;
    QString kind = QStringLiteral("failed");
    if (answer.errorName == ClientBus::Error::notLoggedIn) {
        exitStatus = notLoggedIn;
        kind = QStringLiteral("notLoggedIn");
        printError(QStringLiteral("Ulvex VPN is not logged in: log in with your access code in its window."));
    } else if (answer.errorName == ClientBus::Error::unknownServer) {
        exitStatus = unknownCity;
        kind = QStringLiteral("unknownServer");
        printError(answer.errorText);
    } else if (answer.errorName == QLatin1StringView("org.freedesktop.DBus.Error.ServiceUnknown") ||
               answer.errorName == QLatin1StringView("org.freedesktop.DBus.Error.NoReply")) {
        exitStatus = noClient;
        kind = QStringLiteral("notRunning");
        printError(QStringLiteral("Ulvex VPN did not answer: ") + answer.errorText);
    } else {
        printError(QStringLiteral("Ulvex VPN refused: ") + answer.errorText);
    }
    if (m_json)
        printJson({{QStringLiteral("error"), kind}, {QStringLiteral("message"), answer.errorText}});
    return exitStatus;
}

// JSON mode always prints the full object and adds an error key for exit codes 1 and 4. Text mode
// prints nothing on a failure, since the caller has already printed the reason, and otherwise
// leaves out absent servers and the address.
int CommandLine::reportStatus(const QVariantMap &properties, int exitStatus)
{
    const QVariantMap selected = toMap(properties.value(QStringLiteral("SelectedServer")));
    const QVariantMap connected = toMap(properties.value(QStringLiteral("ConnectedServer")));
    const QString address = properties.value(QStringLiteral("PublicAddress")).toString();
    if (m_json) {
        QJsonObject answer{
            {QStringLiteral("status"), statusOf(properties)},
            {QStringLiteral("loggedIn"), properties.value(QStringLiteral("LoggedIn")).toBool()},
            {QStringLiteral("selectedServer"), serverJson(selected)},
            {QStringLiteral("connectedServer"), serverJson(connected)},
            {QStringLiteral("publicAddress"), address.isEmpty() ? QJsonValue() : QJsonValue(address)}};
        // A script tells a failure by the key error, as in every other failed answer.
        if (exitStatus == failed)
            answer.insert(QStringLiteral("error"), QStringLiteral("failed"));
        else if (exitStatus == notLoggedIn)
            answer.insert(QStringLiteral("error"), QStringLiteral("notLoggedIn"));
        printJson(answer);
        return exitStatus;
    }
    if (exitStatus == failed)
        return exitStatus;
    printLine(QStringLiteral("Status: ") + statusOf(properties));
    if (!connected.isEmpty())
        printLine(QStringLiteral("Connected server: ") + serverText(connected));
    if (!selected.isEmpty())
        printLine(QStringLiteral("Selected server: ") + serverText(selected));
    if (!address.isEmpty())
        printLine(QStringLiteral("Public address: ") + address);
    return exitStatus;
}

std::optional<QVariantMap> CommandLine::waitForProperties(bool (*done)(const QVariantMap &, qint64),
                                                          qint64 serverId, std::chrono::seconds bound)
{
    // Each pass reads the properties and returns on a read failure, when the predicate holds, or
    // once the deadline has expired. Otherwise it sleeps in a nested loop until StatusChanged
    // arrives or the remaining time runs out.
    const QDeadlineTimer deadline(bound);
    for (;;) {
        std::optional<QVariantMap> properties = readProperties();
        if (!properties || done(*properties, serverId) || deadline.hasExpired())
            return properties;
        // An attempt that came up to connecting and fell back to disconnected has failed; a switch
        // of servers goes down first and only then connects.
        const qsizetype connecting = m_statuses.lastIndexOf(QStringLiteral("connecting"));
        if (connecting >= 0 && m_statuses.indexOf(QStringLiteral("disconnected"), connecting) > connecting)
            return properties;
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &CommandLine::statusArrived, &loop, &QEventLoop::quit);
        // The remaining time is rounded up to whole milliseconds, so when the timer fires the
        // deadline has passed and the next pass returns.
        timeout.start(std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
        // Bus signals are only delivered while an event loop runs, so StatusChanged can wake this
        // loop.
        loop.exec();
    }
}

void CommandLine::printLine(const QString &line) const
{
    // stdout is flushed after each line so output appears at once when piped; stderr needs no
    // flush.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void CommandLine::printError(const QString &line) const
{
    std::fprintf(stderr, "ulvex-vpn: %s\n", qPrintable(line));
}

void CommandLine::printJson(const QJsonObject &object) const
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}
