/*
 * A Qt Test journey that logs in once and then drives one connected session through the tray, the
 * servers screen, the main screen's buttons and the lab's controls. QtTest runs the slots in
 * declaration order, and each slot starts from the tunnel and selected server the previous one
 * left. The order is: connected to labServer, stopped from outside on the desktop, switched to
 * secondLabServer, switched back, reconnected to secondLabServer after the access token expires,
 * disconnected, and finally reconnected and logged out. initTestCase stores the main screen's
 * controller, and every slot reaches the live view through it. The two helpers read the client's
 * global VPN service directly, so the checks do not depend only on what the UI shows.
 */
#include "ClientDriver.h"
#include "CustomUI/ClickableTableView.h"
#include "CustomUI/ConnectButton.h"
#include "CustomUI/ConnectionProgressView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/SelectLocationButton.h"
#include "JourneyRunner.h"
#include "JourneySteps.h"
#include "LabControl.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "Modules/ServerListScreen/ServersViewController.h"
#include "Modules/ServerListScreen/View/ServersView.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/MainWindowController.h"
#include "app/GlobalVPNService.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"
#include "vpn/ChosenTunnelManager.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"
#include "vpn/networkmanager/NetworkManagerTunnel.h"

#include <QAction>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

using namespace JourneySteps;

namespace {

// Each renewal is a request to this endpoint. Counting them before and after one connect shows
// whether exactly one renewal happened.
const QString refreshPath = QStringLiteral("/api/v2/token/refresh/");

// Returns nullopt when either the VPN helper or its servers helper is missing. Callers compare
// through value_or(ServerModel()) and never dereference an empty optional.
std::optional<ServerModel> selectedServer()
{
    const VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper();
    return orchestrator != nullptr && orchestrator->serversHelper() != nullptr
               ? orchestrator->serversHelper()->selectedServer()
               : std::nullopt;
}

// The user wants the tunnel up, as NetworkManager's tunnel manager keeps it.
bool tunnelWanted()
{
    // Both dynamic_casts yield null rather than failing, so on any other tunnel backend the result
    // is simply false.
    const VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper();
    // Only a ChosenTunnelManager exposes a backend here; any other manager leaves chosen null.
    const auto *chosen =
        dynamic_cast<const ChosenTunnelManager *>(orchestrator ? orchestrator->vpnManager() : nullptr);
    const auto *tunnel = dynamic_cast<const NetworkManagerTunnel *>(chosen ? chosen->backend() : nullptr);
    return tunnel != nullptr && tunnel->isOnDemandEnabled();
}

} // namespace

// A logged-in user connects from the tray menu, switches servers from the servers screen and from the
// tray while connected (once with an access token that has run out), and logs out while connected.
// On NetworkManager the desktop's own tools also take the tunnel down once.
class ConnectionJourney final : public QObject
{
    Q_OBJECT

public:
    // The driver is held by reference, so it must outlive the journey object.
    explicit ConnectionJourney(ClientDriver &driver)
        : m_driver(driver)
    {}

private Q_SLOTS:
    // QtTest runs these slots in this order. Reordering them breaks the chain of tunnel states,
    // because later slots depend on earlier ones.
    void initTestCase();
    void connectFromTheTray();
    void tunnelStoppedOutsideStaysDown();
    void chooseAnotherServerWhileConnected();
    void trayServerItemWhileConnected();
    void expiredAccessTokenIsRenewedSilently();
    void disconnectFromTheMainScreen();
    void logoutWhileConnected();

private:
    // Valid only after initTestCase has stored a non-null m_main. If login fails there, QtTest
    // skips the remaining slots.
    MainView *mainView() const;

    ClientDriver &m_driver;
    MainViewController *m_main = nullptr;
};

void ConnectionJourney::initTestCase()
{
    // logIn returns null on failure and leaves the reason in lastFailure.
    m_main = logIn(m_driver);
    QVERIFY2(m_main, qPrintable(m_driver.lastFailure()));
    // The matching log lines are joined into one string, so the expected line may be any of them.
    // QTRY_VERIFY keeps polling until the backend choice is logged.
    if (LabControl::onDesktop()) {
        // Nothing forced: the client finds NetworkManager as on any desktop.
        QTRY_VERIFY(LogService::instance()
                        .logs()
                        .filter(QStringLiteral("tunnel backend - "))
                        .join(QString())
                        .contains(QStringLiteral(
                            "tunnel backend - NetworkManager: it runs and has the strongSwan plugin")));
    }
}

void ConnectionJourney::connectFromTheTray()
{
    // Picks labServer from the tray menu and waits until it is connected.
    QVERIFY2(connectThroughTray(m_driver, labServer), qPrintable(m_driver.lastFailure()));

    // value_or keeps the comparison below from dereferencing an empty optional when no SA is
    // established.
    const LabControl::TunnelSa sa = LabControl::establishedSa().value_or(LabControl::TunnelSa());
    // The main view's address label is parsed as an IP address. The address must lie in the lab's
    // pool subnet and must equal the SA's virtual address.
    const QHostAddress shown(mainView()->ipAddressLabel()->text());
    QVERIFY2(shown.isInSubnet(QHostAddress::parseSubnet(LabControl::setting("ULVEX_LAB_POOL"))),
             qPrintable(shown.toString()));
    QCOMPARE(shown.toString(), sa.virtualAddress);
    QVERIFY(
        mainView()->progressView()->stateLabel()->text().contains(localized(QStringLiteral("text_secured"))));
    // While connected, the tray's connect item reads turn_off.
    QCOMPARE(m_driver.window()->connectMenuItem()->text(), localized(QStringLiteral("turn_off")));
    QCOMPARE(selectedServer().value_or(ServerModel()).name, labServer);
}

// The desktop's network menu (nmcli here) takes the tunnel down: the client shows it down and keeps
// it so, without an alert; the tray connects it again.
void ConnectionJourney::tunnelStoppedOutsideStaysDown()
{
    // A skipped slot leaves the tunnel up on labServer. A run ends by reconnecting to labServer.
    // Either way the next slot starts from the same state.
    if (!LabControl::onDesktop())
        QSKIP("NetworkManager's connection only");
    QVERIFY(LabControl::stopTunnelOutside());
    // The client has to notice a stop it did not make itself.
    QVERIFY2(m_driver.waitForTunnel(VPNManagerStatus::disconnected, tunnelBound),
             qPrintable(m_driver.lastFailure()));
    QTRY_VERIFY(mainView()->progressView()->stateLabel()->text().contains(
        localized(QStringLiteral("text_unsecured"))));
    QCOMPARE(m_driver.window()->connectMenuItem()->text(), localized(QStringLiteral("text_coonnect")));
    // The outside stop must also clear the backend's on-demand flag, so the tunnel stays down.
    QVERIFY(!tunnelWanted());
    // No SA remains on the client side.
    QVERIFY(LabControl::clientSas().isEmpty());
    // value(0) returns null on an empty list, hence the guard before reading the text for the
    // failure message.
    QVERIFY2(m_driver.visibleAlerts().isEmpty(),
             qPrintable(m_driver.visibleAlerts().value(0) ? m_driver.visibleAlerts().value(0)->text()
                                                          : QString()));

    QVERIFY2(connectThroughTray(m_driver, labServer), qPrintable(m_driver.lastFailure()));
    // Connecting again from the tray sets the on-demand flag again.
    QVERIFY(tunnelWanted());
}

void ConnectionJourney::chooseAnotherServerWhileConnected()
{
    // qobject_cast yields null if a different screen opened, and QVERIFY2 then reports
    // lastFailure.
    auto *servers = qobject_cast<ServersViewController *>(
        m_driver.openScreen(m_main, mainView()->selectLocationButton(), screenBound));
    QVERIFY2(servers, qPrintable(m_driver.lastFailure()));
    const QList<ServerModel> &shown = servers->servers();
    // Looks up secondLabServer in the controller's own list. Its position in that list is used as
    // the table row.
    const auto second = std::find_if(shown.cbegin(), shown.cend(), [](const ServerModel &server) {
        return server.name == secondLabServer;
    });
    QVERIFY(second != shown.cend());
    ClickableTableView *table = servers->mainView()->tableView();
    // For example, if secondLabServer is third in the list, the iterator distance is 2, so row 2
    // is clicked.
    const QModelIndex row = table->model()->index(static_cast<int>(second - shown.cbegin()), 0);
    // Scrolling first puts the row inside the viewport, so its visualRect centre is a clickable
    // point.
    table->scrollTo(row);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(row).center());

    // Choosing a row returns to the main screen before the reconnect is awaited.
    QVERIFY2(m_driver.waitForScreen<MainViewController>(QStringLiteral("the main screen again"), screenBound),
             qPrintable(m_driver.lastFailure()));
    // Both the service's selected server and the location button must follow the switch.
    QVERIFY2(waitUntilConnectedTo(m_driver, secondLabServer), qPrintable(m_driver.lastFailure()));
    QCOMPARE(selectedServer().value_or(ServerModel()).name, secondLabServer);
    QCOMPARE(mainView()->selectLocationButton()->serverModel().value_or(ServerModel()).name, secondLabServer);
}

void ConnectionJourney::trayServerItemWhileConnected()
{
    // Picking labServer from the tray while connected to secondLabServer switches the tunnel back.
    QVERIFY2(connectThroughTray(m_driver, labServer), qPrintable(m_driver.lastFailure()));
    QCOMPARE(selectedServer().value_or(ServerModel()).name, labServer);
    QCOMPARE(mainView()->selectLocationButton()->serverModel().value_or(ServerModel()).name, labServer);
}

// The next request after the access token ran out renews the pair once and goes on; the user sees
// nothing of it but the new connection.
void ConnectionJourney::expiredAccessTokenIsRenewedSilently()
{
    // Taken as a baseline, because earlier slots may already have renewed.
    const qsizetype renewalsBefore = LabControl::requests(refreshPath).size();
    // Only the access token is expired, so one renewal should be enough to continue.
    QVERIFY(LabControl::expireTokens(QStringLiteral("access")));

    QVERIFY2(connectThroughTray(m_driver, secondLabServer), qPrintable(m_driver.lastFailure()));
    // Exactly one more renewal than before. For example, if the baseline was 2, the count must now
    // be 3.
    QCOMPARE(LabControl::requests(refreshPath).size(), renewalsBefore + 1);
    // The renewal must not leave the main screen or raise an alert.
    QVERIFY(qobject_cast<MainViewController *>(m_driver.settledTopScreen()));
    QVERIFY(m_driver.visibleAlerts().isEmpty());
}

// The screen settles on the machine's own address again, not the tunnel's.
void ConnectionJourney::disconnectFromTheMainScreen()
{
    // With the tunnel up, the connect button acts as disconnect.
    ClientDriver::click(mainView()->connectButton());
    QVERIFY2(m_driver.waitForTunnel(VPNManagerStatus::disconnected, tunnelBound),
             qPrintable(m_driver.lastFailure()));
    // SAs may take up to 20 seconds to disappear from the client.
    QTRY_VERIFY_WITH_TIMEOUT(LabControl::clientSas().isEmpty(), 20'000);
    // The shown address falls back to the lab client's own address.
    QVERIFY2(waitForShownAddress(m_driver, LabControl::setting("ULVEX_LAB_CLIENT_IP")),
             qPrintable(m_driver.lastFailure()));
    QTRY_VERIFY(mainView()->progressView()->stateLabel()->text().contains(
        localized(QStringLiteral("text_unsecured"))));
    QCOMPARE(m_driver.window()->connectMenuItem()->text(), localized(QStringLiteral("text_coonnect")));
}

void ConnectionJourney::logoutWhileConnected()
{
    // Connects again. The selected server is still secondLabServer from the expired-token slot.
    ClientDriver::click(mainView()->connectButton());
    QVERIFY2(waitUntilConnectedTo(m_driver, secondLabServer), qPrintable(m_driver.lastFailure()));

    ClientDriver::click(mainView()->logoutButton());
    // Logging out while connected asks for confirmation first.
    QTRY_COMPARE_WITH_TIMEOUT(m_driver.visibleAlerts().size(), 1, 10'000);
    QMessageBox *confirmation = m_driver.visibleAlerts().constFirst();
    QCOMPARE(confirmation->text(), localized(QStringLiteral("alert_leave")));
    QVERIFY(ClientDriver::answerAlert(confirmation, localized(QStringLiteral("quit"))));

    QVERIFY2(m_driver.waitForScreen<LoginViewController>(QStringLiteral("the login screen"), screenBound),
             qPrintable(m_driver.lastFailure()));
    QVERIFY2(m_driver.waitForTunnel(VPNManagerStatus::disconnected, tunnelBound),
             qPrintable(m_driver.lastFailure()));
    // The tunnel must actually be gone, not just reported as disconnected.
    QTRY_VERIFY_WITH_TIMEOUT(!LabControl::establishedSa(), 20'000);
    // After logout the tray has no server items, its connect item is disabled, and the navigation
    // stack holds only the login screen.
    QVERIFY(m_driver.window()->serverItems().isEmpty());
    QVERIFY(!m_driver.window()->connectMenuItem()->isEnabled());
    QCOMPARE(m_driver.window()->navVC()->stackViewControllers().size(), std::size_t(1));
}

// Dereferences m_main unchecked, relying on initTestCase having set it.
MainView *ConnectionJourney::mainView() const
{
    return m_main->mainView();
}

ULVEX_JOURNEY_MAIN(ConnectionJourney)
#include "tst_e2e_connection.moc"
