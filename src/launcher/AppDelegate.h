#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// The launcher's whole job: at login, start the client unless it already runs, then wait for the
// client's "killLauncherApp" and quit. It talks to the client only through the session bus: the
// client's well-known name tells that it runs, the signal tells that it has started.
class AppDelegate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDelegate)

public:
    // Exit statuses of the launcher; a status other than success means the client was not started.
    enum ExitStatus { success = 0, failure = 1 };

    explicit AppDelegate(QDBusConnection bus, QObject *parent = nullptr);

    // Runs once the event loop has started, so that quitting from here ends the process.
    void applicationDidFinishLaunching();

    // The client's executable, computed from the launcher's own folder in the installed layout.
    static QString clientPath();

public Q_SLOTS:
    // The handler of "killLauncherApp".
    void terminate();

private:
    bool isClientRunning() const;
    bool listenForKillSignal();
    // Starts the client, or quits with the reason when there is no client to start.
    void startClient();
    void quitAsAlreadyRunning(QLatin1StringView busName);
    void quitWithFailure(const QString &reason);

    QDBusConnection m_bus;
};
