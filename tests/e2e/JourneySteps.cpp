/*
 * Builds the journeys' shared steps on ClientDriver's bounded waits, with LabControl giving the
 * lab's side of the tunnel. Each step stops at the first wait that fails and returns false or
 * nullptr.
 */
#include "JourneySteps.h"

#include "ClientDriver.h"
#include "LabControl.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "WindowController/MainWindowController.h"

#include <QLabel>

namespace JourneySteps {

MainViewController *logIn(ClientDriver &driver, const QString &code)
{
    // Reaching the main screen is not enough: the tray's server list is awaited too, because the
    // tray steps need it.
    MainViewController *main = driver.logIn(code, screenBound);
    if (main == nullptr || !driver.waitFor(
                               QStringLiteral("the server list in the tray menu"),
                               [&driver] { return !driver.window()->serverItems().isEmpty(); }, screenBound))
        return nullptr;
    return main;
}

bool connectThroughTray(ClientDriver &driver, const QString &serverName)
{
    return driver.chooseServerInTrayMenu(serverName, screenBound) && waitUntilConnectedTo(driver, serverName);
}

bool waitUntilConnectedTo(ClientDriver &driver, const QString &serverName)
{
    // Looks up the server by name to learn the IP address the lab's tunnel must reach.
    const std::optional<ServerModel> server = ClientDriver::serverNamed(serverName);
    if (!server)
        return driver.fail(QStringLiteral("the server list has no server \"%1\"").arg(serverName));
    std::optional<LabControl::TunnelSa> sa;
    // First the lab must report exactly one established SA whose remote end is this server, and
    // only then must the client's own status read connected.
    if (!driver.waitFor(
            QStringLiteral("one tunnel up to %1").arg(server->ip),
            [&sa, &server] {
                // sa keeps the value from the last poll, so its virtual address is the one checked
                // on screen below.
                sa = LabControl::establishedSa();
                return sa && sa->remoteAddress == server->ip;
            },
            tunnelBound))
        return false;
    if (!driver.waitForTunnel(VPNManagerStatus::connected, tunnelBound))
        return false;
    return waitForShownAddress(driver, sa->virtualAddress);
}

bool waitForShownAddress(ClientDriver &driver, const QString &address)
{
    return driver.waitFor(
        QStringLiteral("the public address %1 on the main screen").arg(address),
        [&driver, &address] {
            // Reads whichever screen is settled on top at each poll; any screen other than the
            // main one counts as not yet.
            auto *main = qobject_cast<MainViewController *>(driver.settledTopScreen());
            return main != nullptr && main->mainView()->ipAddressLabel()->text() == address;
        },
        screenBound);
}

} // namespace JourneySteps
