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
        for (const QString &name : directory.entryList({QStringLiteral("*.name")}, QDir::Files)) {
            if (describesStrongswan(directory.filePath(name))) {
                return true;
            }
        }
    }
    return false;
}
