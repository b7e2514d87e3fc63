/*
 * Opens a QSettings: an INI file at the given path, or the per-user native settings named by the
 * application's organization and name constants.
 */
#include "storage/AppSettings.h"

#include "base/AppConstants.h"

std::unique_ptr<QSettings> AppSettings::open(const QString &filePath)
{
    if (!filePath.isEmpty())
        return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       AppConstants::organizationName, AppConstants::applicationName);
}
