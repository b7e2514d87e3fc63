#include "WindowController/MainWindowController.h"
#include "app/AppConstants.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(AppConstants::organizationName);
    QApplication::setOrganizationDomain(AppConstants::organizationDomain);
    QApplication::setApplicationName(AppConstants::applicationName);
    QApplication::setApplicationDisplayName(localized(QStringLiteral("app_name")));
    QGuiApplication::setDesktopFileName(AppConstants::bundleIdentifier);

    LogService::instance().logApplicationStart();

    MainWindowController window;
    window.show();
    return QApplication::exec();
}
