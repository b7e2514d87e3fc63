/*
 * Checks the shared NetworkStatusManager against real route changes. initTestCase moves the main
 * thread into a new network namespace and builds a veth pair with an address and a default route.
 * It then starts the manager and waits for its first pathUpdated(true). Each test removes and
 * re-adds that route through the ip helper, waits on the one QSignalSpy for the matching
 * pathUpdated value, and checks the alerts on a fresh main window registered with
 * MainWindowRegistry. m_routeUp records a route left removed so that cleanup can restore it before
 * the next test.
 */
#include "MainWindowTesting.h"
#include "WindowController/AlertHelper.h"
#include "WindowController/MainWindowRegistry.h"
#include "diagnostics/NetworkStatusManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sched.h>
#include <unistd.h>

using MainWindowTesting::visibleAlerts;

namespace {

// Bound in milliseconds on each `ip` command and on each wait for an update from the manager.
constexpr int updateTimeout = 10000;

// Runs `ip` in this process's network namespace; false (with the reason as a warning) on failure.
bool ip(const QStringList &arguments)
{
    QProcess process;
    // Merged channels let the single readAll below put ip's error text into the warning.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ip"), arguments);
    // A timeout, a crash and a non-zero exit all give false, so callers can wrap the call in
    // QVERIFY.
    if (!process.waitForFinished(updateTimeout) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("ip %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), process.readAll().constData());
        return false;
    }
    return true;
}

bool addDefaultRoute()
{
    // The gateway lies inside the /24 given to ulvex0 in initTestCase, so that address must be in
    // place before this route is added.
    return ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"),
               QStringLiteral("via"), QStringLiteral("10.77.0.1"), QStringLiteral("dev"),
               QStringLiteral("ulvex0")});
}

bool removeDefaultRoute()
{
    // Removing the namespace's only default route is the loss the manager is expected to see.
    return ip({QStringLiteral("route"), QStringLiteral("del"), QStringLiteral("default")});
}

// Scans every thread of this process for one whose kernel name in its comm file is exactly
// "Monitor". The comm file ends in a newline, hence the trim.
bool threadNamedMonitorExists()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Monitor")
            return true;
    }
    return false;
}

} // namespace

// The real monitor in a network namespace of the test's own: a veth link with an address and a
// default route that the tests remove and restore, as a dropped and regained connection would.
class TestNetworkStatus final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnItsOwnThreadAndReportsOnTheMainThread();
    void dropWhileIdleShowsOneAlertUntilDismissed();
    // Supplies the row table: QtTest runs dropWhileATunnelChanges once per row.
    void dropWhileATunnelChanges_data();
    void dropWhileATunnelChanges();
    void regainingTheNetworkShowsNothing();
    void dropCausedByTheTunnelShowsNothing_data();
    void dropCausedByTheTunnelShowsNothing();

private:
    // Removes the default route and waits until the manager has handled the loss.
    void dropNetwork();
    // The counterpart of dropNetwork: re-adds the default route and waits for pathUpdated(true).
    void restoreNetwork();

    // One process-wide manager is started once and shared by every test, so any check a test
    // installs must be removed before the next test.
    NetworkStatusManager &m_manager = NetworkStatusManager::shared();
    // Created in initTestCase after the namespace exists, and cleared before each wait so that
    // contains() sees only the current step's updates.
    std::unique_ptr<QSignalSpy> m_updates;
    // A new window for each test, registered as the window that alerts go to; visibleAlerts reads
    // it.
    std::unique_ptr<QMainWindow> m_window;
    // False from dropNetwork until restoreNetwork; cleanup uses it when a test ended, or failed,
    // with the route removed.
    bool m_routeUp = true;
};

void TestNetworkStatus::initTestCase()
{
    // Root is needed both for unshare(CLONE_NEWNET) and for changing routes, so without it the
    // whole case is skipped rather than failed.
    if (geteuid() != 0)
        QSKIP("needs root to make a network namespace whose default route it can remove");
    // Only this thread moves; the monitor's thread and `ip` start from it later and follow it.
    if (unshare(CLONE_NEWNET) != 0)
        QSKIP(qPrintable(QStringLiteral("cannot make a network namespace: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));

    // The order matters: loopback, the veth pair, both ends up, the address, and only then the
    // default route through that address's subnet.
    QVERIFY(ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}));
    QVERIFY(ip({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("ulvex0"),
                QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                QStringLiteral("name"), QStringLiteral("ulvex1")}));
    QVERIFY(
        ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("ulvex0"), QStringLiteral("up")}));
    QVERIFY(
        ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("ulvex1"), QStringLiteral("up")}));
    QVERIFY(ip({QStringLiteral("address"), QStringLiteral("add"), QStringLiteral("10.77.0.2/24"),
                QStringLiteral("dev"), QStringLiteral("ulvex0")}));
    QVERIFY(addDefaultRoute());

    AlertHelper::shared();
    // The spy is connected before start() so that the initial update cannot be missed.
    m_updates = std::make_unique<QSignalSpy>(&m_manager, &NetworkStatusManager::pathUpdated);
    m_manager.start();
    // The first update is the path as it is at start.
    QVERIFY(m_updates->wait(updateTimeout));
    // The first recorded emission, then its first argument; true means the path is usable.
    QCOMPARE(m_updates->first().first().toBool(), true);
}

void TestNetworkStatus::init()
{
    // A fixed, exposed window gives the alerts a real shown parent.
    m_window = std::make_unique<QMainWindow>();
    m_window->setFixedSize(387, 656);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    MainWindowRegistry::setWindow(m_window.get());
    // An empty check removes any transition check that an earlier test installed.
    m_manager.setTunnelTransitionCheck({});
    // Drops updates left over from the previous test's restore.
    m_updates->clear();
}

void TestNetworkStatus::cleanup()
{
    // Restores the route before the window goes, so the next test starts from a usable path.
    if (!m_routeUp)
        restoreNetwork();
    m_window.reset();
    // Deletes objects queued with deleteLater during the test now, rather than during a later
    // test's event processing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestNetworkStatus::dropNetwork()
{
    // Cleared first so that an older false cannot satisfy the wait below.
    m_updates->clear();
    QVERIFY(removeDefaultRoute());
    m_routeUp = false;
    // Matches an emission whose whole argument list is {false}; QTRY processes events meanwhile,
    // so a queued emission can arrive.
    QTRY_VERIFY_WITH_TIMEOUT(m_updates->contains(QVariantList{false}), updateTimeout);
}

void TestNetworkStatus::restoreNetwork()
{
    m_updates->clear();
    QVERIFY(addDefaultRoute());
    m_routeUp = true;
    QTRY_VERIFY_WITH_TIMEOUT(m_updates->contains(QVariantList{true}), updateTimeout);
}

void TestNetworkStatus::startsOnItsOwnThreadAndReportsOnTheMainThread()
{
    QVERIFY(threadNamedMonitorExists());
    QThread *handledOn = nullptr;
    // The receiver is this test object on the main thread, so an emission from the Monitor thread
    // is queued and the lambda runs on the receiver's thread.
    const auto connection = connect(&m_manager, &NetworkStatusManager::pathUpdated, this,
                                    [&handledOn] { handledOn = QThread::currentThread(); });
    dropNetwork();
    disconnect(connection);
    // handledOn stays null if no update reached the lambda, which also fails this comparison.
    QCOMPARE(handledOn, QCoreApplication::instance()->thread());
}

void TestNetworkStatus::dropWhileIdleShowsOneAlertUntilDismissed()
{
    dropNetwork();
    QTRY_COMPARE(visibleAlerts(m_window.get()).size(), 1);

    // Back and gone again before "Ok": still the one alert.
    restoreNetwork();
    // Checked at once rather than with QTRY: a second drop while the first alert is still open
    // must not add another alert.
    dropNetwork();
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);

    // The box's first button is treated as its Ok; clicking it should close the alert and clear
    // the helper's shown flag.
    visibleAlerts(m_window.get()).front()->buttons().front()->click();
    QTRY_VERIFY(visibleAlerts(m_window.get()).isEmpty());
    QVERIFY(!AlertHelper::shared().isNetworkAlertIsShowed());

    // Once the alert has been dismissed, the next drop may alert again.
    restoreNetwork();
    dropNetwork();
    QTRY_COMPARE(visibleAlerts(m_window.get()).size(), 1);
    visibleAlerts(m_window.get()).front()->buttons().front()->click();
}

void TestNetworkStatus::dropWhileATunnelChanges_data()
{
    QTest::addColumn<bool>("changing");
    QTest::newRow("connecting or disconnecting: no alert") << true;
    QTest::newRow("connected or disconnected: alert") << false;
}

void TestNetworkStatus::dropWhileATunnelChanges()
{
    QFETCH(bool, changing);
    int checks = 0;
    // Counts its calls and answers with the row's value; checks > 0 proves that the manager
    // consulted it on the drop.
    m_manager.setTunnelTransitionCheck([&checks, changing] {
        ++checks;
        return changing;
    });

    dropNetwork();
    QVERIFY(checks > 0);
    // QTRY because the alert may appear some time after the update has been recorded.
    QTRY_COMPARE(visibleAlerts(m_window.get()).size(), changing ? 0 : 1);
    // Closes whatever is showing (zero or one alert) so that nothing outlives the row.
    for (QMessageBox *alert : visibleAlerts(m_window.get()))
        alert->buttons().front()->click();
}

void TestNetworkStatus::regainingTheNetworkShowsNothing()
{
    dropNetwork();
    QTRY_COMPARE(visibleAlerts(m_window.get()).size(), 1);
    visibleAlerts(m_window.get()).front()->buttons().front()->click();
    QTRY_VERIFY(visibleAlerts(m_window.get()).isEmpty());

    restoreNetwork();
    QVERIFY(visibleAlerts(m_window.get()).isEmpty());
    QVERIFY(!AlertHelper::shared().isNetworkAlertIsShowed());
}

// The tunnel's own routes come and go around its status changes, and their updates may arrive before
// or after the status: a drop the tunnel has just caused, or causes before the path settles, is the
// tunnel's, not the network's.
void TestNetworkStatus::dropCausedByTheTunnelShowsNothing_data()
{
    QTest::addColumn<bool>("alreadyChanged");
    QTest::newRow("routes changed before the drop arrived") << true;
    QTest::newRow("status came after the drop") << false;
}

void TestNetworkStatus::dropCausedByTheTunnelShowsNothing()
{
    QFETCH(bool, alreadyChanged);
    // With alreadyChanged the check answers true before the drop; otherwise it answers false until
    // the drop has been recorded, as when the tunnel's status arrives late.
    bool tunnelChangedRoutes = alreadyChanged;
    m_manager.setTunnelRouteChangeCheck([&tunnelChangedRoutes] { return tunnelChangedRoutes; });
    // The manager is shared with later tests, so the guard clears the check however this test
    // ends.
    const auto uninstall = qScopeGuard([this] { m_manager.setTunnelRouteChangeCheck({}); });
    QSignalSpy handled(&m_manager, &NetworkStatusManager::unusablePathHandled);
    dropNetwork();
    // Flipped only after the drop was recorded, so in the second row the manager can see the
    // tunnel's part only on a later check.
    tunnelChangedRoutes = true;
    // The signal may already have been emitted during dropNetwork's wait; otherwise the test waits
    // for it here.
    QVERIFY(!handled.isEmpty() || handled.wait(updateTimeout));
    QCOMPARE(handled.first().first().toBool(), false);
    QVERIFY(visibleAlerts(m_window.get()).isEmpty());
}

QTEST_MAIN(TestNetworkStatus)
#include "tst_networkstatus.moc"
