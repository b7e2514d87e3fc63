#include "ClientDriver.h"
#include "JourneyRunner.h"
#include "JourneySteps.h"
#include "LabControl.h"
#include "diagnostics/NetworkStatusManager.h"
#include "resources/Localization.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

using namespace JourneySteps;

// A connected user's network goes away, twice while the alert is up, once more after it was
// dismissed; when it comes back, so does the tunnel, without a click.
class NetworkLossJourney final : public QObject
{
    Q_OBJECT

public:
    explicit NetworkLossJourney(ClientDriver &driver)
        : m_driver(driver)
    {}

private Q_SLOTS:
    void initTestCase();
    void networkLostWhileConnected();
    void lostAgainAfterTheAlertWasDismissed();
    void tunnelIsBackWithTheNetwork();
    void cleanupTestCase();

private:
    // Cuts the client's link and waits until the client has seen its network go away.
    bool loseTheNetwork();
    bool dismissTheAlert();

    ClientDriver &m_driver;
    // Whether the client's last path update said usable. With the tunnel up, the path may already
    // look usable again before the link is mended (the tunnel's routes stay).
    bool pathUsable() const;

    QSignalSpy m_pathUpdates{&NetworkStatusManager::shared(), &NetworkStatusManager::pathUpdated};
    QSignalSpy m_lastPathUpdate{&NetworkStatusManager::shared(), &NetworkStatusManager::pathUpdated};
};

void NetworkLossJourney::initTestCase()
{
    QVERIFY2(logIn(m_driver), qPrintable(m_driver.lastFailure()));
    QVERIFY2(connectThroughTray(m_driver, labServer), qPrintable(m_driver.lastFailure()));
}

void NetworkLossJourney::networkLostWhileConnected()
{
    QVERIFY(loseTheNetwork());
    QTRY_COMPARE_WITH_TIMEOUT(m_driver.visibleAlerts().size(), 1, 10'000);
    QCOMPARE(m_driver.visibleAlerts().constFirst()->text(), localized(QStringLiteral("connection_error")));

    // Back and lost again before the user answered: still the one alert.
    QVERIFY(LabControl::mendClientLink());
    QTRY_VERIFY_WITH_TIMEOUT(pathUsable(), 10'000);
    QVERIFY(loseTheNetwork());
    QCOMPARE(m_driver.visibleAlerts().size(), 1);
    QVERIFY(dismissTheAlert());
}

void NetworkLossJourney::lostAgainAfterTheAlertWasDismissed()
{
    QVERIFY(LabControl::mendClientLink());
    QTRY_VERIFY_WITH_TIMEOUT(pathUsable(), 10'000);
    QVERIFY(m_driver.visibleAlerts().isEmpty());
    // NetworkManager took the tunnel down with the network, and the IKE daemon's dead peer check may
    // have noticed the silent server meanwhile; the client brings it back by itself, and a loss while
    // it is coming back shows no alert (a tunnel being set up).
    QVERIFY2(waitUntilConnectedTo(m_driver, labServer), qPrintable(m_driver.lastFailure()));
    QVERIFY(loseTheNetwork());
    QTRY_COMPARE_WITH_TIMEOUT(m_driver.visibleAlerts().size(), 1, 10'000);
    QVERIFY(dismissTheAlert());
}

void NetworkLossJourney::tunnelIsBackWithTheNetwork()
{
    QVERIFY(LabControl::mendClientLink());
    QVERIFY2(waitUntilConnectedTo(m_driver, labServer), qPrintable(m_driver.lastFailure()));
    QVERIFY(m_driver.visibleAlerts().isEmpty());
}

void NetworkLossJourney::cleanupTestCase()
{
    LabControl::mendClientLink();
}

bool NetworkLossJourney::loseTheNetwork()
{
    m_pathUpdates.clear();
    return LabControl::cutClientLink() &&
           m_driver.waitFor(
               QStringLiteral("the client to see its network go"),
               [this] { return m_pathUpdates.contains(QVariantList{false}); }, 20s);
}

bool NetworkLossJourney::pathUsable() const
{
    return m_lastPathUpdate.isEmpty() || m_lastPathUpdate.constLast().constFirst().toBool();
}

bool NetworkLossJourney::dismissTheAlert()
{
    return ClientDriver::answerAlert(m_driver.visibleAlerts().constFirst(), QStringLiteral("Ok")) &&
           m_driver.waitFor(
               QStringLiteral("the alert to close"), [this] { return m_driver.visibleAlerts().isEmpty(); },
               10s);
}

ULVEX_JOURNEY_MAIN(NetworkLossJourney)
#include "tst_e2e_networkloss.moc"
