#include "AppDelegate.h"

#include "InstallLayout.h"
#include "app/LauncherSignal.h"
#include "base/AppConstants.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

AppDelegate::AppDelegate(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

QString AppDelegate::clientPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                           InstallLayout::clientFromLauncherDir);
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (!m_bus.isConnected()) {
        quitWithFailure(QStringLiteral("no session bus - ") + m_bus.lastError().message());
        return;
    }
    // The launcher's own name keeps a second launcher of the same session from starting a second
    // client; it is not the client's name, which has to match exactly.
    if (!m_bus.registerService(AppConstants::launcherBundleIdentifier)) {
        quitAsAlreadyRunning(AppConstants::launcherBundleIdentifier);
        return;
    }
    // Listening before looking means a client that starts in between is seen one way or the other.
    if (!listenForKillSignal()) {
        quitWithFailure(QStringLiteral("cannot listen for killLauncherApp - ") + m_bus.lastError().message());
        return;
    }
    if (isClientRunning()) {
        quitAsAlreadyRunning(AppConstants::bundleIdentifier);
        return;
    }
    startClient();
}

void AppDelegate::terminate()
{
    qInfo("killLauncherApp received; quitting");
    QCoreApplication::exit(success);
}

bool AppDelegate::isClientRunning() const
{
    const QDBusConnectionInterface *const busInterface = m_bus.interface();
    return busInterface && busInterface->isServiceRegistered(AppConstants::bundleIdentifier).value();
}

bool AppDelegate::listenForKillSignal()
{
    // QtDBus delivers bus signals to a slot named by its signature only; there is no member-pointer
    // form of this connection.
    return m_bus.connect(QString(), LauncherSignal::path, LauncherSignal::interfaceName, LauncherSignal::name,
                         this, SLOT(terminate()));
}

void AppDelegate::startClient()
{
    const QString client = clientPath();
    const QFileInfo clientFile(client);
    if (!clientFile.isFile() || !clientFile.isExecutable()) {
        quitWithFailure(QStringLiteral("no client executable at ") + client +
                        QStringLiteral(": the launcher is not installed beside the client"));
        return;
    }
    if (!QProcess::startDetached(client, {})) {
        quitWithFailure(QStringLiteral("cannot start ") + client);
        return;
    }
    qInfo("started %ls; waiting for killLauncherApp", qUtf16Printable(client));
}

void AppDelegate::quitAsAlreadyRunning(QLatin1StringView busName)
{
    qInfo("%ls is already running; quitting", qUtf16Printable(busName));
    QCoreApplication::exit(success);
}

void AppDelegate::quitWithFailure(const QString &reason)
{
    qWarning("%ls", qUtf16Printable(reason));
    QCoreApplication::exit(failure);
}
