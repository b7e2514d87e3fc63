#include "app/LauncherSignal.h"
#include "diagnostics/LogService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A second connection to the session bus that records every "killLauncherApp" it is sent, the way
// a waiting launcher listens for it.
class Listener final : public QObject
{
    Q_OBJECT

public:
    explicit Listener(const QString &connectionName)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {}
    ~Listener() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

    bool listen()
    {
        // QtDBus reaches bus signals only through a slot named by its signature.
        return m_bus.connect(QString(), LauncherSignal::path, LauncherSignal::interfaceName,
                             LauncherSignal::name, this, SLOT(record(QDBusMessage)));
    }

    QList<QDBusMessage> received;

Q_SIGNALS:
    void signalReceived();

private Q_SLOTS:
    void record(const QDBusMessage &message)
    {
        received.append(message);
        Q_EMIT signalReceived();
    }

private:
    QDBusConnection m_bus;
};

bool logContains(const QString &text)
{
    const QStringList lines = LogService::instance().logs();
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&text](const QString &line) { return line.contains(text); });
}

} // namespace

class TestLauncherSignal final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    }

    // Sent to nobody in particular, it reaches every listener as the one payload-free signal.
    void reachesAListeningLauncher()
    {
        Listener listener(u"listener"_s);
        QVERIFY(listener.listen());
        QSignalSpy spy(&listener, &Listener::signalReceived);

        QVERIFY(postKillLauncherApp());

        QVERIFY(spy.wait(10000));
        QCOMPARE(listener.received.size(), 1);
        const QDBusMessage &message = listener.received.constFirst();
        QCOMPARE(message.type(), QDBusMessage::SignalMessage);
        QCOMPARE(message.path(), QString(LauncherSignal::path));
        QCOMPARE(message.interface(), QString(LauncherSignal::interfaceName));
        QCOMPARE(message.member(), u"killLauncherApp"_s);
        QVERIFY(message.arguments().isEmpty());
        QCOMPARE(message.service(), QDBusConnection::sessionBus().baseService());
    }

    // The client posts at every start, most often with no launcher running: that is no error, and
    // the bus stays usable.
    void withoutALauncherNothingHappens()
    {
        QVERIFY(postKillLauncherApp());
        QVERIFY(postKillLauncherApp());

        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // A later listener does not get signals sent before it listened.
        Listener listener(u"late-listener"_s);
        QVERIFY(listener.listen());
        QSignalSpy spy(&listener, &Listener::signalReceived);
        QVERIFY(postKillLauncherApp());
        QVERIFY(spy.wait(10000));
        QCOMPARE(listener.received.size(), 1);
        QVERIFY(!logContains(u"error posting killLauncherApp"_s));
    }

    void withoutABusItFailsAndLogsWhy()
    {
        const QDBusConnection noBus =
            QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"none"_s);
        QVERIFY(!noBus.isConnected());

        QVERIFY(!postKillLauncherApp(noBus));
        QVERIFY(logContains(u"error posting killLauncherApp - "_s));
        QDBusConnection::disconnectFromBus(u"none"_s);
    }
};

QTEST_GUILESS_MAIN(TestLauncherSignal)
#include "tst_launchersignal.moc"
