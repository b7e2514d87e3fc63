#include "app/LoginItem.h"

#include "InstallLayout.h"
#include "base/AppConstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace {

const QString entryTemplateResource = QStringLiteral(":/autostart/com.ulvex.vpn.launcher.desktop.in");
const QByteArray execPlaceholder = QByteArrayLiteral("@ULVEX_LAUNCHER_EXEC@");

QString entryFileName()
{
    return AppConstants::launcherBundleIdentifier + QLatin1StringView(".desktop");
}

// The program path as one quoted argument of an Exec key: inside the quotes '"', '`', '$' and '\' take
// a backslash, then the value itself escapes its backslashes once more. Control characters have no
// encoding there. A '%' would have to be doubled, but GLib (and with it GNOME's session) looks for
// the program before undoing that and would never start it, so such a path is refused as well.
std::optional<QString> execArgument(const QString &program)
{
    QString quoted;
    for (const QChar character : program) {
        if (character.category() == QChar::Other_Control || character == u'%')
            return std::nullopt;
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    quoted = u'"' + quoted + u'"';
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

QByteArray entryTemplate()
{
    QFile file(entryTemplateResource);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A user entry that only switches off the system-wide entry of the same name.
QByteArray hiddenEntry()
{
    return QByteArrayLiteral("[Desktop Entry]\nType=Application\nName=Ulvex VPN\nHidden=true\n");
}

QString directoryFromEnvironment(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? value : fallback;
}

} // namespace

QString LoginItem::installedLauncherPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                           InstallLayout::launcherFromClientDir);
}

QString LoginItem::userAutostartDirectory()
{
    const QString configHome =
        directoryFromEnvironment("XDG_CONFIG_HOME", QDir::homePath() + QLatin1StringView("/.config"));
    return configHome + QLatin1StringView("/autostart");
}

QStringList LoginItem::systemAutostartDirectories()
{
    QStringList directories;
    const QStringList configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    for (const QString &directory : configDirs) {
        if (QDir::isAbsolutePath(directory))
            directories.append(directory + QLatin1StringView("/autostart"));
    }
    if (directories.isEmpty())
        directories.append(QStringLiteral("/etc/xdg/autostart"));
    return directories;
}

LoginItem::LoginItem(QString launcherPath)
    : m_launcherPath(std::move(launcherPath))
{}

QString LoginItem::entryPath()
{
    return userAutostartDirectory() + u'/' + entryFileName();
}

bool LoginItem::setEnabled(bool enabled) const
{
    if (!enabled)
        return systemEntryExists() ? writeEntry(hiddenEntry()) : removeEntry();

    const QFileInfo launcher(m_launcherPath);
    if (!launcher.isAbsolute() || !launcher.isFile() || !launcher.isExecutable())
        return false;
    const std::optional<QString> exec = execArgument(m_launcherPath);
    QByteArray content = entryTemplate();
    if (!exec || !content.contains(execPlaceholder))
        return false;
    return writeEntry(content.replace(execPlaceholder, exec->toUtf8()));
}

bool LoginItem::writeEntry(const QByteArray &content)
{
    if (!QDir().mkpath(userAutostartDirectory()))
        return false;
    QSaveFile file(entryPath());
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

bool LoginItem::removeEntry()
{
    QFile file(entryPath());
    return !file.exists() || file.remove();
}

bool LoginItem::systemEntryExists()
{
    const QStringList directories = systemAutostartDirectories();
    return std::any_of(directories.cbegin(), directories.cend(), [](const QString &directory) {
        return QFileInfo::exists(directory + u'/' + entryFileName());
    });
}
