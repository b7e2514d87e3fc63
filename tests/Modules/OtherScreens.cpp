#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "NavigationController/VelViewController.h"

// The main screen pushes the servers and settings screens, which these tests do not cover. Weak, so
// that the real screens win wherever the interface library brings them along.
__attribute__((weak)) std::unique_ptr<VelViewController> Screens::makeServersScreen()
{
    return std::make_unique<VelViewController>();
}

__attribute__((weak)) std::unique_ptr<VelViewController> Screens::makeSettingsScreen()
{
    return std::make_unique<VelViewController>();
}
