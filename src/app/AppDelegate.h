#pragma once

#include <QObject>

#include <memory>

class MainWindowController;
class QAction;

// The application delegate: runs the start-up sequence once the event loop runs, owns the one main
// window controller, and handles every action of the tray menu and the window's quit shortcut.
// Main thread only.
class AppDelegate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDelegate)

public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // Crash handler, log start line, network monitor and alerts, light look, the window with the
    // launch screen and the tray item, then "killLauncherApp" for a waiting launcher.
    void applicationDidFinishLaunching();
    // The normal termination's callback: a line on standard output, nothing else.
    void applicationWillTerminate();
    // Another start of the client (or a click on its launcher entry) brings the window forward.
    bool applicationShouldHandleReopen();

    MainWindowController *windowController() const { return m_windowController.get(); }

    // Tray menu actions.
    void connectMenuItemClicked();
    // Ends the process at once with status 0: no termination callback, nothing saved or stopped.
    [[noreturn]] void exitMenuItemClicked();
    void showOrHideWindowMenuItemClicked();
    void didBuyItemTapped();
    void didSupportMenutemTapped();
    void openSettings();
    void connectToServer(QAction *item);

    // Opens the localised text of the key as a web address; nothing when it is not one.
    static bool openLocalizedWebAddress(const QString &key);

private:
    void createWindowController();
    void installQuitShortcut();
    void setLightAppearance();
    void activateApplication();
    void releaseFreedMemoryAfterPingRuns();

    std::unique_ptr<MainWindowController> m_windowController;
};
