/*
 * Tests NotificationCenter, a process-wide object whose parameterless signals are fired by name
 * through post() and watched through observe(). A Recorder observes all six application names and
 * logs each delivery's name and thread, so every test can check which names arrived, how many
 * times, and on which thread. Further cases cover names that post() refuses, observers destroyed
 * before a post, posts from other threads, and whether instance() returns one object to every
 * thread.
 */
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"

#include <QStringList>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

// Records every notification the centre delivers to it, by name.
class Recorder final : public QObject
{
public:
    // Observing starts in the constructor, so a Recorder made inside a test sees only the posts
    // made while it exists.
    Recorder()
    {
        watch(&NotificationCenter::vpnStatus, NotificationName::vpnStatus);
        watch(&NotificationCenter::newServerList, NotificationName::newServerList);
        watch(&NotificationCenter::didLogout, NotificationName::didLogout);
        watch(&NotificationCenter::newLog, NotificationName::newLog);
        watch(&NotificationCenter::newPings, NotificationName::newPings);
        watch(&NotificationCenter::unauthorized, NotificationName::unauthorized);
    }

    // Names in the order they were delivered; threads holds one entry per delivery, in the same
    // order.
    QStringList received;
    std::vector<QThread *> threads;

private:
    // The Recorder is passed as the connection's context, so delivery stops when it is destroyed;
    // the name is captured by value.
    void watch(void (NotificationCenter::*signal)(), QLatin1StringView name)
    {
        NotificationCenter::observe(signal, this, [this, name] {
            received.append(name);
            threads.push_back(QThread::currentThread());
        });
    }
};

class TestNotificationCenter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postReachesOnlyTheNamedObserver_data()
    {
        QTest::addColumn<QString>("name");
        // One row per application name, using the name itself as the row title.
        for (const QLatin1StringView name :
             {NotificationName::vpnStatus, NotificationName::newServerList, NotificationName::didLogout,
              NotificationName::newLog, NotificationName::newPings, NotificationName::unauthorized})
            QTest::newRow(name.data()) << QString(name);
    }

    void postReachesOnlyTheNamedObserver()
    {
        QFETCH(QString, name);
        const Recorder recorder;
        QVERIFY(NotificationCenter::instance().post(name));
        // Delivered before post() returned, exactly once.
        QCOMPARE(recorder.received, QStringList{name});
    }

    void namesOutsideTheApplicationCentreAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // killLauncherApp has its own name constant but is not among the centre's signals, and
        // matching is case-sensitive, so "newlog" is refused as well.
        QTest::newRow("distributed") << QString(NotificationName::killLauncherApp);
        QTest::newRow("case differs") << QStringLiteral("newlog");
        QTest::newRow("empty") << QString();
    }

    void namesOutsideTheApplicationCentreAreRefused()
    {
        QFETCH(QString, name);
        const Recorder recorder;
        QVERIFY(!NotificationCenter::instance().post(name));
        QVERIFY(recorder.received.isEmpty());
    }

    void destroyedObserverReceivesNothing()
    {
        // The count lives outside the lambda so the test can read it after each post.
        auto counter = std::make_shared<int>(0);
        auto observer = std::make_unique<QObject>();
        NotificationCenter::observe(&NotificationCenter::vpnStatus, observer.get(),
                                    [counter] { ++*counter; });
        NotificationCenter::instance().post(NotificationName::vpnStatus);
        QCOMPARE(*counter, 1);

        // Destroying the context object ends the connection, so the second post does not change
        // the count.
        observer.reset();
        NotificationCenter::instance().post(NotificationName::vpnStatus);
        QCOMPARE(*counter, 1);
    }

    // Observers live, and die, on the application's thread: a post from a ping run's thread is
    // delivered there, never on the poster's thread under an observer being destroyed.
    void postFromAnotherThreadIsDeliveredOnTheCentresThread()
    {
        const Recorder recorder;
        // QThread::create runs the lambda on a new thread, which posts and then ends.
        const std::unique_ptr<QThread> poster(
            QThread::create([] { NotificationCenter::instance().post(NotificationName::newPings); }));
        poster->start();
        QVERIFY(poster->wait(10'000));

        // QTRY_COMPARE keeps the event loop running, and that loop is what delivers the post
        // queued from the other thread.
        QTRY_COMPARE(recorder.received, QStringList{QString(NotificationName::newPings)});
        QCOMPARE(recorder.threads.front(), QThread::currentThread());
    }

    void instanceIsSharedAcrossThreads()
    {
        constexpr int threadCount = 8;
        // The slots are atomic because each thread writes one while this thread reads them after
        // wait().
        std::atomic<NotificationCenter *> seen[threadCount] = {};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back(QThread::create([&seen, i] { seen[i] = &NotificationCenter::instance(); }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            QVERIFY(thread->wait(10'000));
        for (const auto &pointer : seen)
            QCOMPARE(pointer.load(), &NotificationCenter::instance());
    }
};

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"
