#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Start at login for the launcher ("com.ulvex.vpn.launcher"): an XDG autostart entry named after it
// in the user's autostart folder, whose Exec line runs the launcher by its absolute path. The folders
// are read from XDG_CONFIG_HOME and XDG_CONFIG_DIRS (with their standard defaults) at each call.
class LoginItem final
{
    Q_DISABLE_COPY_MOVE(LoginItem)

public:
    // The launcher installed beside the running client's executable.
    static QString installedLauncherPath();

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that variable is unset or relative.
    static QString userAutostartDirectory();

    // The autostart folders of the whole system ($XDG_CONFIG_DIRS, else /etc/xdg), most important first.
    static QStringList systemAutostartDirectories();

    explicit LoginItem(QString launcherPath = installedLauncherPath());

    // Writes the entry (enabled) or takes it away (disabled). Returns true when the next login will
    // do as asked. Enabling fails when the launcher is not an executable file at an absolute path.
    // Disabling writes a hidden entry instead of removing it when a system-wide entry of the same
    // name would otherwise still start the launcher.
    bool setEnabled(bool enabled) const;

    // The entry's file in the user's autostart folder.
    static QString entryPath();

private:
    static bool writeEntry(const QByteArray &content);
    static bool removeEntry();
    static bool systemEntryExists();

    const QString m_launcherPath;
};
