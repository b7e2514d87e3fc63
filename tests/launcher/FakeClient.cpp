// Stands in for the client where the launcher looks for it: owns the client's bus name as the
// client does, records that it ran, and posts "killLauncherApp" with the client's own code.
// ULVEX_FAKE_CLIENT_MARKER names the record (pid, then this executable's path).
// With ULVEX_FAKE_CLIENT_MODE=silent it posts nothing and runs until it is ended (at most a minute).
#include "app/LauncherSignal.h"
#include "base/AppConstants.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSaveFile>
#include <QTimer>

namespace {

bool writeMarker()
{
    QSaveFile marker(qEnvironmentVariable("ULVEX_FAKE_CLIENT_MARKER"));
    const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                               QCoreApplication::applicationFilePath().toUtf8() + '\n';
    return marker.open(QIODevice::WriteOnly) && marker.write(content) == content.size() && marker.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerService(AppConstants::bundleIdentifier) || !writeMarker())
        return 2;

    if (qEnvironmentVariable("ULVEX_FAKE_CLIENT_MODE") == QLatin1StringView("silent")) {
        QTimer::singleShot(std::chrono::minutes(1), &application, &QCoreApplication::quit);
        return QCoreApplication::exec();
    }
    if (!postKillLauncherApp(bus))
        return 3;
    // A call answered by the bus daemon proves that it has taken the signal before this process ends.
    return bus.interface()->isServiceRegistered(AppConstants::bundleIdentifier).value() ? 0 : 4;
}
