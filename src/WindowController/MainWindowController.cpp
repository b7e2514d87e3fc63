#include "MainWindowController.h"

#include "CustomUI/ImageLoader.h"
#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "NavigationController/VelViewController.h"
#include "WindowController/MainWindowRegistry.h"
#include "WindowController/WindowOcclusion.h"
#include "api/models/ServerModel.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "ping/PingManager.h"
#include "resources/ImageTint.h"
#include "resources/Localization.h"
#include "resources/NamedImages.h"
#include "storage/UserDataManager.h"
#include "vpn/ServerOrdering.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QAction>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr QSize barIconSize(22, 22);

// Window events that the platform reports only as a trace on standard output.
void printLine(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

QString connectTitle(ConnectionState state)
{
    switch (state) {
    case ConnectionState::connecting:
        return localized(QStringLiteral("connecting"));
    case ConnectionState::connected:
        return localized(QStringLiteral("turn_off"));
    case ConnectionState::reconnecting:
        return localized(QStringLiteral("status_reconnecting"));
    case ConnectionState::disconnecting:
        // Not "Connect": the tunnel is still going down.
        return localized(QStringLiteral("status_disconnecting"));
    case ConnectionState::disconnected:
        break;
    }
    return localized(QStringLiteral("text_coonnect"));
}

// The name goes where each language puts the object of "show" ("Ulvex VPN anzeigen").
QString showWindowTitle()
{
    return localized(QStringLiteral("show")).arg(localized(QStringLiteral("app_name")));
}

QImage barIcon()
{
    const qreal ratio = qGuiApp->devicePixelRatio();
    return NamedImages::pixmap(QStringLiteral("barIcon"), barIconSize, ratio).toImage();
}

// The flag drawn into the item's 16 x 10 box, filling it whole.
QIcon serverIcon(const QPixmap &flag)
{
    const qreal ratio = qGuiApp->devicePixelRatio();
    QPixmap scaled = flag.scaled(MainWindowController::serverIconSize * ratio, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return QIcon(scaled);
}

// A menu reads "&" as the mark of a shortcut letter: doubled, it shows as itself.
QString itemTitle(const ServerModel &server)
{
    return QString(server.city).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MainWindowController::MainWindowController()
    : MainWindowController(ScreenSet{::Screens::makeLaunchScreen(), &::Screens::makeLoginScreen,
                                     &::Screens::makeSettingsScreen, &::Screens::makeServersScreen},
                           &ImageLoader::shared())
{}

MainWindowController::MainWindowController(ScreenSet screens, RemoteImageSource *imageSource, QWidget *parent)
    : QMainWindow(parent)
    , m_settingsScreenBuilder(std::move(screens.settings))
    , m_serversScreenBuilder(std::move(screens.servers))
    , m_imageSource(imageSource)
{
    buildWindow(std::move(screens.launch), std::move(screens.login));

    NotificationCenter::observe(&NotificationCenter::vpnStatus, this, [this] { didConnectStatusUpdate(); });
    NotificationCenter::observe(&NotificationCenter::newServerList, this, [this] { didFetchServerList(); });
    NotificationCenter::observe(&NotificationCenter::didLogout, this, [this] { didLogout(); });

    buildStatusBarItem();
    watchTrayHost();
    MainWindowRegistry::setWindow(this);
}

MainWindowController::~MainWindowController()
{
    MainWindowRegistry::setWindow(nullptr);
}

void MainWindowController::buildWindow(std::unique_ptr<VelViewController> launch, ScreenBuilder login)
{
    m_launchVC = launch.get();
    m_navVC = new VelNavigationController(std::move(launch), std::move(login), this);
    m_navVC->setFixedSize(windowSize);
    setCentralWidget(m_navVC);
    setFixedSize(windowSize);
    setWindowTitle(localized(QStringLiteral("app_name")));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), windowSize);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // The window's context menu is the tray menu, for desktops that show no tray.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MainWindowController::showWindowMenu);

    // The window's exposure is only known to its platform window.
    winId();
    windowHandle()->installEventFilter(this);
}

void MainWindowController::buildStatusBarItem()
{
    m_statusBarMenu = new QMenu(this);
    m_statusBarMenu->setTitle(QString());
    // Other windows may have come over this one since the title was set: nothing reports that.
    connect(m_statusBarMenu, &QMenu::aboutToShow, this, &MainWindowController::windowDidChangeOcclusionState);
    // Latencies and favourites change without a new list: the short list is picked again each time.
    connect(m_statusBarMenu, &QMenu::aboutToShow, this, [this] {
        if (!serverItems().isEmpty())
            showServerItems();
    });

    m_connectMenuItem = addMenuItem(connectTitle(m_vpnState), &MainWindowController::connectMenuItemClicked);
    // The stored session may still be on its way from the keyring.
    m_connectMenuItem->setEnabled(false);
    UserDataManager::shared().whenLoaded(this, [this] {
        if (UserDataManager::shared().hasTokens())
            m_connectMenuItem->setEnabled(true);
    });
    m_allServersMenuItem = new QAction(localized(QStringLiteral("action_all_servers")), m_statusBarMenu);
    m_allServersMenuItem->setVisible(false);
    connect(m_allServersMenuItem, &QAction::triggered, this, &MainWindowController::openServers);
    m_statusBarMenu->addAction(m_allServersMenuItem);
    m_statusBarMenu->addSeparator();
    m_buyMenuItem =
        addMenuItem(localized(QStringLiteral("action_buy_vpn")), &MainWindowController::didBuyItemTapped);
    m_supportMenuItem =
        addMenuItem(localized(QStringLiteral("support")), &MainWindowController::didSupportMenutemTapped);
    m_settingMenuItem =
        addMenuItem(localized(QStringLiteral("text_settings")), &MainWindowController::openSettingsRequested);
    m_statusBarMenu->addSeparator();
    m_showOrHideWindowMenuItem =
        addMenuItem(showWindowTitle(), &MainWindowController::showOrHideWindowMenuItemClicked);
    m_exitMenuItem =
        addMenuItem(localized(QStringLiteral("quit")), &MainWindowController::exitMenuItemClicked);

    m_statusBarItem = new QSystemTrayIcon(this);
    m_statusBarItem->setToolTip(localized(QStringLiteral("app_name")));
    setStatusBarImage(barIcon());
    m_statusBarItem->setContextMenu(m_statusBarMenu);
    // A click on the icon itself (menus open on the other button on most trays) shows or hides the
    // window, as the menu's show/hide item does.
    connect(m_statusBarItem, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    Q_EMIT showOrHideWindowMenuItemClicked();
            });
    m_statusBarItem->show();
}

QAction *MainWindowController::addMenuItem(const QString &title, void (MainWindowController::*signal)())
{
    auto *item = new QAction(title, m_statusBarMenu);
    connect(item, &QAction::triggered, this, [this, signal] { Q_EMIT(this->*signal)(); });
    m_statusBarMenu->addAction(item);
    return item;
}

QList<QAction *> MainWindowController::serverItems() const
{
    QList<QAction *> items;
    for (QAction *item : m_statusBarMenu->actions()) {
        if (item->objectName() == serverItemIdentifire)
            items.append(item);
    }
    return items;
}

void MainWindowController::openSettings()
{
    if (!isVisibleOnScreen())
        bringToFront();
    activateWindow();
    // A settings screen still sliding in counts: a second click must not push another one.
    if (const VelViewController *top = m_navVC->topScreen();
        top != nullptr && (top == m_settingsVC || top->inherits("SettingsViewController")))
        return;
    if (!m_settingsScreenBuilder)
        return;
    std::unique_ptr<VelViewController> settings = m_settingsScreenBuilder();
    m_settingsVC = settings.get();
    m_navVC->push(std::move(settings));
}

// A click before the stored session has been read is answered once it has.
void MainWindowController::openServers()
{
    UserDataManager::shared().whenLoaded(this, [this] { openServersScreen(); });
}

void MainWindowController::openServersScreen()
{
    const UserDataManager &session = UserDataManager::shared();
    if (!m_serversScreenBuilder || (!session.accessToken() && !session.refreshToken()))
        return;
    if (!isVisibleOnScreen())
        bringToFront();
    activateWindow();
    if (const VelViewController *top = m_navVC->topScreen();
        top != nullptr && top->inherits("ServersViewController"))
        return;
    m_navVC->push(m_serversScreenBuilder());
}

void MainWindowController::connectToServer(const QAction *item)
{
    const UserDataManager &session = UserDataManager::shared();
    if (!item || (!session.accessToken() && !session.refreshToken()))
        return;
    if (!isVisibleOnScreen())
        bringToFront();

    GlobalVPNService &coordinator = GlobalVPNService::shared();
    const qint64 id = item->data().toLongLong();
    const QList<ServerModel> servers = coordinator.servers();
    const auto server = std::find_if(servers.cbegin(), servers.cend(),
                                     [id](const ServerModel &candidate) { return candidate.id == id; });
    if (server == servers.cend())
        return;
    if (VPNHelper *helper = coordinator.vpnHelper(); helper && helper->serversHelper())
        helper->serversHelper()->selectServer(*server);
    activateWindow();
}

void MainWindowController::bringToFront()
{
    // Wayland lets no client un-minimise or raise its own window (raise() and activateWindow() are
    // requests the compositor may ignore). A window mapped anew is a new window to the compositor,
    // which shows it in front; so one that is minimised or out of sight is unmapped first.
    if (QGuiApplication::platformName() == QLatin1StringView("wayland") && isVisible() &&
        !isVisibleOnScreen())
        hide();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

bool MainWindowController::isVisibleOnScreen() const
{
    const QWindow *window = windowHandle();
    return isVisible() && !isMinimized() && window && window->isExposed() &&
           !WindowOcclusion::isCovered(this);
}

void MainWindowController::hideWindow()
{
    if (hasTray())
        close();
    else
        showMinimized();
}

bool MainWindowController::hasTray() const
{
    const bool platformTray = m_trayCheck ? m_trayCheck() : QSystemTrayIcon::isSystemTrayAvailable();
    return platformTray && !m_trayHostLeft;
}

// Qt asks whether a StatusNotifierItem host exists once, at start; a panel that quits or crashes
// later is seen here, so that a window hidden to the tray is not left without a way back.
void MainWindowController::watchTrayHost()
{
    auto *watcher = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                            QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &MainWindowController::trayHostLeft);
    // Qt registers the item again with a host that comes back.
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { m_trayHostLeft = false; });
}

void MainWindowController::trayHostLeft()
{
    m_trayHostLeft = true;
    if (!hasTray() && !isVisible())
        bringToFront();
}

void MainWindowController::didConnectStatusUpdate()
{
    const VPNHelper *helper = GlobalVPNService::shared().vpnHelper();
    if (!helper || !helper->vpnStatus())
        return;
    switch (*helper->vpnStatus()) {
    case VPNManagerStatus::connected:
        m_vpnState = ConnectionState::connected;
        setStatusBarImage(tinted(barIcon(), connectedTint()));
        break;
    case VPNManagerStatus::connecting:
        m_vpnState = ConnectionState::connecting;
        // Green only while the tunnel carries traffic.
        setStatusBarImage(barIcon());
        break;
    case VPNManagerStatus::reconnecting:
        m_vpnState = ConnectionState::reconnecting;
        setStatusBarImage(barIcon());
        break;
    case VPNManagerStatus::disconnected:
        m_vpnState = ConnectionState::disconnected;
        setStatusBarImage(barIcon());
        break;
    case VPNManagerStatus::disconnecting:
        m_vpnState = ConnectionState::disconnecting;
        setStatusBarImage(tinted(barIcon(), disconnectingTint()));
        break;
    case VPNManagerStatus::noCertificate:
    case VPNManagerStatus::noCertificateSettings:
        m_vpnState = ConnectionState::disconnected;
        break;
    }
    m_connectMenuItem->setText(connectTitle(m_vpnState));
}

void MainWindowController::didFetchServerList()
{
    m_connectMenuItem->setEnabled(true);
    showServerItems();
}

// Items of servers still listed are kept and moved, not made anew: whoever holds one (a click on
// its way) still holds an item of the menu.
void MainWindowController::showServerItems()
{
    GlobalVPNService &coordinator = GlobalVPNService::shared();
    const QList<ServerModel> servers = coordinator.servers();
    const VPNHelper *orchestrator = coordinator.vpnHelper();
    const QList<ServerModel> favourites = orchestrator != nullptr && orchestrator->serversHelper() != nullptr
                                              ? orchestrator->serversHelper()->favouriteServers()
                                              : QList<ServerModel>();
    const QList<ServerModel> shown =
        ServerOrdering::shortList(servers, favourites, PingManager::instance().pings(), maximumServerItems);

    const auto isShown = [&shown](qint64 id) {
        return std::any_of(shown.cbegin(), shown.cend(),
                           [id](const ServerModel &server) { return server.id == id; });
    };
    QHash<qint64, QAction *> kept;
    for (QAction *item : serverItems()) {
        m_statusBarMenu->removeAction(item);
        const qint64 id = item->data().toLongLong();
        if (!kept.contains(id) && isShown(id))
            kept.insert(id, item);
        else
            item->deleteLater();
    }
    // Each goes in right above the all-servers item, in the short list's order.
    for (const ServerModel &server : shown) {
        QAction *item = kept.take(server.id);
        if (item != nullptr)
            item->setText(itemTitle(server));
        m_statusBarMenu->insertAction(m_allServersMenuItem, item != nullptr ? item : makeServerItem(server));
    }
    m_allServersMenuItem->setVisible(shown.size() < servers.size());
}

void MainWindowController::didLogout()
{
    removeServerItems();
    m_allServersMenuItem->setVisible(false);
    m_connectMenuItem->setEnabled(false);
}

QColor MainWindowController::connectedTint()
{
    return {0x34, 0xC7, 0x59};
}

QColor MainWindowController::disconnectingTint()
{
    return {0xFF, 0x3B, 0x30};
}

QAction *MainWindowController::makeServerItem(const ServerModel &server)
{
    auto *item = new QAction(itemTitle(server), m_statusBarMenu);
    item->setObjectName(serverItemIdentifire);
    item->setData(server.id);
    connect(item, &QAction::triggered, this, [this, item] { Q_EMIT connectToServerRequested(item); });
    if (m_imageSource) {
        // A flag that cannot be had leaves the item without a picture.
        m_imageSource->loadImage(QUrl(server.icon), item, [item](const QPixmap &flag) {
            if (!flag.isNull())
                item->setIcon(serverIcon(flag));
        });
    }
    return item;
}

void MainWindowController::removeServerItems()
{
    for (QAction *item : serverItems()) {
        m_statusBarMenu->removeAction(item);
        item->deleteLater();
    }
}

void MainWindowController::setStatusBarImage(const QImage &image)
{
    m_statusBarImage = image;
    m_statusBarItem->setIcon(QIcon(QPixmap::fromImage(image)));
}

void MainWindowController::windowDidChangeOcclusionState()
{
    m_showOrHideWindowMenuItem->setText(isVisibleOnScreen() ? localized(QStringLiteral("hide"))
                                                            : showWindowTitle());
}

void MainWindowController::showWindowMenu(const QPoint &position)
{
    m_statusBarMenu->popup(mapToGlobal(position));
}

bool MainWindowController::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        windowDidChangeOcclusionState();
    return handled;
}

bool MainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // The platform window updates its exposure after the event has been delivered.
        QMetaObject::invokeMethod(this, &MainWindowController::windowDidChangeOcclusionState,
                                  Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindowController::closeEvent(QCloseEvent *event)
{
    printLine("windowWillClose");
    // Only hidden: the controller and its menu stay, and the window can be shown again from the
    // tray. Without a tray nothing would bring it back, so the application decides.
    event->accept();
    if (!hasTray())
        Q_EMIT closedWithoutTray();
}

void MainWindowController::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool wasMinimized = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimized)
        printLine("windowDidMiniaturize");
    else if (!isMinimized() && wasMinimized)
        printLine("windowDidDeminiaturize");
    windowDidChangeOcclusionState();
}
