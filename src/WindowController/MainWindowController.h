#pragma once

#include "NavigationController/VelViewController.h"
#include "WindowController/ConnectionState.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

struct ServerModel;
class QAction;
class QMenu;
class QSystemTrayIcon;
class RemoteImageSource;
class VelNavigationController;

// The application's one window, fixed at 387 x 656 and holding the screen navigation that starts
// with the launch screen, and the tray item with its menu: connect, one item per server, buy,
// support, settings, show/hide and quit. The menu follows the tunnel status ("VpnStatus"), the
// server list ("newServerList"), logouts ("didLogout") and whether the window can be seen. The
// items' actions are the application delegate's: the controller emits a signal per action. Where no
// tray is available the same menu is the window's context menu, so every action stays reachable.
// With a tray, closing the window only hides it; without one (stock GNOME, a panel without a
// StatusNotifierItem host) the window is never hidden with no way back: "hide" minimises it,
// closing it asks to quit, and a tray host that goes away brings a hidden window back. Main thread
// only.
class MainWindowController final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindowController)

public:
    using ScreenBuilder = std::function<std::unique_ptr<VelViewController>()>;

    struct ScreenSet
    {
        std::unique_ptr<VelViewController> launch;
        ScreenBuilder login;
        ScreenBuilder settings;
        ScreenBuilder servers;
    };

    // With the application's screens and image loader.
    MainWindowController();
    // With the given first screen, builders and flag source (not owned).
    MainWindowController(ScreenSet screens, RemoteImageSource *imageSource, QWidget *parent = nullptr);
    ~MainWindowController() override;

    static constexpr QSize windowSize{387, 656};
    static constexpr QSize serverIconSize{16, 10};
    static inline const QString serverItemIdentifire = QStringLiteral("ServerItem");
    // The menu lists this many servers at most (favourites, then the best by latency); the item
    // below them opens the servers screen for the rest. Ten thousand servers would cover the screen.
    static constexpr qsizetype maximumServerItems = 15;

    // Brings the window forward and pushes a settings screen unless one is already on top.
    void openSettings();
    // Brings the window forward and pushes the servers screen, with a session and unless it is on top;
    // once the stored session has been read.
    void openServers();
    // Selects the server whose id is the item's data and lets the coordinator connect to it; nothing
    // without a session or for a server no longer in the list.
    void connectToServer(const QAction *item);

    // Shows the window in front and gives it the focus.
    void bringToFront();
    // Shown, not minimised, exposed and not covered whole by other windows.
    bool isVisibleOnScreen() const;
    // Out of sight: closed (back from the tray) when there is a tray, otherwise minimised (back
    // from the desktop's task list).
    void hideWindow();

    // A tray host shows the tray item: the platform's answer at start, until the session's
    // StatusNotifierItem host leaves the bus.
    bool hasTray() const;
    // Tests: the platform's answer, without asking the platform.
    void setTrayCheck(std::function<bool()> check) { m_trayCheck = std::move(check); }

    VelNavigationController *navVC() const { return m_navVC; }
    VelViewController *launchVC() const { return m_launchVC; }
    QMenu *statusBarMenu() const { return m_statusBarMenu; }
    QSystemTrayIcon *statusBarItem() const { return m_statusBarItem; }
    QAction *connectMenuItem() const { return m_connectMenuItem; }
    QAction *showOrHideWindowMenuItem() const { return m_showOrHideWindowMenuItem; }
    QAction *exitMenuItem() const { return m_exitMenuItem; }
    QAction *buyMenuItem() const { return m_buyMenuItem; }
    QAction *supportMenuItem() const { return m_supportMenuItem; }
    QAction *settingMenuItem() const { return m_settingMenuItem; }
    QAction *allServersMenuItem() const { return m_allServersMenuItem; }
    QList<QAction *> serverItems() const;
    ConnectionState vpnState() const { return m_vpnState; }
    // The tray icon's picture as last set.
    QImage statusBarImage() const { return m_statusBarImage; }

    // Notification handlers.
    void didConnectStatusUpdate();
    void didFetchServerList();
    void didLogout();

    static QColor connectedTint();
    static QColor disconnectingTint();

Q_SIGNALS:
    void connectMenuItemClicked();
    void exitMenuItemClicked();
    void showOrHideWindowMenuItemClicked();
    void didBuyItemTapped();
    void didSupportMenutemTapped();
    void openSettingsRequested();
    void connectToServerRequested(QAction *item);
    // The window was closed while no tray could bring it back.
    void closedWithoutTray();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void openServersScreen();
    void buildWindow(std::unique_ptr<VelViewController> launch, ScreenBuilder login);
    void buildStatusBarItem();
    QAction *addMenuItem(const QString &title, void (MainWindowController::*signal)());
    QAction *makeServerItem(const ServerModel &server);
    void showServerItems();
    void removeServerItems();
    void setStatusBarImage(const QImage &image);
    void windowDidChangeOcclusionState();
    void showWindowMenu(const QPoint &position);
    void watchTrayHost();
    void trayHostLeft();

    QPointer<VelViewController> m_launchVC;
    // The settings screen this controller pushed last.
    QPointer<VelViewController> m_settingsVC;
    VelNavigationController *m_navVC = nullptr;
    QMenu *m_statusBarMenu = nullptr;
    QSystemTrayIcon *m_statusBarItem = nullptr;
    QAction *m_connectMenuItem = nullptr;
    QAction *m_showOrHideWindowMenuItem = nullptr;
    QAction *m_exitMenuItem = nullptr;
    QAction *m_buyMenuItem = nullptr;
    QAction *m_supportMenuItem = nullptr;
    QAction *m_settingMenuItem = nullptr;
    QAction *m_allServersMenuItem = nullptr;
    ConnectionState m_vpnState = ConnectionState::disconnected;
    QImage m_statusBarImage;
    const ScreenBuilder m_settingsScreenBuilder;
    const ScreenBuilder m_serversScreenBuilder;
    RemoteImageSource *const m_imageSource;
    std::function<bool()> m_trayCheck;
    bool m_trayHostLeft = false;
};
