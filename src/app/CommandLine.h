#pragma once

#include <QDBusConnection>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <optional>

// The command-line face of the running client: `ulvex-vpn --status | --connect [CITY] |
// --disconnect | --servers [--json]` talks to the client over its session-bus interface and prints
// plain text or JSON. It needs no display and never starts a client. --connect and --disconnect
// wait, with a bound, until the tunnel is up or down.
class CommandLine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandLine)

public:
    // The exit statuses, also listed in the manual page.
    enum Exit : int {
        success = 0,
        failed = 1,
        usage = 2,
        noClient = 3,
        notLoggedIn = 4,
        unknownCity = 5,
    };

    static constexpr std::chrono::seconds connectBound{60};
    static constexpr std::chrono::seconds disconnectBound{30};

    // True when the process arguments ask for a command instead of the window.
    static bool isCommand(int argc, char **argv);
    // Runs the command with a core application of its own; returns the exit status.
    static int run(int argc, char **argv);

    explicit CommandLine(QDBusConnection bus, bool json, QObject *parent = nullptr);
    ~CommandLine() override;

    int status();
    int servers();
    int connectTo(const QString &city);
    int disconnectTunnel();

public Q_SLOTS:
    // The client's StatusChanged signal.
    void statusChanged(const QString &status);

Q_SIGNALS:
    void statusArrived();

private:
    struct Answer
    {
        bool ok = false;
        QString errorName;
        QString errorText;
        QVariant value;
    };

    // The client is running and answers; otherwise the message is printed and the exit status set.
    bool reachClient();
    Answer call(const QString &method, const QVariantList &arguments = {});
    std::optional<QVariantMap> readProperties();
    // Prints the reason of a failed call and gives its exit status.
    int reportFailure(const Answer &answer);
    int reportStatus(const QVariantMap &properties, int exitStatus);
    // Waits until the predicate holds for the client's properties, or a connect attempt ends back at
    // disconnected, or the bound runs out.
    std::optional<QVariantMap> waitForProperties(bool (*done)(const QVariantMap &, qint64), qint64 serverId,
                                                 std::chrono::seconds bound);
    void printLine(const QString &line) const;
    void printError(const QString &line) const;
    void printJson(const QJsonObject &object) const;

    QDBusConnection m_bus;
    const bool m_json;
    int m_exitStatus = success;
    QStringList m_statuses;
};
