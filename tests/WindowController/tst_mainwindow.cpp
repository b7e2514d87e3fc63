// The main window and its tray menu: the fixed items and their order, server items from the real
// server list (sorted, replaced, removed on logout, with their flags), the connect item's title and
// the icon's tint per tunnel status, the show/hide title, and the two operations the menu leads to.

#include "CustomUI/ImageLoader.h"
#include "Modules/LaunchScreen/View/LaunchViewController.h"
#include "NavigationController/VelNavigationController.h"
#include "NavigationController/VelViewController.h"
#include "OrchestratorTestSupport.h"
#include "SandboxBackend.h"
#include "WindowController/MainWindowController.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace OrchestratorTest;

namespace {

// Upper bound in milliseconds for every wait that depends on the sandbox backend answering: the
// server list fetch, flag downloads and the tunnel connect.
constexpr int backendBoundMs = 20000;
// Sign-in code used by configureCoordinator, and again to restore the session after the test that
// clears it.
const QString trayCode = QStringLiteral("ULVEX-TRAY");

// Builds a bare screen whose object name lets tests tell which screen sits on the navigation
// stack.
std::unique_ptr<VelViewController> namedScreen(const QString &name)
{
    auto screen = std::make_unique<VelViewController>();
    screen->setObjectName(name);
    return screen;
}

// Expectations go through the same localization lookup as the window, so they follow the active
// translation rather than fixed strings.
QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// The menu as a user reads it: titles, separators as "-".
QStringList menuTitles(const QMenu *menu)
{
    // Hidden actions are skipped, so the all-servers item only appears when the window shows it.
    QStringList titles;
    for (const QAction *item : menu->actions()) {
        if (item->isVisible())
            titles.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return titles;
}

// The first opaque pixel's colour of the icon.
QColor iconColor(const QImage &image)
{
    // Scans row by row and skips partly transparent edge pixels, so antialiasing cannot blend the
    // tint; an icon with no opaque pixel yields an invalid QColor.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255)
                return pixel;
        }
    }
    return {};
}

} // namespace

// One window is built per test in init and dropped in cleanup, but the backend, the global VPN
// service, the session and saved preferences live for the whole run. Tests therefore put back what
// they change, such as the tunnel status, the saved servers, favourites and the session. Slots run
// in declaration order, and some depend on it.
class TestMainWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndFixedItems();
    void connectItemEnabledWithSession();
    void statusWithoutOrchestratorChangesNothing();
    void serverItemsSortedBelowConnect();
    void secondListReplacesServerItems();
    void serverItemsShowFlags();
    void longListShowsFavouritesFirstAndOpensTheRest();
    void logoutRemovesServerItems();
    void statusTitlesAndTint_data();
    void statusTitlesAndTint();
    void showOrHideTitleFollowsVisibility();
    void connectToServerWithoutSessionDoesNothing();
    void connectToServerSelectsIt();
    void openSettingsPushesOnce();
    void openSettingsTwiceDuringTheSlidePushesOnce();
    void serverItemShowsAnAmpersandAsItself();
    void menuActionsReachTheirSignals();
    void windowContextMenuIsTheTrayMenu();
    void closingWithoutTrayAsksToQuit_data();
    void closingWithoutTrayAsksToQuit();
    void trayHostLeavingBringsHiddenWindowBack();
    void screenshot();

private:
    std::unique_ptr<MainWindowController> makeWindow(bool shown = true);
    void configureCoordinator();

    // Started once in initTestCase; the client is pointed at it through exported environment
    // variables.
    SandboxBackend m_backend;
    QTemporaryDir m_cache;
    // Shared by every window of the run, so its download count and in-memory flags carry over
    // between tests.
    std::unique_ptr<ImageLoader> m_images;
    std::unique_ptr<MainWindowController> m_window;
    std::unique_ptr<RecordingAlerts> m_alerts;
    // Passed to configure; its serverListChanged signal marks the first fetched list.
    RecordingMainScreen m_mainScreen;
    // Shared with every HeldStatusTunnel the factory creates, so tests can read the connect calls
    // made on any tunnel manager.
    std::shared_ptr<TunnelRecord> m_tunnel = std::make_shared<TunnelRecord>();
    // Gets one entry per settings screen built, which lets the openSettings tests count builds.
    QStringList m_settingsBuilt;
};

void TestMainWindow::initTestCase()
{
    // Enabled before anything is stored, so preferences and the session land in test locations
    // instead of the user's.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_backend.start(QStringLiteral(ULVEX_TRAY_DATA)));
    m_backend.exportClientEnvironment();
    QVERIFY(m_cache.isValid());
    m_images = std::make_unique<ImageLoader>(m_cache.path());
    m_alerts = std::make_unique<RecordingAlerts>();
    // Starts the run from an empty configuration, as on a first launch.
    clearSettings();
    // Every tunnel manager the service creates later is a HeldStatusTunnel that records into
    // m_tunnel.
    GlobalVPNService::shared().setTunnelManagerFactory(
        [this] { return std::make_unique<HeldStatusTunnel>(m_tunnel); });
}

void TestMainWindow::init()
{
    m_window = makeWindow();
}

void TestMainWindow::cleanup()
{
    m_window.reset();
}

std::unique_ptr<MainWindowController> TestMainWindow::makeWindow(bool shown)
{
    // The launch screen is owned from the start; the login, settings and servers screens are built
    // on demand by these factories.
    MainWindowController::ScreenSet screens{namedScreen(QStringLiteral("launch")),
                                            [] { return namedScreen(QStringLiteral("login")); },
                                            [this] {
                                                m_settingsBuilt.append(QStringLiteral("settings"));
                                                return namedScreen(QStringLiteral("settings"));
                                            },
                                            [] {
                                                return namedScreen(QStringLiteral("servers"));
                                            }};
    auto window = std::make_unique<MainWindowController>(std::move(screens), m_images.get());
    // Passing false lets a test inspect the window before it is ever shown.
    if (shown)
        window->show();
    return window;
}

// Signs in and lets the coordinator build an orchestrator, which fetches the server list.
void TestMainWindow::configureCoordinator()
{
    // Returns early once a helper exists, so the sign-in and the first fetch happen once per run;
    // later tests reuse that orchestrator and its list.
    if (GlobalVPNService::shared().vpnHelper())
        return;
    QVERIFY(signIn(trayCode));
    // The spy exists before configure, so a reply that arrives during configure is still counted.
    QSignalSpy lists(&m_mainScreen, &RecordingMainScreen::serverListChanged);
    GlobalVPNService::shared().configure(&m_mainScreen);
    QVERIFY(lists.wait(backendBoundMs));
}

void TestMainWindow::windowAndFixedItems()
{
    // Cleared before the window is built, so the new window starts with no session.
    UserDataManager::shared().clearSession();
    m_window = makeWindow(false);
    QCOMPARE(m_window->size(), QSize(387, 656));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(m_window->windowTitle(), text("app_name"));
    QCOMPARE(m_window->centralWidget(), m_window->navVC());
    QCOMPARE(m_window->navVC()->stackViewControllers().front()->objectName(), QStringLiteral("launch"));

    const QMenu *menu = m_window->statusBarMenu();
    QCOMPARE(m_window->statusBarItem()->contextMenu(), menu);
    QVERIFY(menu->title().isEmpty());
    QCOMPARE(menuTitles(menu),
             (QStringList{text("text_coonnect"), QStringLiteral("-"), text("action_buy_vpn"), text("support"),
                          text("text_settings"), QStringLiteral("-"), text("show").arg(text("app_name")),
                          text("quit")}));
    // No item has a keyboard shortcut; every visible item except connect is enabled.
    for (const QAction *item : menu->actions()) {
        QVERIFY(item->shortcut().isEmpty());
        // A hidden item (all servers, with a short list) counts as disabled.
        if (item != m_window->connectMenuItem() && item->isVisible())
            QVERIFY(item->isEnabled());
    }
    // No session at first launch: nothing to connect yet.
    QVERIFY(!m_window->connectMenuItem()->isEnabled());
    // A fresh window reports a disconnected tunnel.
    QCOMPARE(m_window->vpnState(), ConnectionState::disconnected);
}

void TestMainWindow::connectItemEnabledWithSession()
{
    // Tokens are stored before the window exists; the check then waits until the window has read
    // them.
    UserDataManager::shared().storeTokens(QStringLiteral("refresh"), QStringLiteral("access"));
    m_window = makeWindow();
    // Once the stored session has been read.
    QTRY_VERIFY(m_window->connectMenuItem()->isEnabled());
    // Cleared again so the next tests start without a session until configureCoordinator signs in.
    UserDataManager::shared().clearSession();
}

void TestMainWindow::statusWithoutOrchestratorChangesNothing()
{
    // Holds only while no earlier test has called configureCoordinator, because its helper stays
    // in place for the rest of the run.
    QVERIFY(!GlobalVPNService::shared().vpnHelper());
    const QImage before = m_window->statusBarImage();
    // With no helper to report a status, the notification must leave the connect title and the
    // icon as they were.
    QVERIFY(NotificationCenter::instance().post(NotificationName::vpnStatus));
    QCOMPARE(m_window->connectMenuItem()->text(), text("text_coonnect"));
    QCOMPARE(m_window->statusBarImage(), before);
}

void TestMainWindow::serverItemsSortedBelowConnect()
{
    configureCoordinator();
    // Posted after configure so the window builds its items from the saved list.
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));

    QVERIFY(m_window->connectMenuItem()->isEnabled());
    const QStringList titles = menuTitles(m_window->statusBarMenu());
    // Connect comes first, then the three cities in alphabetical order, then the separator that
    // opens the fixed items.
    QCOMPARE(titles.mid(0, 5),
             (QStringList{text("text_coonnect"), QStringLiteral("Amsterdam"), QStringLiteral("Berlin"),
                          QStringLiteral("Paris"), QStringLiteral("-")}));
    QList<qint64> ids;
    for (const QAction *item : m_window->serverItems()) {
        QCOMPARE(item->objectName(), QStringLiteral("ServerItem"));
        ids.append(item->data().toLongLong());
    }
    // Ids follow the sorted titles: Amsterdam 22, Berlin 21, Paris 23.
    QCOMPARE(ids, (QList<qint64>{22, 21, 23}));
}

void TestMainWindow::secondListReplacesServerItems()
{
    configureCoordinator();
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    // A second list arriving must replace the server items, not add to them.
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    QCOMPARE(m_window->serverItems().size(), 3);
    // The fixed actions, including the hidden all-servers item, plus three server items: 12 in
    // all, with no leftovers from the first list.
    QCOMPARE(m_window->statusBarMenu()->actions().size(), 9 + 3);
    QVERIFY(!m_window->allServersMenuItem()->isVisible());
}

void TestMainWindow::longListShowsFavouritesFirstAndOpensTheRest()
{
    configureCoordinator();
    const QList<ServerModel> fetched = UserPreferences().allSavedServers().value_or(QList<ServerModel>());
    QList<ServerModel> many;
    // Forty copies of the first fetched server, with ids 1000 to 1039 and distinct cities, are
    // enough to exceed the cap.
    for (qint64 id = 1000; id < 1040; ++id) {
        ServerModel server = fetched.constFirst();
        server.id = id;
        server.city = QStringLiteral("City %1").arg(id);
        many.append(server);
    }
    UserPreferences().setAllSavedServers(many);
    ServersHelper *servers = GlobalVPNService::shared().vpnHelper()->serversHelper();
    // Favourites id 1037; by its city it would sort near the end, so finding it first shows
    // favourites lead.
    servers->addToFavourites(many.at(37));
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));

    const QList<QAction *> items = m_window->serverItems();
    QCOMPARE(items.size(), MainWindowController::maximumServerItems);
    QCOMPARE(items.constFirst()->data().toLongLong(), 1037);
    QVERIFY(m_window->allServersMenuItem()->isVisible());
    const QStringList titles = menuTitles(m_window->statusBarMenu());
    // Connect sits at index 0 and the servers at 1 through the cap, so the all-servers item comes
    // right after the last server.
    QCOMPARE(titles.at(MainWindowController::maximumServerItems + 1), text("action_all_servers"));

    // The all-servers item pushes the servers screen onto the stack.
    m_window->allServersMenuItem()->trigger();
    const VelNavigationController *navigation = m_window->navVC();
    QTRY_COMPARE(navigation->stackViewControllers().back()->objectName(), QStringLiteral("servers"));

    // Restores the favourites and the three fetched servers, which later tests expect; with the
    // short list, the all-servers item hides again.
    servers->removeFromFavourites(many.at(37));
    UserPreferences().setAllSavedServers(fetched);
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    QVERIFY(!m_window->allServersMenuItem()->isVisible());
}

void TestMainWindow::serverItemsShowFlags()
{
    configureCoordinator();
    // Earlier tests may already have downloaded the flags through the shared loader.
    const int downloadsBefore = m_images->downloadCount();
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    for (const QAction *item : m_window->serverItems())
        QTRY_VERIFY_WITH_TIMEOUT(!item->icon().isNull(), backendBoundMs);
    const QAction *first = m_window->serverItems().constFirst();
    QCOMPARE(first->icon().availableSizes().value(0), MainWindowController::serverIconSize);

    // The same flags again come from memory.
    const int downloads = m_images->downloadCount();
    // Either this post downloaded the flags or an earlier test already had.
    QVERIFY(downloads > downloadsBefore || downloadsBefore > 0);
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    for (const QAction *item : m_window->serverItems())
        QVERIFY(!item->icon().isNull());
    // An unchanged count shows that the second post was served from memory.
    QCOMPARE(m_images->downloadCount(), downloads);
}

void TestMainWindow::logoutRemovesServerItems()
{
    configureCoordinator();
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    // The tunnel is reported up before logout, so the items must go even while connected.
    GlobalVPNService::shared().vpnHelper()->didReceiveStatus(VPNManagerStatus::connected);
    QVERIFY(NotificationCenter::instance().post(NotificationName::didLogout));
    QVERIFY(m_window->serverItems().isEmpty());
    QVERIFY(!m_window->connectMenuItem()->isEnabled());
    // Only the fixed actions remain, and connect is disabled again.
    QCOMPARE(m_window->statusBarMenu()->actions().size(), 9);
    QVERIFY(!m_window->allServersMenuItem()->isVisible());
    // Puts the tunnel back down for later tests.
    GlobalVPNService::shared().vpnHelper()->didReceiveStatus(VPNManagerStatus::disconnected);
}

void TestMainWindow::statusTitlesAndTint_data()
{
    QTest::addColumn<VPNManagerStatus>("previous");
    QTest::addColumn<VPNManagerStatus>("status");
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<QString>("titleKey");
    // "plain", "green", "red", or "kept" (as after the previous status)
    QTest::addColumn<QString>("icon");

    using S = VPNManagerStatus;
    using C = ConnectionState;
    // Each row sets a previous status and then a status, and gives the expected state, connect
    // title key and icon tint.
    QTest::newRow("connected: green") << S::disconnected << S::connected << C::connected << "turn_off"
                                      << "green";
    QTest::newRow("connecting: plain") << S::disconnected << S::connecting << C::connecting << "connecting"
                                       << "plain";
    // A tunnel that stopped carrying traffic is not shown as up.
    QTest::newRow("connecting after connected: plain")
        << S::connected << S::connecting << C::connecting << "connecting"
        << "plain";
    QTest::newRow("reconnecting: plain")
        << S::connected << S::reconnecting << C::reconnecting << "status_reconnecting"
        << "plain";
    QTest::newRow("disconnected: plain")
        << S::connected << S::disconnected << C::disconnected << "text_coonnect"
        << "plain";
    QTest::newRow("disconnecting: red, not Connect yet")
        << S::connected << S::disconnecting << C::disconnecting << "status_disconnecting"
        << "red";
    // Both certificate rows show disconnected with a Connect title, but keep the icon of the
    // previous status: red after disconnecting, green after connected.
    QTest::newRow("no certificate keeps red")
        << S::disconnecting << S::noCertificate << C::disconnected << "text_coonnect"
        << "kept";
    QTest::newRow("no certificate settings keeps green")
        << S::connected << S::noCertificateSettings << C::disconnected << "text_coonnect"
        << "kept";
}

void TestMainWindow::statusTitlesAndTint()
{
    QFETCH(VPNManagerStatus, previous);
    QFETCH(VPNManagerStatus, status);
    QFETCH(ConnectionState, state);
    QFETCH(QString, titleKey);
    QFETCH(QString, icon);

    configureCoordinator();
    VPNHelper *helper = GlobalVPNService::shared().vpnHelper();
    // The previous status is applied first so the kept rows have a known image to compare against.
    helper->didReceiveStatus(previous);
    const QImage before = m_window->statusBarImage();
    helper->didReceiveStatus(status);

    QCOMPARE(m_window->vpnState(), state);
    QCOMPARE(m_window->connectMenuItem()->text(), localized(titleKey));
    const QImage after = m_window->statusBarImage();
    if (icon == QLatin1StringView("kept"))
        QCOMPARE(after, before);
    else if (icon == QLatin1StringView("green"))
        QCOMPARE(iconColor(after), MainWindowController::connectedTint());
    else if (icon == QLatin1StringView("red"))
        QCOMPARE(iconColor(after), MainWindowController::disconnectingTint());
    else
        QVERIFY(iconColor(after) != MainWindowController::connectedTint() &&
                iconColor(after) != MainWindowController::disconnectingTint());
    // The tint keeps the icon's shape: transparent pixels stay transparent.
    QCOMPARE(after.pixelColor(0, 0).alpha(), 0);
    // Every row ends with the tunnel down, so the next row and later tests start from a known
    // status.
    helper->didReceiveStatus(VPNManagerStatus::disconnected);
}

void TestMainWindow::showOrHideTitleFollowsVisibility()
{
    const QString show = text("show").arg(text("app_name"));
    // The title follows visibility asynchronously, so these checks wait with QTRY.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->showOrHideWindowMenuItem()->text(), text("hide"));

    // Closing only hides the window; the item then offers to show it.
    m_window->close();
    QTRY_COMPARE(m_window->showOrHideWindowMenuItem()->text(), show);
    QVERIFY(!m_window->isVisibleOnScreen());

    m_window->bringToFront();
    QTRY_COMPARE(m_window->showOrHideWindowMenuItem()->text(), text("hide"));

    // Minimizing counts as hidden for the title.
    m_window->showMinimized();
    QTRY_COMPARE(m_window->showOrHideWindowMenuItem()->text(), show);
    m_window->bringToFront();
    QTRY_COMPARE(m_window->showOrHideWindowMenuItem()->text(), text("hide"));
    QVERIFY(m_window->isVisibleOnScreen());
}

void TestMainWindow::connectToServerWithoutSessionDoesNothing()
{
    configureCoordinator();
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    // Paris is the last item in the sorted list.
    const QAction *paris = m_window->serverItems().constLast();
    const std::optional<ServerModel> selectedBefore = GlobalVPNService::shared().storage()->selectedServer();
    // With no session, connectToServer neither shows the window nor changes the selected server.
    UserDataManager::shared().clearSession();
    m_window->close();

    m_window->connectToServer(paris);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(GlobalVPNService::shared().storage()->selectedServer(), selectedBefore);
    // Signs in again, because later tests skip sign-in once the helper exists and still need a
    // session.
    QVERIFY(signIn(trayCode));
}

void TestMainWindow::connectToServerSelectsIt()
{
    configureCoordinator();
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    // Berlin is the second sorted item, with id 21.
    const QAction *berlin = m_window->serverItems().at(1);
    QCOMPARE(berlin->text(), QStringLiteral("Berlin"));
    m_window->close();
    // The count is taken first because m_tunnel collects connects from earlier tests.
    const qsizetype connectsBefore = m_tunnel->connects.size();

    m_window->connectToServer(berlin);
    // Choosing a server brings the closed window back and stores that server as selected.
    QVERIFY(m_window->isVisible());
    const std::optional<ServerModel> selected = GlobalVPNService::shared().storage()->selectedServer();
    QVERIFY(selected);
    QCOMPARE(selected->id, 21);
    // With the tunnel down, the coordinator connects to it.
    QTRY_COMPARE_WITH_TIMEOUT(m_tunnel->connects.size(), connectsBefore + 1, backendBoundMs);
}

void TestMainWindow::openSettingsPushesOnce()
{
    // The window is closed first; opening settings shows it and pushes settings above the launch
    // screen, giving two screens.
    m_settingsBuilt.clear();
    m_window->close();
    m_window->openSettings();
    QVERIFY(m_window->isVisible());
    const VelNavigationController *navigation = m_window->navVC();
    QTRY_COMPARE(navigation->stackViewControllers().size(), size_t(2));
    QCOMPARE(navigation->stackViewControllers().back()->objectName(), QStringLiteral("settings"));

    // A second request while settings is on top must neither build nor push another screen.
    m_window->openSettings();
    QCoreApplication::processEvents();
    QCOMPARE(m_settingsBuilt.size(), 1);
    QCOMPARE(navigation->stackViewControllers().size(), size_t(2));
}

// The second click comes while the first settings screen still slides in.
void TestMainWindow::openSettingsTwiceDuringTheSlidePushesOnce()
{
    m_settingsBuilt.clear();
    // Both calls come before any event is processed, so the second arrives mid-push; the stack
    // still ends at two screens with one build.
    m_window->openSettings();
    m_window->openSettings();
    const VelNavigationController *navigation = m_window->navVC();
    QTRY_COMPARE(navigation->stackViewControllers().size(), size_t(2));
    QCoreApplication::processEvents();
    QCOMPARE(m_settingsBuilt.size(), 1);
    QCOMPARE(navigation->stackViewControllers().size(), size_t(2));
}

// A menu reads "&" as the mark of a shortcut letter; a city's own "&" must still show.
void TestMainWindow::serverItemShowsAnAmpersandAsItself()
{
    configureCoordinator();
    const std::shared_ptr<UserPreferences> storage = GlobalVPNService::shared().storage();
    const std::optional<QList<ServerModel>> saved = storage->allSavedServers();
    // A single server whose city contains an ampersand replaces the saved list for this test.
    ServerModel server;
    server.id = 99;
    server.name = QStringLiteral("Rock 1");
    server.city = QStringLiteral("Rock & Roll");
    server.ip = QStringLiteral("127.0.0.99");
    server.countryCode = QStringLiteral("US");
    storage->setAllSavedServers(QList<ServerModel>{server});
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));

    const QAction *item = m_window->serverItems().value(0);
    QVERIFY(item != nullptr);
    // The title doubles the ampersand, so the menu shows one literal "&" and no letter becomes a
    // mnemonic.
    QCOMPARE(item->text(), QStringLiteral("Rock && Roll"));
    QVERIFY(QKeySequence::mnemonic(item->text()).isEmpty());

    // Puts the fetched list back for later tests.
    storage->setAllSavedServers(saved.value_or(QList<ServerModel>()));
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
}

void TestMainWindow::menuActionsReachTheirSignals()
{
    MainWindowController *window = m_window.get();
    // Pairs each fixed item with the signal its trigger must emit.
    struct Expectation
    {
        QAction *item;
        void (MainWindowController::*signal)();
    };
    const QList<Expectation> expectations{
        {window->connectMenuItem(), &MainWindowController::connectMenuItemClicked},
        {window->buyMenuItem(), &MainWindowController::didBuyItemTapped},
        {window->supportMenuItem(), &MainWindowController::didSupportMenutemTapped},
        {window->settingMenuItem(), &MainWindowController::openSettingsRequested},
        {window->showOrHideWindowMenuItem(), &MainWindowController::showOrHideWindowMenuItemClicked},
        {window->exitMenuItem(), &MainWindowController::exitMenuItemClicked},
    };
    for (const Expectation &expectation : expectations) {
        QSignalSpy spy(window, expectation.signal);
        // Enabled first so the connect item, which has no session at this point, is triggered like
        // the others.
        expectation.item->setEnabled(true);
        expectation.item->trigger();
        QCOMPARE(spy.count(), 1);
    }

    configureCoordinator();
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    // A server item triggers connectToServerRequested and passes the action itself as the
    // argument.
    QSignalSpy servers(window, &MainWindowController::connectToServerRequested);
    QAction *amsterdam = window->serverItems().constFirst();
    amsterdam->trigger();
    QCOMPARE(servers.count(), 1);
    QCOMPARE(servers.constFirst().constFirst().value<QAction *>(), amsterdam);
}

// Desktops without a tray: a right click anywhere on the screens opens the same menu.
void TestMainWindow::windowContextMenuIsTheTrayMenu()
{
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The event goes to the top screen of the stack rather than to the window frame.
    QWidget *screen = m_window->navVC()->stackViewControllers().back();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(40, 40), screen->mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(screen, &click);
    QTRY_VERIFY(m_window->statusBarMenu()->isVisible());
    m_window->statusBarMenu()->hide();
}

// The window with its tray menu open beside it, as a user sees them.
void TestMainWindow::closingWithoutTrayAsksToQuit_data()
{
    QTest::addColumn<bool>("hasTray");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

void TestMainWindow::closingWithoutTrayAsksToQuit()
{
    QFETCH(bool, hasTray);
    // Replaces tray detection for this window so both rows can run on any desktop.
    m_window->setTrayCheck([hasTray] { return hasTray; });
    QSignalSpy closedWithoutTray(m_window.get(), &MainWindowController::closedWithoutTray);
    m_window->close();
    QVERIFY(!m_window->isVisible());
    // In both cases the window hides; closedWithoutTray is emitted only when no tray is reported.
    QCOMPARE(closedWithoutTray.size(), hasTray ? 0 : 1);
}

// A panel that quits while the window is hidden to its tray: the window comes back, and from then
// on closing it asks to quit, until a host is back on the bus.
void TestMainWindow::trayHostLeavingBringsHiddenWindowBack()
{
    const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Registering this name on the session bus makes the window see a tray host.
    QVERIFY(bus.registerService(watcherName));
    m_window->setTrayCheck([] { return true; });
    QSignalSpy closedWithoutTray(m_window.get(), &MainWindowController::closedWithoutTray);
    m_window->close();
    QVERIFY(!m_window->isVisible());

    // The host leaving brings the hidden window back on screen, and the window then reports no
    // tray.
    QVERIFY(bus.unregisterService(watcherName));
    QTRY_VERIFY(m_window->isVisibleOnScreen());
    QVERIFY(!m_window->hasTray());
    m_window->close();
    // The close after the host left asks to quit.
    QCOMPARE(closedWithoutTray.size(), 1);

    // A host coming back restores the tray; unregistering at the end leaves the bus as the test
    // found it.
    QVERIFY(bus.registerService(watcherName));
    QTRY_VERIFY(m_window->hasTray());
    QVERIFY(bus.unregisterService(watcherName));
}

void TestMainWindow::screenshot()
{
    // Runs only when this environment variable names a folder for the picture.
    const QString folder = qEnvironmentVariable("ULVEX_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("ULVEX_SCREENSHOTS names no folder");
    configureCoordinator();
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    for (const QAction *item : m_window->serverItems())
        QTRY_VERIFY_WITH_TIMEOUT(!item->icon().isNull(), backendBoundMs);
    // The window as it first comes up: the launch screen (routing nowhere here).
    m_window = std::make_unique<MainWindowController>(
        MainWindowController::ScreenSet{
            std::make_unique<LaunchViewController>(LaunchViewController::ScreenBuilder(),
                                                   LaunchViewController::ScreenBuilder()),
            {},
            {},
            {}},
        m_images.get());
    m_window->show();
    // The new window builds its own items, and their flags are awaited before the picture is
    // taken.
    QVERIFY(NotificationCenter::instance().post(NotificationName::newServerList));
    for (const QAction *item : m_window->serverItems())
        QTRY_VERIFY_WITH_TIMEOUT(!item->icon().isNull(), backendBoundMs);
    // Reported as connected so the picture shows the green icon and the connected title.
    GlobalVPNService::shared().vpnHelper()->didReceiveStatus(VPNManagerStatus::connected);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QMenu *menu = m_window->statusBarMenu();
    // The menu opens near the window's top-right corner.
    menu->popup(m_window->mapToGlobal(QPoint(m_window->width() - 20, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QPixmap windowPicture = m_window->grab();
    const QPixmap menuPicture = menu->grab();
    menu->hide();

    const int gap = 16;
    // Width is the window, a 16-pixel gap, the menu and another gap. The menu is drawn at y 40, so
    // the height is at least the menu's height plus 48, leaving an 8-pixel margin below it.
    QPixmap picture(windowPicture.width() + gap + menuPicture.width() + gap,
                    std::max(windowPicture.height(), menuPicture.height() + 48));
    picture.fill(QColor(0xD9, 0xDE, 0xE7));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, windowPicture);
    // The tray icon above the menu, as a panel shows it.
    const QImage icon = m_window->statusBarImage();
    // A 22 by 22 icon at y 8 sits above the menu, like a panel icon.
    painter.drawImage(QRect(windowPicture.width() + gap, 8, 22, 22), icon);
    painter.drawPixmap(windowPicture.width() + gap, 40, menuPicture);
    painter.end();
    QDir().mkpath(folder);
    QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("window-with-tray-menu.png"))));
    // Leaves the tunnel down once the picture is saved.
    GlobalVPNService::shared().vpnHelper()->didReceiveStatus(VPNManagerStatus::disconnected);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
