#include "AppDelegate.h"

#include "CustomUI/VelProgressHUD.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/AlertHelper.h"
#include "WindowController/MainWindowController.h"
#include "app/CrashHandler.h"
#include "app/GlobalVPNService.h"
#include "app/LauncherSignal.h"
#include "app/StartupProbe.h"
#include "base/HeapTuning.h"
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"
#include "diagnostics/NetworkStatusManager.h"
#include "resources/Localization.h"
#include "vpn/VPNHelper.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QStyle>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds poolThreadLifetime = 1s;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    LogService &logService = LogService::instance();
    const LogService::BundleVersion version = LogService::buildVersion();
    CrashHandler::install(logService.directory(),
                          version.shortVersion + QLatin1Char(' ') + version.buildNumber);
    logService.logApplicationStart();
    CrashHandler::logPreviousReport(logService.directory());
    StartupProbe::markStep("log-and-crash-handler");

    NetworkStatusManager::shared().start();
    StartupProbe::markStep("network-monitor");
    AlertHelper::shared();
    VelProgressHUD::shared();

    setLightAppearance();
    StartupProbe::markStep("style");
    createWindowController();
    StartupProbe::markStep("window");
    postKillLauncherApp();
    releaseFreedMemoryAfterPingRuns();
}

// A ping run ends the burst of work that follows a login or a new server list. The memory is handed
// back once the pool's threads (the ping run's, the trusted CAs reader's) have ended too: a thread keeps
// the blocks it freed cached for itself until it ends, and with them held, most of what the burst freed
// still shares pages with live blocks. Qt lets an idle pool thread live for 30 s; a second is enough.
void AppDelegate::releaseFreedMemoryAfterPingRuns()
{
    QThreadPool::globalInstance()->setExpiryTimeout(static_cast<int>(poolThreadLifetime.count()));
    auto *release = new QTimer(this);
    release->setSingleShot(true);
    release->setInterval(poolThreadLifetime + 1s);
    connect(release, &QTimer::timeout, this, [] { HeapTuning::releaseFreedMemory(); });
    NotificationCenter::observe(&NotificationCenter::newPings, release, [release] { release->start(); });
}

void AppDelegate::applicationWillTerminate()
{
    std::printf("applicationWillTerminate\n");
    std::fflush(stdout);
}

bool AppDelegate::applicationShouldHandleReopen()
{
    if (m_windowController)
        m_windowController->bringToFront();
    return true;
}

void AppDelegate::connectMenuItemClicked()
{
    if (VPNHelper *helper = GlobalVPNService::shared().vpnHelper())
        helper->toggleConnection();
    activateApplication();
}

void AppDelegate::exitMenuItemClicked()
{
    // What was printed so far still reaches its reader; nothing else is flushed or saved.
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);
}

void AppDelegate::showOrHideWindowMenuItemClicked()
{
    if (!m_windowController)
        return;
    if (m_windowController->isVisibleOnScreen()) {
        m_windowController->hideWindow();
        return;
    }
    m_windowController->bringToFront();
}

void AppDelegate::didBuyItemTapped()
{
    openLocalizedWebAddress(QStringLiteral("subscription_url"));
}

void AppDelegate::didSupportMenutemTapped()
{
    openLocalizedWebAddress(QStringLiteral("support_url"));
}

void AppDelegate::openSettings()
{
    if (m_windowController)
        m_windowController->openSettings();
}

void AppDelegate::connectToServer(QAction *item)
{
    if (m_windowController)
        m_windowController->connectToServer(item);
}

bool AppDelegate::openLocalizedWebAddress(const QString &key)
{
    const QUrl address(localized(key), QUrl::StrictMode);
    const bool isWebAddress =
        address.isValid() && !address.host().isEmpty() &&
        (address.scheme() == QLatin1StringView("https") || address.scheme() == QLatin1StringView("http"));
    if (!isWebAddress)
        return false;
    return QDesktopServices::openUrl(address);
}

void AppDelegate::createWindowController()
{
    m_windowController = std::make_unique<MainWindowController>();
    MainWindowController *window = m_windowController.get();
    connect(window, &MainWindowController::connectMenuItemClicked, this,
            &AppDelegate::connectMenuItemClicked);
    connect(window, &MainWindowController::exitMenuItemClicked, this, &AppDelegate::exitMenuItemClicked);
    connect(window, &MainWindowController::showOrHideWindowMenuItemClicked, this,
            &AppDelegate::showOrHideWindowMenuItemClicked);
    connect(window, &MainWindowController::didBuyItemTapped, this, &AppDelegate::didBuyItemTapped);
    connect(window, &MainWindowController::didSupportMenutemTapped, this,
            &AppDelegate::didSupportMenutemTapped);
    connect(window, &MainWindowController::openSettingsRequested, this, &AppDelegate::openSettings);
    connect(window, &MainWindowController::connectToServerRequested, this, &AppDelegate::connectToServer);
    // Without a tray a closed window could not come back: closing is quitting, the normal way.
    connect(window, &MainWindowController::closedWithoutTray, qApp, &QCoreApplication::quit,
            Qt::QueuedConnection);
    installQuitShortcut();
    StartupProbe::watchIfRequested(window->windowHandle());
    window->show();
}

// The application menu of a desktop with a global menu bar becomes the window's quit shortcut
// (Ctrl+Q): a small fixed window has no room for a menu bar, and the tray menu (also the window's
// context menu) holds every other action. It runs the normal termination.
void AppDelegate::installQuitShortcut()
{
    auto *quit = new QAction(localized(QStringLiteral("quit")), m_windowController.get());
    quit->setObjectName(QStringLiteral("menuItemOne"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_windowController->addAction(quit);
}

// The screens are drawn for a light look: a dark desktop theme must not turn the platform parts
// (menus, alerts, text fields) dark around them.
void AppDelegate::setLightAppearance()
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }
}

void AppDelegate::activateApplication()
{
    if (m_windowController && m_windowController->isVisible()) {
        m_windowController->raise();
        m_windowController->activateWindow();
    }
}
