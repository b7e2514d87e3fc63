#pragma once

#include <QString>

#include <chrono>

class ClientDriver;
class MainViewController;

// Steps several journeys take, each waiting with a bound for what the user waits for. A step that does
// not finish returns false (or nullptr) and leaves the reason in the driver's lastFailure().
namespace JourneySteps {

using namespace std::chrono_literals;

inline const QString demoCode = QStringLiteral("ULVEX-DEMO-2026");
inline const QString labServer = QStringLiteral("Ulvex Lab");
inline const QString secondLabServer = QStringLiteral("Ulvex Lab 2");

constexpr std::chrono::milliseconds screenBound = 20s;
constexpr std::chrono::milliseconds tunnelBound = 45s;

// From the login screen to the main screen, with the server list in the tray menu.
MainViewController *logIn(ClientDriver &driver, const QString &code = demoCode);

// Chooses the server in the tray menu and waits until the screen says connected, the lab's daemon has
// one tunnel up to that server and the main screen shows the tunnel's address.
bool connectThroughTray(ClientDriver &driver, const QString &serverName);

// The screen says connected and the daemon's one tunnel goes to the server's address.
bool waitUntilConnectedTo(ClientDriver &driver, const QString &serverName);

// The main screen on top shows this address as the public one.
bool waitForShownAddress(ClientDriver &driver, const QString &address);

} // namespace JourneySteps
