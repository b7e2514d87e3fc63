#pragma once

#include "api/models/ServerModel.h"
#include "vpn/VPNManagerStatus.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AppDelegate;
class LoginView;
class MainViewController;
class MainWindowController;
class QAction;
class QMessageBox;
class QWidget;
class VelViewController;

// Works a started client as a user does: clicks on its widgets and menu items, types into its fields,
// and waits, always with a bound, until the screen shows what the user waits for. A wait that runs out
// leaves its reason in lastFailure(). Main thread only; waiting processes events.
class ClientDriver final
{
    Q_DISABLE_COPY_MOVE(ClientDriver)

public:
    explicit ClientDriver(AppDelegate &delegate);
    ~ClientDriver() = default;

    MainWindowController *window() const { return m_window; }
    QString lastFailure() const { return m_lastFailure; }

    bool waitFor(const QString &what, const std::function<bool()> &condition,
                 std::chrono::milliseconds bound);

    // The top screen of the stack once no slide is running, or nullptr.
    VelViewController *settledTopScreen() const;
    template <typename Screen>
    Screen *waitForScreen(const QString &what, std::chrono::milliseconds bound)
    {
        Screen *screen = nullptr;
        waitFor(
            what,
            [this, &screen] {
                screen = qobject_cast<Screen *>(settledTopScreen());
                return screen != nullptr;
            },
            bound);
        return screen;
    }

    static void click(QWidget *widget);

    // Puts the text into the field as a user would, whatever it holds.
    static void enterText(QWidget *field, const QString &text);

    // Waits for the login screen and types the code into its empty field; returns the screen's view.
    LoginView *typeCode(const QString &code, std::chrono::milliseconds bound);
    // Then clicks its login button.
    bool typeCodeAndLogIn(const QString &code, std::chrono::milliseconds bound);
    // Then waits for the main screen.
    MainViewController *logIn(const QString &code, std::chrono::milliseconds bound);

    // The server of the current list with that name.
    static std::optional<ServerModel> serverNamed(const QString &name);
    // The tray menu's item of the server, once the list has reached the menu.
    QAction *serverItem(qint64 serverId) const;
    // Waits until the named server of the list has its item in the tray menu.
    QAction *waitForServerItem(const QString &name, std::chrono::milliseconds bound);
    bool popUpTrayMenu(std::chrono::milliseconds bound);
    // Opens the tray menu, clicks the item and waits until the menu has closed.
    bool chooseInTrayMenu(QAction *item, std::chrono::milliseconds bound);
    // Waits until the named server is in the tray menu, then chooses it there: the way to select a
    // server and connect to it without opening the window.
    bool chooseServerInTrayMenu(const QString &name, std::chrono::milliseconds bound);

    // Clicks the button and waits for the screen it opens on top of `from`.
    VelViewController *openScreen(VelViewController *from, QWidget *button, std::chrono::milliseconds bound);
    VelViewController *openedScreen(VelViewController *from, std::chrono::milliseconds bound);
    // With the screen's back button.
    bool goBack(VelViewController *from, VelViewController *to, std::chrono::milliseconds bound);
    static QWidget *backButton(VelViewController *screen);

    // The status the orchestrator recorded last.
    static std::optional<VPNManagerStatus> tunnelStatus();
    bool waitForTunnel(VPNManagerStatus status, std::chrono::milliseconds bound);

    // The alerts on the main window, oldest first.
    QList<QMessageBox *> visibleAlerts() const;
    // Clicks the alert's button with that text.
    static bool answerAlert(QMessageBox *alert, const QString &buttonText);

    // Records why a step did not finish; returns false.
    bool fail(const QString &why);

private:
    MainWindowController *m_window = nullptr;
    QString m_lastFailure;
};
