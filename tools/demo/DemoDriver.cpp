/*
 * Drives the running client through a scripted demo and prints what it sees: it logs in with an
 * access code, connects to a named server from the tray menu, waits for the public address to
 * change, visits the QR code, servers, settings and logs screens, then disconnects and waits for
 * the screen to settle. Each step asks m_driver to wait within a bound; on failure driverFailed
 * prints m_driver's last failure and returns false, so the steps chain with && and stop at the
 * first false. Screenshots are numbered in the order taken, and every printed line carries the
 * seconds since construction. run() is the entry point and ends by quitting the application.
 */
#include "DemoDriver.h"

#include "CustomUI/ClickableTableView.h"
#include "CustomUI/ConnectButton.h"
#include "CustomUI/ConnectionProgressView.h"
#include "CustomUI/EditableTextField.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/SelectLocationButton.h"
#include "CustomUI/VelButton.h"
#include "Modules/LaunchScreen/View/LaunchViewController.h"
#include "Modules/LoginScreen/View/LoginView.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/LogsScreen/LogsViewController.h"
#include "Modules/LogsScreen/View/LogsView.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "Modules/QRCodeScreen/View/QRCodeView.h"
#include "Modules/QRCodeScreen/View/QRCodeViewController.h"
#include "Modules/ServerListScreen/ServersViewController.h"
#include "Modules/ServerListScreen/View/ServersView.h"
#include "Modules/SettingsScreen/SettingsViewController.h"
#include "Modules/SettingsScreen/View/SettingsView.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/MainWindowController.h"
#include "app/AppDelegate.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"
#include "vpn/VPNHelper.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

using namespace std::chrono_literals;

namespace {

// Upper limits for each kind of wait: 20 s for a screen or an address detection, 60 s for the
// tunnel to reach connected and 30 s to reach disconnected.
constexpr std::chrono::milliseconds screenBound = 20s;
constexpr std::chrono::milliseconds addressBound = 20s;
constexpr std::chrono::milliseconds connectBound = 60s;
constexpr std::chrono::milliseconds disconnectBound = 30s;

} // namespace

// Parented to the delegate, so it is destroyed with it; m_window comes from m_driver and may be
// null, which run() checks before any step touches it.
DemoDriver::DemoDriver(AppDelegate &delegate, QString accessCode, QString serverName,
                       QString screenshotFolder)
    : QObject(&delegate)
    , m_driver(delegate)
    , m_window(m_driver.window())
    , m_accessCode(std::move(accessCode))
    , m_serverName(std::move(serverName))
    , m_screenshotFolder(std::move(screenshotFolder))
{
    // Started here, so the timestamps printed by say() count from construction rather than from
    // run().
    m_clock.start();
}

void DemoDriver::run()
{
    // The report is re-posted as a queued call, so it reads the labels only after the interface
    // has reacted to the same status.
    NotificationCenter::observe(&NotificationCenter::vpnStatus, this, [this] {
        // Posted where the status arrived; the screen has changed once the queued report runs.
        QMetaObject::invokeMethod(this, &DemoDriver::didChangeTunnelStatus, Qt::QueuedConnection);
    });
    // Short-circuits: a missing window or a folder that cannot be created skips every step and
    // leaves m_succeeded false.
    m_succeeded = m_window != nullptr && QDir().mkpath(m_screenshotFolder) && runSteps();
    // The failure picture needs the window, because grab() draws m_window.
    if (!m_succeeded && m_window != nullptr)
        grab(QStringLiteral("at-failure"));
    printLog();
    say(m_succeeded ? QStringLiteral("result: the tunnel came up and went down again; screens in %1")
                          .arg(m_screenshotFolder)
                    : QStringLiteral("result: FAILED; screens so far in %1").arg(m_screenshotFolder));
    // The window's quit shortcut: the normal termination, as a user's Ctrl+Q.
    for (QAction *action : m_window ? m_window->actions() : QList<QAction *>()) {
        // Compared with the platform's standard Quit sequence, so the demo leaves through the same
        // action a user's shortcut triggers.
        if (action->shortcut() == QKeySequence(QKeySequence::Quit)) {
            say(QStringLiteral("quitting with %1").arg(action->shortcut().toString()));
            action->trigger();
            return;
        }
    }
    // Fallback when there is no window or no action carries the Quit shortcut.
    QCoreApplication::quit();
}

bool DemoDriver::runSteps()
{
    if (!showLaunchAndLogin())
        return false;
    // Each step runs events; between them the screen is looked for again, never assumed.
    const QPointer<MainViewController> main =
        waitForScreen<MainViewController>(QStringLiteral("the main screen"), screenBound);
    if (main == nullptr)
        return false;
    // The QPointer becomes null once the controller is destroyed; in that case mainScreenGone()
    // prints why and returns false, which ends the chain.
    const auto stillShown = [this, &main] {
        return main != nullptr || mainScreenGone();
    };
    // Each && stops at the first step that returns false, so no later step runs on a screen that
    // has failed or gone away.
    return connectTunnel(main) && stillShown() && visitOtherScreens(main) && stillShown() &&
           disconnectTunnel(main);
}

bool DemoDriver::showLaunchAndLogin()
{
    say(QStringLiteral("window shown: %1 x %2 (%3)")
            .arg(m_window->width())
            .arg(m_window->height())
            .arg(QGuiApplication::platformName()));
    // The launch screen may already have been replaced by the time the top screen settles, so its
    // picture is taken only if it is still on top.
    if (qobject_cast<LaunchViewController *>(m_driver.settledTopScreen()))
        grab(QStringLiteral("launch"));
    auto *login = waitForScreen<LoginViewController>(QStringLiteral("the login screen"), screenBound);
    if (login == nullptr)
        return false;
    grab(QStringLiteral("login"));
    // A null view means the code could not be typed within the bound; the reason is in m_driver's
    // last failure.
    LoginView *view = m_driver.typeCode(m_accessCode, screenBound);
    if (view == nullptr)
        return driverFailed();
    say(QStringLiteral("typed the access code %1").arg(m_accessCode));
    grab(QStringLiteral("login-code-typed"));
    ClientDriver::click(view->loginButton());
    say(QStringLiteral("clicked the login button"));
    return true;
}

bool DemoDriver::connectTunnel(MainViewController *main)
{
    // Events run while the demo waits: a logout may take the main screen away under it.
    const QPointer<MainView> view = main->mainView();
    // The condition also returns true when the view is gone, so the wait ends at once; the view is
    // then checked again.
    if (!waitFor(
            QStringLiteral("the public address"),
            [view] { return !view || !view->ipAddressLabel()->text().isEmpty(); }, addressBound))
        return false;
    if (!view)
        return mainScreenGone();
    const QString before = view->ipAddressLabel()->text();
    // Only for the report: the server picked at random from the list, before the demo picks its own.
    std::ignore =
        QTest::qWaitFor([] { return GlobalVPNService::shared().selectedServerForConnection().has_value(); },
                        static_cast<int>(screenBound.count()));
    say(QStringLiteral("main screen: status \"%1\", server \"%2\", code %3")
            .arg(view->progressView()->stateLabel()->text(),
                 GlobalVPNService::shared().selectedServerForConnection().value_or(ServerModel{}).name,
                 view->codeLabel()->text()));
    say(QStringLiteral("public address before connecting: %1 (%2)")
            .arg(before, view->yourAddressLocationLabel()->text()));
    grab(QStringLiteral("main-disconnected"));

    if (!chooseServerInTrayMenu())
        return false;
    if (!m_driver.waitForTunnel(VPNManagerStatus::connected, connectBound))
        return driverFailed();
    if (!waitFor(
            QStringLiteral("the public address to change"),
            [view, before] {
                if (!view)
                    return true;
                const QString now = view->ipAddressLabel()->text();
                return !now.isEmpty() && now != before;
            },
            addressBound))
        return false;
    if (!view)
        return mainScreenGone();
    say(QStringLiteral("public address after connecting: %1 (%2)")
            .arg(view->ipAddressLabel()->text(), view->yourAddressLocationLabel()->text()));
    grab(QStringLiteral("main-connected"));
    // The menu is fetched before it pops up, so the same menu can be hidden after its picture is
    // taken.
    QMenu *menu = m_window->statusBarMenu();
    if (!m_driver.popUpTrayMenu(screenBound))
        return driverFailed();
    say(QStringLiteral("tray menu: first item \"%1\"").arg(m_window->connectMenuItem()->text()));
    grabMenu(QStringLiteral("tray-menu-connected"));
    menu->hide();
    return true;
}

// Picking the lab's server in the tray menu selects it and connects to it.
bool DemoDriver::chooseServerInTrayMenu()
{
    QAction *item = m_driver.waitForServerItem(m_serverName, screenBound);
    if (item == nullptr)
        return driverFailed();
    if (!m_driver.popUpTrayMenu(screenBound))
        return driverFailed();
    grabMenu(QStringLiteral("tray-menu"));
    m_window->statusBarMenu()->hide();
    if (!m_driver.chooseInTrayMenu(item, screenBound))
        return driverFailed();
    say(QStringLiteral("chose \"%1\" (%2) in the tray menu: it connects to it")
            .arg(item->text(), m_serverName));
    return true;
}

// The sheet is a window of its own over the main window: the picture shows both, as a user sees them.
void DemoDriver::grabWithSheet(const QString &name, QWidget *sheet)
{
    QPixmap picture = m_window->grab();
    const QPixmap sheetPicture = sheet->grab();
    // The sheet's offset inside the window, both mapped to global coordinates; if the sheet would
    // not fit inside the window picture, it is centred horizontally at the top instead, so an 800
    // px window and a 400 px sheet give x = 200.
    QPoint topLeft = sheet->mapToGlobal(QPoint(0, 0)) - m_window->mapToGlobal(QPoint(0, 0));
    if (!picture.rect().contains(QRect(topLeft, sheetPicture.size())))
        topLeft = QPoint((picture.width() - sheetPicture.width()) / 2, 0);
    {
        // The painter is scoped so that it finishes drawing before the picture is saved.
        QPainter painter(&picture);
        // A translucent black layer (alpha 60) dims the window under the sheet.
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 60));
        painter.drawPixmap(topLeft, sheetPicture);
    }
    save(picture, screenshotPath(name));
}

void DemoDriver::grabMenu(const QString &name)
{
    save(m_window->statusBarMenu()->grab(), screenshotPath(name));
}

void DemoDriver::save(const QPixmap &picture, const QString &path) const
{
    // A failed save is only reported and does not fail the demo.
    if (picture.save(path))
        say(QStringLiteral("screenshot %1").arg(path));
    else
        say(QStringLiteral("could not save the screenshot %1").arg(path));
}

bool DemoDriver::visitOtherScreens(MainViewController *main)
{
    // Guarded by a QPointer because clicking and waiting run events that may destroy the view.
    const QPointer<MainView> view = main->mainView();
    ClientDriver::click(view->qrCodeButton());
    QRCodeViewController *sheet = nullptr;
    if (!waitFor(
            QStringLiteral("the QR code sheet"),
            [this, &sheet] {
                sheet = m_window->findChild<QRCodeViewController *>();
                // Waits until the code image has a pixmap, so the picture shows the code and not
                // an empty sheet.
                return sheet != nullptr && sheet->isVisible() &&
                       !sheet->mainView()->QRImageView()->pixmap().isNull();
            },
            screenBound))
        return false;
    grabWithSheet(QStringLiteral("qr-code"), sheet);
    // Closing may delete the sheet; the QPointer lets the wait tell a deleted sheet from a hidden
    // one.
    const QPointer<QRCodeViewController> shown(sheet);
    ClientDriver::click(sheet->mainView()->closeButton());
    if (!waitFor(
            QStringLiteral("the QR code sheet to close"), [shown] { return !shown || !shown->isVisible(); },
            screenBound))
        return false;
    // Checked again after the waits, before the view's buttons are used.
    if (!view)
        return mainScreenGone();

    if (!visitScreen(main, view->selectLocationButton(), QStringLiteral("servers")))
        return false;
    if (!view)
        return mainScreenGone();
    return visitSettingsAndLogs(main);
}

bool DemoDriver::visitSettingsAndLogs(MainViewController *main)
{
    VelViewController *settings =
        openScreen(main, main->mainView()->settingButton(), QStringLiteral("settings"));
    if (settings == nullptr)
        return false;
    // The settings table's last row opens the connection log.
    auto *table = settings->findChild<ClickableTableView *>();
    // An empty or missing table would give no last row to click.
    if (table == nullptr || table->model() == nullptr || table->model()->rowCount() == 0)
        return fail(QStringLiteral("the settings screen has no row for the logs screen"));
    // The click lands at the centre of the last row's visual rectangle on the viewport, where the
    // table receives mouse input.
    const QModelIndex logsRow = table->model()->index(table->model()->rowCount() - 1, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(logsRow).center());
    VelViewController *logs = openedScreen(settings, QStringLiteral("logs"));
    // Logs go back to settings first, then settings back to main, undoing the pushes in reverse
    // order.
    if (logs == nullptr || !goBack(logs, settings))
        return false;
    return goBack(settings, main);
}

bool DemoDriver::visitScreen(MainViewController *main, QWidget *button, const QString &name)
{
    VelViewController *screen = openScreen(main, button, name);
    return screen != nullptr && goBack(screen, main);
}

VelViewController *DemoDriver::openScreen(VelViewController *from, QWidget *button, const QString &name)
{
    ClientDriver::click(button);
    return openedScreen(from, name);
}

VelViewController *DemoDriver::openedScreen(VelViewController *from, const QString &name)
{
    // m_driver waits for a new screen shown over from; a null result means none appeared within
    // the bound.
    VelViewController *screen = m_driver.openedScreen(from, screenBound);
    if (screen == nullptr) {
        driverFailed();
        return nullptr;
    }
    say(QStringLiteral("%1 screen shown (%2)")
            .arg(name, QString::fromLatin1(screen->metaObject()->className())));
    grab(name);
    return screen;
}

// Always returns false, so returning it stops the step chain after saying why.
bool DemoDriver::mainScreenGone()
{
    say(QStringLiteral("the main screen went away while the demo waited (the client logged out)"));
    return false;
}

bool DemoDriver::goBack(VelViewController *from, VelViewController *to)
{
    // driverFailed() always returns false, so a failed back navigation yields false after its
    // reason is printed.
    return m_driver.goBack(from, to, screenBound) || driverFailed();
}

bool DemoDriver::disconnectTunnel(MainViewController *main)
{
    const QPointer<MainView> view = main->mainView();
    // Read before clicking, so the settle wait can require a different address afterwards.
    const QString tunnelAddress = view->ipAddressLabel()->text();
    ClientDriver::click(view->connectButton());
    say(QStringLiteral("clicked the connect button again (disconnect)"));
    // The button toggles the tunnel; here it is already connected, so the click disconnects.
    if (!m_driver.waitForTunnel(VPNManagerStatus::disconnected, disconnectBound))
        return driverFailed();
    // The picture once the pill's slide and the progress bar are done and the address is the machine's
    // own again, as the user sees it settle.
    if (!waitFor(
            QStringLiteral("the main screen to settle"),
            [view, &tunnelAddress] {
                // The tunnel's address is hidden at once; the machine's own comes with the next
                // detection.
                return !view ||
                       (!view->progressView()->isRunAnimation() && !view->progressBarLabel()->isVisible() &&
                        !view->ipAddressLabel()->text().isEmpty() &&
                        view->ipAddressLabel()->text() != tunnelAddress);
            },
            addressBound))
        return false;
    if (!view)
        return mainScreenGone();
    say(QStringLiteral("after disconnecting the screen shows status \"%1\" and the address %2 (%3)")
            .arg(view->progressView()->stateLabel()->text(), view->ipAddressLabel()->text(),
                 view->yourAddressLocationLabel()->text()));
    grab(QStringLiteral("main-disconnected-again"));
    return true;
}

void DemoDriver::didChangeTunnelStatus()
{
    // An unknown status reports nothing.
    if (const std::optional<VPNManagerStatus> status = ClientDriver::tunnelStatus())
        reportTunnelStatus(*status);
}

void DemoDriver::reportTunnelStatus(VPNManagerStatus status)
{
    // Null when another screen is on top, and then the pill and bar texts stay empty.
    auto *main = qobject_cast<MainViewController *>(m_driver.settledTopScreen());
    const QString pill = main ? main->mainView()->progressView()->stateLabel()->text() : QString();
    const QString bar = main && main->mainView()->progressBarLabel()->isVisible()
                            ? main->mainView()->progressBarLabel()->text()
                            : QString();
    say(QStringLiteral("tunnel state: %1 (status pill \"%2\"%3, tray item \"%4\")")
            .arg(VPNHelper::statusName(status), pill,
                 bar.isEmpty() ? QString() : QStringLiteral(", progress \"%1\"").arg(bar),
                 m_window ? m_window->connectMenuItem()->text() : QString()));
    // Only the first connecting status seen while the main screen is on top gets a picture.
    if (status == VPNManagerStatus::connecting && !m_connectingShown && main) {
        m_connectingShown = true;
        grab(QStringLiteral("main-connecting"));
    }
}

void DemoDriver::printLog() const
{
    say(QStringLiteral("application log:"));
    // Each log line is trimmed so its trailing newline does not add a blank line.
    for (const QString &line : LogService::instance().logs())
        std::printf("demo:   %s\n", qPrintable(line.trimmed()));
    std::fflush(stdout);
}

template <typename Screen>
Screen *DemoDriver::waitForScreen(const QString &what, std::chrono::milliseconds bound)
{
    // Forwards to m_driver and prints the last failure when the screen did not appear within the
    // bound.
    Screen *screen = m_driver.waitForScreen<Screen>(what, bound);
    if (screen == nullptr)
        driverFailed();
    return screen;
}

bool DemoDriver::waitFor(const QString &what, const std::function<bool()> &condition,
                         std::chrono::milliseconds bound)
{
    // Same pattern as goBack: false with a printed reason when the condition never held.
    return m_driver.waitFor(what, condition, bound) || driverFailed();
}

bool DemoDriver::driverFailed()
{
    return fail(m_driver.lastFailure());
}

void DemoDriver::grab(const QString &name)
{
    // Captures only the main window; sheets and menus use grabWithSheet and grabMenu.
    save(m_window->grab(), screenshotPath(name));
}

QString DemoDriver::screenshotPath(const QString &name)
{
    // The counter increments before formatting, so the first picture is 01; the third, named
    // "login", becomes "03-login.png". Past 99 the number widens to three digits.
    const QString file =
        QStringLiteral("%1-%2.png").arg(++m_screenshotCount, 2, 10, QLatin1Char('0')).arg(name);
    return QDir(m_screenshotFolder).filePath(file);
}

void DemoDriver::say(const QString &line) const
{
    // Milliseconds become seconds with one decimal, right-aligned to six characters: 12345 ms
    // prints as "[  12.3 s]".
    std::printf("demo: [%6.1f s] %s\n", static_cast<double>(m_clock.elapsed()) / 1000.0, qPrintable(line));
    std::fflush(stdout);
}

bool DemoDriver::fail(const QString &why) const
{
    // Returns false, so callers can return fail(...) directly from a step.
    say(QStringLiteral("FAILED: %1").arg(why));
    return false;
}
