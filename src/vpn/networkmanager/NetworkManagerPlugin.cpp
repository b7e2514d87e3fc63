#include "vpn/networkmanager/NetworkManagerPlugin.h"

#include "vpn/networkmanager/NetworkManagerNames.h"

#include <QDir>
#include <QFile>

namespace {

// Where NetworkManager and libnm look for VPN plugins on Debian.
const QStringList pluginFolders{QStringLiteral("/usr/lib/NetworkManager/VPN"),
                                QStringLiteral("/etc/NetworkManager/VPN")};

bool describesStrongswan(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    const QByteArray wanted =
        QByteArrayLiteral("service=") + QByteArray(NetworkManagerNames::strongswanServiceType.data(),
                                                   NetworkManagerNames::strongswanServiceType.size());
    while (!file.atEnd()) {
        if (file.readLine().trimmed() == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

bool NetworkManagerPlugin::isInstalled()
{
    for (const QString &folder : pluginFolders) {
        const QDir directory(folder);
        // Picked by hand: a name filter is a regular expression, which loads the whole PCRE2 library.
        for (const QString &name : directory.entryList(QDir::Files)) {
            if (name.endsWith(QLatin1String(".name"), Qt::CaseInsensitive) &&
                describesStrongswan(directory.filePath(name))) {
                return true;
            }
        }
    }
    return false;
}
