#pragma once

#include "ClientDriver.h"
#include "vpn/VPNManagerStatus.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class AppDelegate;
class MainViewController;
class MainWindowController;
class QPixmap;
class VelViewController;

// Drives a started client through the demo with real mouse clicks and typing on its widgets:
// launch, login with the access code, connect to the named server from the tray menu, the QR sheet, the
// servers and settings screens, disconnect and quit. It prints each tunnel state as the screen shows it, the
// public address before and after connecting and the application log, and saves a picture of every screen.
// Every wait is bounded; a step that does not happen ends the demo as failed. Main thread only.
class DemoDriver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoDriver)

public:
    DemoDriver(AppDelegate &delegate, QString accessCode, QString serverName, QString screenshotFolder);

    // Runs the whole demo (in nested event processing), then quits the application.
    void run();
    // True once the tunnel came up and every step after it worked.
    bool succeeded() const { return m_succeeded; }

private:
    bool runSteps();
    bool showLaunchAndLogin();
    bool connectTunnel(MainViewController *main);
    bool chooseServerInTrayMenu();
    void grabMenu(const QString &name);
    void grabWithSheet(const QString &name, QWidget *sheet);
    QString screenshotPath(const QString &name);
    void save(const QPixmap &picture, const QString &path) const;
    bool visitOtherScreens(MainViewController *main);
    bool visitSettingsAndLogs(MainViewController *main);
    bool visitScreen(MainViewController *main, QWidget *button, const QString &name);
    VelViewController *openScreen(VelViewController *from, QWidget *button, const QString &name);
    // Waits until another screen than `from` is on top, then reports and pictures it.
    VelViewController *openedScreen(VelViewController *from, const QString &name);
    bool goBack(VelViewController *from, VelViewController *to);
    bool disconnectTunnel(MainViewController *main);

    void didChangeTunnelStatus();
    void reportTunnelStatus(VPNManagerStatus status);
    void printLog() const;

    template <typename Screen>
    Screen *waitForScreen(const QString &what, std::chrono::milliseconds bound);
    bool waitFor(const QString &what, const std::function<bool()> &condition,
                 std::chrono::milliseconds bound);
    // Ends a step that the client driver could not finish, with its reason.
    bool driverFailed();
    bool mainScreenGone();
    void grab(const QString &name);
    void say(const QString &line) const;
    bool fail(const QString &why) const;

    ClientDriver m_driver;
    MainWindowController *const m_window;
    const QString m_accessCode;
    const QString m_serverName;
    const QString m_screenshotFolder;
    QElapsedTimer m_clock;
    int m_screenshotCount = 0;
    bool m_connectingShown = false;
    bool m_succeeded = false;
};
