#pragma once

#include <memory>

class VelViewController;

// Builders of the application's screens, one defined beside each screen, so that a screen can lead
// to another without knowing its class.
namespace Screens {

std::unique_ptr<VelViewController> makeLaunchScreen();
std::unique_ptr<VelViewController> makeLoginScreen();
std::unique_ptr<VelViewController> makeMainScreen();
std::unique_ptr<VelViewController> makeServersScreen();
std::unique_ptr<VelViewController> makeSettingsScreen();
std::unique_ptr<VelViewController> makeLogsScreen();

} // namespace Screens
