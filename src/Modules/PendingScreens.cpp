// PLACEHOLDERS, TO BE DELETED when the login, main and settings screens are merged: stand-ins so that
// the client links and its start-up routing can be followed until the real screens exist.

#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "NavigationController/VelViewController.h"
#include "resources/Localization.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

std::unique_ptr<VelViewController> pendingScreen(const QString &name, const QString &titleKey)
{
    auto screen = std::make_unique<VelViewController>();
    screen->setObjectName(name);
    screen->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(screen.get());
    auto *title = new QLabel(localized(titleKey), screen.get());
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    return screen;
}

} // namespace

std::unique_ptr<VelViewController> Screens::makeServersScreen()
{
    return pendingScreen(QStringLiteral("ServersViewController"), QStringLiteral("text_select_server"));
}

std::unique_ptr<VelViewController> Screens::makeSettingsScreen()
{
    return pendingScreen(QStringLiteral("SettingsViewController"), QStringLiteral("text_settings"));
}
