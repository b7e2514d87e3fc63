#pragma once

#include "ClientDriver.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

class AppDelegate;
class MainViewController;
class QEventLoop;

// Drives a started client for the benchmarks with real clicks, and prints what it measured as
// "bench: " lines for bench/run to read. Two jobs:
// - idle: logs in, waits until the main screen shows the server list, the pings and the public
//   address, prints "bench: ready" and hands the client back to its own event loop, where it stays
//   until it is terminated: what the client does idle after a login is then its own doing.
// - connect: logs in, then times from the click that connects to the "VpnStatus" notification of the
//   connected tunnel, and after each round times the backend's own tool bringing up the same
//   connection, alternating: `swanctl --initiate` of the connection the client loaded into the IKE
//   daemon, or `nmcli connection up` of the client's NetworkManager connection (its password from
//   the client's agent, as for the desktop's menu); then quits.
// - connected: logs in, connects from the tray menu, waits until the main screen has settled on the
//   connected tunnel, hides the window (as closing it to the tray does) or leaves it shown, prints
//   "bench: ready" and hands the client back to its own event loop, as idle does.
// The timed waits run the application's normal event loop, so the client reacts to its events as
// fast as it does on its own. Every wait is bounded. Main thread only.
class BenchDriver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BenchDriver)

public:
    BenchDriver(AppDelegate &delegate, QString accessCode);

    // Returns once the client is ready; false (with the reason printed) when it did not get there.
    bool startIdle();
    // Runs every round, then asks the application to quit; false when a step failed.
    bool runConnectRounds(const QString &serverName, int rounds);
    // Returns once the tunnel is up and the window hidden or shown; false when it did not get there.
    bool startConnected(const QString &serverName, bool hideWindow);

private:
    MainViewController *logIn();
    bool waitUntilSettled(MainViewController *main);
    // The first connect picks the server in the tray menu; it also loads the connection into the daemon.
    bool connectFromTrayMenu(const QString &serverName);
    std::optional<double> clickAndTimeConnected(QWidget *widget, const QPoint &position);
    bool disconnectWith(QWidget *connectButton);
    // The backend's tool: its time to the tunnel up, after which the tunnel is down again.
    std::optional<double> timeReferenceConnect();
    std::optional<double> timeSwanctlInitiate();
    bool loadEapSecretForSwanctl();
    std::optional<double> timeNmcliUp();
    bool runTool(const QString &program, const QStringList &arguments, std::chrono::milliseconds bound);
    bool waitForClientStatus(VPNManagerStatus status, const QString &what);
    bool onNetworkManager() const;

    void didPostTunnelStatus();
    // Runs the application's event loop until `done` holds after a handler, at most `bound`.
    bool runEventLoopUntil(const std::function<bool()> &done, std::chrono::milliseconds bound);
    bool driverFailed();
    bool fail(const QString &why);

    ClientDriver m_driver;
    const QString m_accessCode;
    std::atomic<bool> m_pingsPosted{false};
    QEventLoop *m_loop = nullptr;
    QElapsedTimer m_clickTimer;
    std::optional<double> m_connectedMs;
};
