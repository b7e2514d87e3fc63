#include "ClientDriver.h"
#include "CustomUI/ConnectionProgressView.h"
#include "JourneyRunner.h"
#include "JourneySteps.h"
#include "LabControl.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/MainWindowController.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <algorithm>

using namespace JourneySteps;

namespace {

// Written by the first start, read by the later ones: the same HOME holds it.
QString tunnelIdFile()
{
    return QDir(LabControl::setting("HOME")).filePath(QStringLiteral("e2e-tunnel-id"));
}

QString tunnelIdBeforeQuitting()
{
    QFile file(tunnelIdFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The tunnel belongs to the system's IKE daemon, not to the client: quitting leaves it up, a new start
// shows it as it is, and a session the backend no longer renews sends the user back to the login
// screen with the tunnel still up. Each phase is one start of the client (see CMakeLists.txt).
class RestartJourney final : public QObject
{
    Q_OBJECT

public:
    explicit RestartJourney(ClientDriver &driver)
        : m_driver(driver)
    {}

private Q_SLOTS:
    // First start.
    void connectThenQuit();
    // Second start.
    void stillConnectedAfterStartingAgain();
    void sessionEndsAtTheBackendBeforeQuitting();
    // Third start.
    void failedRenewalReturnsToLoginLeavingTheTunnel();

private:
    bool tunnelIsTheOneFromBeforeQuitting() const;

    ClientDriver &m_driver;
};

void RestartJourney::connectThenQuit()
{
    QVERIFY2(logIn(m_driver), qPrintable(m_driver.lastFailure()));
    QVERIFY2(connectThroughTray(m_driver, labServer), qPrintable(m_driver.lastFailure()));
    QFile file(tunnelIdFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(LabControl::establishedSa().value_or(LabControl::TunnelSa()).uniqueId.toUtf8());
}

void RestartJourney::stillConnectedAfterStartingAgain()
{
    auto *main = m_driver.waitForScreen<MainViewController>(QStringLiteral("the main screen"), screenBound);
    QVERIFY2(main, qPrintable(m_driver.lastFailure()));
    QVERIFY2(m_driver.waitForTunnel(VPNManagerStatus::connected, tunnelBound),
             qPrintable(m_driver.lastFailure()));
    QVERIFY(tunnelIsTheOneFromBeforeQuitting());
    QTRY_VERIFY(main->mainView()->progressView()->stateLabel()->text().contains(
        localized(QStringLiteral("text_secured"))));
    QCOMPARE(m_driver.window()->connectMenuItem()->text(), localized(QStringLiteral("turn_off")));
    QVERIFY2(waitForShownAddress(m_driver, LabControl::establishedSa()->virtualAddress),
             qPrintable(m_driver.lastFailure()));
}

void RestartJourney::sessionEndsAtTheBackendBeforeQuitting()
{
    QVERIFY(LabControl::expireTokens(QStringLiteral("all")));
}

// The start's server-list request is refused, the renewal too: the login screen is the only screen.
void RestartJourney::failedRenewalReturnsToLoginLeavingTheTunnel()
{
    QVERIFY2(m_driver.waitFor(
                 QStringLiteral("the login screen as the only screen"),
                 [this] {
                     return qobject_cast<LoginViewController *>(m_driver.settledTopScreen()) &&
                            m_driver.window()->navVC()->stackViewControllers().size() == 1;
                 },
                 screenBound),
             qPrintable(m_driver.lastFailure()));
    QCOMPARE(LabControl::requests(QStringLiteral("/api/v2/token/refresh/")).size(), 1);
    QVERIFY(tunnelIsTheOneFromBeforeQuitting());
    QCOMPARE(ClientDriver::tunnelStatus(), std::optional(VPNManagerStatus::connected));
    QVERIFY(m_driver.visibleAlerts().isEmpty());
    // The user was told why the login screen is back.
    const QStringList lines = LogService::instance().logs();
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.trimmed().endsWith(QStringLiteral(" => session ended - the service did not renew it"));
    }));
}

bool RestartJourney::tunnelIsTheOneFromBeforeQuitting() const
{
    const std::optional<LabControl::TunnelSa> sa = LabControl::establishedSa();
    return sa && !sa->uniqueId.isEmpty() && sa->uniqueId == tunnelIdBeforeQuitting();
}

ULVEX_JOURNEY_MAIN(RestartJourney)
#include "tst_e2e_restart.moc"
