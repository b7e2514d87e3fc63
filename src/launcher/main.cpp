#include "AppDelegate.h"
#include "InstallLayout.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

// The login-item launcher: no window and no state, started by the session's autostart.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(InstallLayout::launcherExecutableName);

    AppDelegate delegate(QDBusConnection::sessionBus());
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QCoreApplication::exec();
}
