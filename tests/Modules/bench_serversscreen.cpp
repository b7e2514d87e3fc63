/*
 * Measures how long the servers screen takes to go from creation to the first paint of its table
 * with a large cached server list, and how much heap and resident memory each opening adds.
 * initTestCase saves the generated list in user preferences and builds the service that reads it.
 * Each test slot then opens the screen in a fresh window through openAndWaitForFirstFrame, which
 * pumps the event loop until an event filter sees a paint on the table's viewport. One warm-up
 * opening is discarded, seven timed rounds are sorted, and their median is reported through qInfo
 * together with the time the service alone takes to return the list. cleanupTestCase destroys the
 * service and waits for its servers helper to be deleted.
 */
#include "CustomUI/ClickableTableView.h"
#include "Modules/ServerListScreen/ServersViewController.h"
#include "Modules/ServerListScreen/View/ServersView.h"
#include "NavigationController/VelNavigationController.h"
#include "ScreenFixtures.h"
#include "app/GlobalVPNService.h"
#include "storage/AppSettings.h"
#include "storage/UserPreferences.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <malloc.h>
#include <unistd.h>

namespace {

// Same size as the main window the screens are shown in, so the table lays out as many rows as it
// does for a user.
constexpr QSize windowSize{387, 656};
// Number of servers saved in the cache before the service is built; initTestCase checks that the
// service returns exactly this many.
constexpr int cachedServers = 5000;
// An odd count gives a single middle element: with 7 rounds, index 7 / 2 = 3 is the fourth-fastest
// opening.
constexpr int rounds = 7;

// Resident memory of the process, in bytes.
qint64 residentBytes()
{
    // Linux only: the second field of statm is the count of resident pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    // When the file cannot be opened the result is 0 and the benchmark keeps running.
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // For example, a file starting with "12345 678" on 4096-byte pages gives 678 * 4096 = 2777088
    // bytes.
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Bytes the heap has handed out and not yet got back.
qint64 heapInUse()
{
    // mallinfo2 is glibc's, so the benchmark is tied to glibc; the difference across an opening
    // gives the net heap growth.
    return static_cast<qint64>(mallinfo2().uordblks);
}

// Notes the first time the watched widget paints.
class FirstPaint final : public QObject
{
public:
    // Once set it stays true, so a fresh FirstPaint is made for each opening.
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Any paint counts, even a partial one; the filter only observes the event.
        if (event->type() == QEvent::Paint)
            painted = true;
        // Passing the base result on, which is false, lets the viewport still receive and handle
        // its paint.
        return QObject::eventFilter(watched, event);
    }
};

// One timed round: wall time to first paint and the growth of resident memory and heap across it.
// The growth figures can be negative when memory was released in between.
struct Opening
{
    qint64 nanoseconds = 0;
    qint64 residentAdded = 0;
    qint64 heapAdded = 0;
};

} // namespace

class BenchServersScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void openWithFiveThousandCachedServers();
    void openWithFiveThousandCachedServers_qbenchmark();
    void cleanupTestCase();

private:
    // Creates the screen in a window, shows it and returns once its table has painted; the window
    // stays open until the returned object is destroyed.
    std::unique_ptr<QWidget> openAndWaitForFirstFrame();

    // Built once and shared by every round; each screen gets it by reference and must not outlive
    // it.
    std::unique_ptr<GlobalVPNService> m_service;
    // A guarded pointer, so cleanupTestCase can tell when the helper has been deleted.
    QPointer<ServersHelper> m_serversHelper;
    ScreenFixtures::PaintedFlags m_flags;
};

void BenchServersScreen::initTestCase()
{
    // Redirects QStandardPaths to test locations, so clearing settings and saving servers leaves
    // the user's own files alone.
    QStandardPaths::setTestModeEnabled(true);
    AppSettings::open(QString())->clear();
    // Must come before the service is built, so that configure finds the cached list.
    UserPreferences().setAllSavedServers(ScreenFixtures::manyServers(cachedServers));
    m_service = std::make_unique<GlobalVPNService>();
    m_service->configure(nullptr);
    // Confirms that the service picked up every cached server before any timing starts.
    QCOMPARE(m_service->servers().size(), cachedServers);
    m_serversHelper = m_service->vpnHelper()->serversHelper();
    // Has to be set before any ServersViewController is created in the test slots.
    ServersViewController::setDefaultImageSource(&m_flags);
}

std::unique_ptr<QWidget> BenchServersScreen::openAndWaitForFirstFrame()
{
    // The window owns the layout and the screen through parenting, so destroying the returned
    // widget tears the screen down too.
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(windowSize);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new ServersViewController(*m_service, {});
    layout->addWidget(screen);
    // Lives on this stack frame; it is removed from the viewport before returning, so the viewport
    // never keeps a filter that no longer exists.
    FirstPaint firstPaint;
    screen->mainView()->tableView()->viewport()->installEventFilter(&firstPaint);
    window->show();
    // Gives up after 10 seconds; the caller's QVERIFY then fails on the null result.
    const QDeadlineTimer deadline(10000);
    while (!firstPaint.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    screen->mainView()->tableView()->viewport()->removeEventFilter(&firstPaint);
    // Null means no paint arrived before the deadline, and the window is destroyed right here.
    return firstPaint.painted ? std::move(window) : nullptr;
}

void BenchServersScreen::openWithFiveThousandCachedServers()
{
    // The first screen of the process loads fonts, pictures and styles; that is not the list's cost.
    QVERIFY(openAndWaitForFirstFrame());
    // Runs pending deleteLater calls, so objects left from the warm-up are gone before measuring
    // starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QList<Opening> openings;
    for (int round = 0; round < rounds; ++round) {
        Opening opening;
        // Both readings are taken before the timer starts, so reading /proc is not part of the
        // time.
        const qint64 residentBefore = residentBytes();
        const qint64 heapBefore = heapInUse();
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QWidget> window = openAndWaitForFirstFrame();
        // Read before the QVERIFY and the memory readings, so the time covers only creation up to
        // first paint.
        opening.nanoseconds = timer.nsecsElapsed();
        QVERIFY(window);
        // Memory is measured with the window still open, so the growth includes the screen's live
        // objects.
        opening.residentAdded = residentBytes() - residentBefore;
        opening.heapAdded = heapInUse() - heapBefore;
        openings.append(opening);
        // Destroys the window and then flushes deferred deletes, so the next round starts without
        // this round's objects.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The part of an opening that is the coordinator's: reading and sorting the cached list.
    QList<qint64> listNanoseconds;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Times the list read alone; each read must still yield every cached server.
        const QList<ServerModel> servers = m_service->servers();
        listNanoseconds.append(timer.nsecsElapsed());
        QCOMPARE(servers.size(), cachedServers);
    }
    // Sorted on its own; its median may come from a different round than the opening median.
    std::sort(listNanoseconds.begin(), listNanoseconds.end());
    std::sort(openings.begin(), openings.end(),
              [](const Opening &a, const Opening &b) { return a.nanoseconds < b.nanoseconds; });
    // The median is chosen by time, and the heap and resident figures reported are that same
    // round's, not separate medians.
    const Opening &median = openings.at(rounds / 2);
    const auto mebibytes = [](qint64 bytes) {
        // 1048576 = 2^20 bytes per MiB; for example, 3145728 bytes prints as "3.00".
        return QString::number(bytes / 1048576.0, 'f', 2);
    };
    qInfo().noquote()
        << QStringLiteral("servers screen, %1 cached servers, %2 rounds:").arg(cachedServers).arg(rounds);
    qInfo().noquote() << QStringLiteral("  time to first frame: median %1 ms, fastest %2 ms, slowest %3 ms")
                             .arg(median.nanoseconds / 1e6, 0, 'f', 1)
                             .arg(openings.first().nanoseconds / 1e6, 0, 'f', 1)
                             .arg(openings.last().nanoseconds / 1e6, 0, 'f', 1);
    qInfo().noquote() << QStringLiteral("  of which the coordinator's sorted list: median %1 ms")
                             .arg(listNanoseconds.at(rounds / 2) / 1e6, 0, 'f', 1);
    qInfo().noquote() << QStringLiteral(
                             "  memory added while open (median round): heap %1 MiB, resident %2 MiB")
                             .arg(mebibytes(median.heapAdded), mebibytes(median.residentAdded));
}

void BenchServersScreen::openWithFiveThousandCachedServers_qbenchmark()
{
    // QBENCHMARK repeats the body as often as the chosen measurer needs, and each iteration opens
    // and tears down one whole window.
    QBENCHMARK
    {
        std::unique_ptr<QWidget> window = openAndWaitForFirstFrame();
        QVERIFY(window);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BenchServersScreen::cleanupTestCase()
{
    // The server list manager goes while the event loop runs, not in the application's teardown.
    m_service.reset();
    // Polls for up to 20 seconds while events are processed, so deferred deletions of the helper
    // can run.
    QTRY_VERIFY_WITH_TIMEOUT(m_serversHelper.isNull(), 20000);
}

QTEST_MAIN(BenchServersScreen)
#include "bench_serversscreen.moc"
