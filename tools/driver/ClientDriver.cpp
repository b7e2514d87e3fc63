/*
 * Works the client's real widgets through QTest: clicks land on widget centres, text is typed or
 * pasted, and every check is a condition polled by waitFor until it holds or its bound runs out.
 * Screens count as shown only once settledTopScreen sees them resting on top of the navigation
 * stack, so openScreen, goBack and waitForScreen all wait on that one test. The server list and
 * the tunnel status are read from GlobalVPNService, while the tray menu, the stack and the alerts
 * come from the window taken at construction. A failed wait leaves its reason in m_lastFailure and
 * turns into false or nullptr for the caller.
 */
#include "ClientDriver.h"

#include "CustomUI/EditableTextField.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/VelButton.h"
#include "Modules/LoginScreen/View/LoginView.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/LogsScreen/LogsViewController.h"
#include "Modules/LogsScreen/View/LogsView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "Modules/ServerListScreen/ServersViewController.h"
#include "Modules/ServerListScreen/View/ServersView.h"
#include "Modules/SettingsScreen/SettingsViewController.h"
#include "Modules/SettingsScreen/View/SettingsView.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/MainWindowController.h"
#include "app/AppDelegate.h"
#include "app/GlobalVPNService.h"
#include "vpn/VPNHelper.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <algorithm>

// The window pointer is fetched once, so the driver must be built after the delegate has created
// its window controller.
ClientDriver::ClientDriver(AppDelegate &delegate)
    : m_window(delegate.windowController())
{}

bool ClientDriver::waitFor(const QString &what, const std::function<bool()> &condition,
                           std::chrono::milliseconds bound)
{
    // qWaitFor keeps processing events while it polls the condition, so the client goes on
    // animating and answering the network during the wait; the bound is narrowed to int
    // milliseconds.
    if (QTest::qWaitFor(condition, static_cast<int>(bound.count())))
        return true;
    // The bound is reported in seconds, for example 2500 ms as "2.5 s".
    return fail(QStringLiteral("%1 did not happen within %2 s").arg(what).arg(bound.count() / 1000.0));
}

VelViewController *ClientDriver::settledTopScreen() const
{
    if (m_window == nullptr)
        return nullptr;
    const std::vector<VelViewController *> &stack = m_window->navVC()->stackViewControllers();
    if (stack.empty())
        return nullptr;
    VelViewController *top = stack.back();
    // A screen that is hidden or not yet at the left edge counts as no screen, so callers keep
    // waiting until it is visible with x() == 0.
    return top->isVisible() && top->x() == 0 ? top : nullptr;
}

void ClientDriver::click(QWidget *widget)
{
    // The press and release go to the centre of the widget's own rectangle, in widget coordinates.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Printable ASCII is typed key by key. Anything else (letters beyond ASCII, a line break, a tab) is
// pasted, as a user brings such a code: typed, a line break would press Enter, and QTest has no key
// for letters outside Latin-1.
void ClientDriver::enterText(QWidget *field, const QString &text)
{
    // Only codes 0x20 through 0x7e count as typeable; an empty text passes this test and so types
    // nothing.
    const bool typeable = std::all_of(text.cbegin(), text.cend(), [](QChar character) {
        return character.unicode() >= 0x20 && character.unicode() < 0x7f;
    });
    if (typeable) {
        QTest::keyClicks(field, text);
        return;
    }
    // Overwrites whatever the clipboard held, then pastes with Ctrl+V into the field.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

LoginView *ClientDriver::typeCode(const QString &code, std::chrono::milliseconds bound)
{
    auto *login = waitForScreen<LoginViewController>(QStringLiteral("the login screen"), bound);
    if (login == nullptr)
        return nullptr;
    LoginView *view = login->mainView();
    click(view->codeTextField());
    // Ctrl+A then Backspace clears any code left in the field, so the new code is not appended to
    // old text.
    QTest::keyClick(view->codeTextField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view->codeTextField(), Qt::Key_Backspace);
    enterText(view->codeTextField(), code);
    return view;
}

bool ClientDriver::typeCodeAndLogIn(const QString &code, std::chrono::milliseconds bound)
{
    LoginView *view = typeCode(code, bound);
    if (view != nullptr)
        click(view->loginButton());
    return view != nullptr;
}

MainViewController *ClientDriver::logIn(const QString &code, std::chrono::milliseconds bound)
{
    if (!typeCodeAndLogIn(code, bound))
        return nullptr;
    // The same bound is used again for the main screen, so logIn can wait up to twice the bound in
    // all.
    return waitForScreen<MainViewController>(QStringLiteral("the main screen"), bound);
}

std::optional<ServerModel> ClientDriver::serverNamed(const QString &name)
{
    // Compares names exactly and takes the first match, so with duplicate names the earlier server
    // in the list wins.
    const QList<ServerModel> servers = GlobalVPNService::shared().servers();
    const auto found = std::find_if(servers.cbegin(), servers.cend(),
                                    [&name](const ServerModel &server) { return server.name == name; });
    return found == servers.cend() ? std::nullopt : std::optional<ServerModel>(*found);
}

QAction *ClientDriver::serverItem(qint64 serverId) const
{
    const QList<QAction *> items = m_window->serverItems();
    const auto item = std::find_if(items.cbegin(), items.cend(), [serverId](const QAction *candidate) {
        // Each tray item carries its server id in its data; an item whose data does not convert
        // reads as 0.
        return candidate->data().toLongLong() == serverId;
    });
    return item == items.cend() ? nullptr : *item;
}

// Where no tray is available the same menu is the window's context menu; either way it pops up at the
// pointer.
bool ClientDriver::popUpTrayMenu(std::chrono::milliseconds bound)
{
    QMenu *menu = m_window->statusBarMenu();
    // Pops the menu up at a quarter of the window's width and height, mapped to screen
    // coordinates, so the click that follows lands inside the window's area.
    menu->popup(m_window->mapToGlobal(QPoint(m_window->width() / 4, m_window->height() / 4)));
    return waitFor(
        QStringLiteral("the tray menu"), [menu] { return menu->isVisible(); }, bound);
}

bool ClientDriver::chooseInTrayMenu(QAction *item, std::chrono::milliseconds bound)
{
    if (!popUpTrayMenu(bound))
        return false;
    QMenu *menu = m_window->statusBarMenu();
    // Clicks the centre of the item's rectangle inside the menu, as the pointer would.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    return waitFor(
        QStringLiteral("the tray menu to close"), [menu] { return !menu->isVisible(); }, bound);
}

QAction *ClientDriver::waitForServerItem(const QString &name, std::chrono::milliseconds bound)
{
    QAction *item = nullptr;
    // Both the server list and the menu are looked up again on every poll, since the list can
    // arrive before the menu has been rebuilt; when the wait runs out, item stays nullptr and the
    // reason is in lastFailure.
    waitFor(
        QStringLiteral("the server \"%1\" in the tray menu").arg(name),
        [this, &name, &item] {
            const std::optional<ServerModel> server = serverNamed(name);
            item = server ? serverItem(server->id) : nullptr;
            return item != nullptr;
        },
        bound);
    return item;
}

bool ClientDriver::chooseServerInTrayMenu(const QString &name, std::chrono::milliseconds bound)
{
    QAction *item = waitForServerItem(name, bound);
    // The menu is opened only when the item exists.
    return item != nullptr && chooseInTrayMenu(item, bound);
}

VelViewController *ClientDriver::openScreen(VelViewController *from, QWidget *button,
                                            std::chrono::milliseconds bound)
{
    click(button);
    return openedScreen(from, bound);
}

VelViewController *ClientDriver::openedScreen(VelViewController *from, std::chrono::milliseconds bound)
{
    VelViewController *screen = nullptr;
    // The condition accepts only a settled screen that differs from `from`, so the screen still
    // sliding in or the old screen keeps the wait going.
    waitFor(
        QStringLiteral("a screen over %1").arg(QString::fromLatin1(from->metaObject()->className())),
        [this, from, &screen] {
            screen = settledTopScreen();
            return screen != nullptr && screen != from;
        },
        bound);
    // After a timeout `screen` holds either nullptr or `from`, and both come back as nullptr.
    return screen != from ? screen : nullptr;
}

bool ClientDriver::goBack(VelViewController *from, VelViewController *to, std::chrono::milliseconds bound)
{
    // Screens without a known back button are popped straight from the navigation stack.
    if (QWidget *button = backButton(from))
        click(button);
    else
        m_window->navVC()->pop();
    // Succeeds only when `to` is the settled top screen again, not merely once `from` is gone.
    return waitFor(
        QStringLiteral("the way back"), [this, to] { return settledTopScreen() == to; }, bound);
}

QWidget *ClientDriver::backButton(VelViewController *screen)
{
    // Only the servers, settings and logs screens have a back button here; any other screen gives
    // nullptr.
    if (auto *servers = qobject_cast<ServersViewController *>(screen))
        return servers->mainView()->backButton();
    if (auto *settings = qobject_cast<SettingsViewController *>(screen))
        return settings->mainView()->backButton();
    if (auto *logs = qobject_cast<LogsViewController *>(screen))
        return logs->mainView()->backButton();
    return nullptr;
}

std::optional<VPNManagerStatus> ClientDriver::tunnelStatus()
{
    const VPNHelper *helper = GlobalVPNService::shared().vpnHelper();
    // Without a helper there is no status, and the comparison in waitForTunnel then stays false.
    return helper != nullptr ? helper->vpnStatus() : std::nullopt;
}

bool ClientDriver::waitForTunnel(VPNManagerStatus status, std::chrono::milliseconds bound)
{
    // Example: waiting for the connected status keeps polling while the status is missing or
    // different, and reports the status by its name on timeout.
    return waitFor(
        QStringLiteral("the tunnel status %1").arg(VPNHelper::statusName(status)),
        [status] { return tunnelStatus() == status; }, bound);
}

QList<QMessageBox *> ClientDriver::visibleAlerts() const
{
    QList<QMessageBox *> alerts;
    // Searches every descendant of the main window and keeps only the boxes now on screen.
    for (QMessageBox *alert : m_window->findChildren<QMessageBox *>()) {
        if (alert->isVisible())
            alerts.append(alert);
    }
    return alerts;
}

bool ClientDriver::answerAlert(QMessageBox *alert, const QString &buttonText)
{
    const QList<QAbstractButton *> buttons = alert->buttons();
    const auto button =
        std::find_if(buttons.cbegin(), buttons.cend(), [&buttonText](const QAbstractButton *candidate) {
            // Button text must match exactly, including any accelerator marks the button shows.
            return candidate->text() == buttonText;
        });
    if (button == buttons.cend())
        return false;
    click(*button);
    return true;
}

bool ClientDriver::fail(const QString &why)
{
    // Each failure replaces the one before it, so only the latest reason is kept.
    m_lastFailure = why;
    return false;
}
