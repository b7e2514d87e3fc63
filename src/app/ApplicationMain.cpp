/*
 * Runs the client from process start to exit. It tunes the heap, creates the QApplication with its
 * identity and layout direction, then checks the single-instance guard. A secondary start asks the
 * running client to reopen and exits. Otherwise the delegate, the reopen route, the quit callback
 * and the termination signals are wired up. The launch sequence is then queued to run once the
 * event loop is up.
 */
#include "ApplicationMain.h"

#include "app/AppDelegate.h"
#include "app/GlobalVPNService.h"
#include "app/SingleInstance.h"
#include "app/StartupProbe.h"
#include "app/TerminationSignalHandler.h"
#include "base/AppConstants.h"
#include "base/HeapTuning.h"
#include "resources/Localization.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int runApplication(int &argc, char **argv, const std::function<void(AppDelegate &)> &afterLaunching)
{
    // Runs before the QApplication or any other Qt object exists.
    HeapTuning::configure();
    StartupProbe::markStep("main");
    // argc is taken by reference because QApplication keeps a reference to it for its whole life.
    QApplication application(argc, argv);
    StartupProbe::markStep("application");
    QApplication::setOrganizationName(AppConstants::organizationName);
    QApplication::setOrganizationDomain(AppConstants::organizationDomain);
    QApplication::setApplicationName(AppConstants::applicationName);
    QApplication::setApplicationDisplayName(localized(QStringLiteral("app_name")));
    QGuiApplication::setLayoutDirection(Localization::instance().layoutDirection());
    QGuiApplication::setDesktopFileName(AppConstants::bundleIdentifier);
    // With a tray the window closes to it; without one the main window quits on its own close.
    QApplication::setQuitOnLastWindowClosed(false);

    // The guard has to be checked before the delegate exists, so a secondary start never builds a
    // window or a tray item.
    SingleInstance instance;
    if (instance.role() == SingleInstance::Role::secondary) {
        // The exit status is 0 when the running client answered, and 1 when it did not.
        if (instance.askPrimaryToReopen())
            return 0;
        std::fprintf(stderr, "Ulvex VPN is already running but did not answer.\n");
        return 1;
    }
    // Without a session bus the client still runs, but a second start cannot be turned away.
    if (instance.role() == SingleInstance::Role::unguarded)
        std::fprintf(stderr, "No session bus: running without the single-instance guard.\n");

    StartupProbe::markStep("single-instance");
    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    TerminationSignalHandler termination;
    // A termination signal takes the normal quit path, so aboutToQuit and applicationWillTerminate
    // still run.
    QObject::connect(&termination, &TerminationSignalHandler::terminationRequested, &application,
                     &QCoreApplication::quit);

    // A zero timeout runs only after exec starts the loop. The captured references stay valid
    // because exec returns before delegate and instance leave scope.
    QTimer::singleShot(0, &delegate, [&delegate, &instance, afterLaunching] {
        delegate.applicationDidFinishLaunching();
        // The coordinator is published after the launch sequence, once the delegate has started
        // up.
        instance.publishCoordinator(GlobalVPNService::shared());
        if (afterLaunching)
            afterLaunching(delegate);
    });
    return QApplication::exec();
}
