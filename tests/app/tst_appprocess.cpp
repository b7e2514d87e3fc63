// The client as a real process on a private session bus: one instance per session (a second start
// asks the first to show its window and ends), "killLauncherApp" once per start, the two ways out
// (the tray's quit item at once with status 0 and no termination line; a normal quit, here the
// system's SIGTERM, with "applicationWillTerminate"), a crash report that the next start logs, and
// the command line's answers when it is misused, when no client runs and before the login.
// The tray's quit item is chosen over D-Bus, as a panel does: this test is the session's
// StatusNotifier host, and the client exports its menu there (the client runs on Xvfb for that).

#include "app/LauncherSignal.h"
#include "base/AppConstants.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

constexpr int startBoundMs = 20000;
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

QString clientConnection()
{
    return QDBusConnection::sessionBus().interface()->serviceOwner(AppConstants::bundleIdentifier).value();
}

bool clientOwnsName()
{
    return QDBusConnection::sessionBus()
        .interface()
        ->isServiceRegistered(AppConstants::bundleIdentifier)
        .value();
}

// One entry of a com.canonical.dbusmenu layout: its id, label and children.
struct MenuEntry
{
    int id = 0;
    QString label;
    QList<MenuEntry> children;
};

MenuEntry readEntry(const QDBusArgument &argument)
{
    MenuEntry entry;
    QVariantMap properties;
    argument.beginStructure();
    argument >> entry.id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children.append(readEntry(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    entry.label = properties.value(QStringLiteral("label")).toString();
    return entry;
}

} // namespace

// The session's StatusNotifier host as Qt's tray looks for it: items register here.
class StatusNotifierWatcher final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        m_items.append(service);
        Q_EMIT itemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void itemRegistered(const QString &service);

private:
    QStringList m_items;
};

class TestAppProcess final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void secondStartReopensFirstAndEnds();
    void postsKillLauncherAppOnce();
    void normalQuitPrintsTerminationLine();
    void trayQuitEndsAtOnceWithStatusZero();
    void crashLeavesReportThatNextStartLogs();
    void commandLineUsage_data();
    void commandLineUsage();
    void commandLineWithoutClient_data();
    void commandLineWithoutClient();
    void commandLineBeforeLogin_data();
    void commandLineBeforeLogin();

public Q_SLOTS:
    void recordKillLauncherApp(const QDBusMessage &message)
    {
        m_killLauncherAppSenders.append(message.service());
    }

private:
    // How often the client that owns the name now has posted "killLauncherApp": it does so at the
    // end of its start-up.
    qsizetype killLauncherAppOfClient() const;
    std::unique_ptr<QProcess> startClient(const QString &platform = QStringLiteral("offscreen"));
    // Runs `ulvex-vpn ARGUMENTS` (the command line) to its end.
    static std::unique_ptr<QProcess> runCommand(const QStringList &arguments);
    QString logFolder() const;

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_client;
    // The bus connections that posted "killLauncherApp", one entry per signal.
    QStringList m_killLauncherAppSenders;
};

void TestAppProcess::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY(QDBusConnection::sessionBus().connect(QString(), LauncherSignal::path,
                                                  LauncherSignal::interfaceName, LauncherSignal::name, this,
                                                  SLOT(recordKillLauncherApp(QDBusMessage))));
}

void TestAppProcess::init()
{
    m_killLauncherAppSenders.clear();
}

void TestAppProcess::cleanup()
{
    if (m_client && m_client->state() != QProcess::NotRunning) {
        m_client->kill();
        m_client->waitForFinished(startBoundMs);
    }
    m_client.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!clientOwnsName(), startBoundMs);
}

std::unique_ptr<QProcess> TestAppProcess::startClient(const QString &platform)
{
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    // No backend is reached: nothing is stored, so the launch screen goes to the login screen.
    environment.insert(QStringLiteral("ULVEX_API_BASE_URL"), QStringLiteral("https://127.0.0.1:9"));
    client->setProcessEnvironment(environment);
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->setProgram(QStringLiteral(ULVEX_CLIENT_PATH));
    client->start();
    return client;
}

qsizetype TestAppProcess::killLauncherAppOfClient() const
{
    const QString client = clientConnection();
    return client.isEmpty() ? 0 : m_killLauncherAppSenders.count(client);
}

QString TestAppProcess::logFolder() const
{
    return m_home.filePath(
        QStringLiteral("data/%1/%2").arg(AppConstants::organizationName, AppConstants::applicationName));
}

void TestAppProcess::secondStartReopensFirstAndEnds()
{
    m_client = startClient();
    QTRY_VERIFY_WITH_TIMEOUT(clientOwnsName(), startBoundMs);

    const std::unique_ptr<QProcess> second = startClient();
    QVERIFY(second->waitForFinished(startBoundMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    // Status 0 only when the first one answered the request to show its window.
    QCOMPARE(second->exitCode(), 0);
    // It ends before its own start-up: no log start line.
    QVERIFY(!second->readAllStandardOutput().contains("started"));
    QCOMPARE(m_client->state(), QProcess::Running);
    QVERIFY(clientOwnsName());
    QTRY_COMPARE_WITH_TIMEOUT(killLauncherAppOfClient(), 1, startBoundMs);
}

void TestAppProcess::postsKillLauncherAppOnce()
{
    m_client = startClient();
    QTRY_COMPARE_WITH_TIMEOUT(killLauncherAppOfClient(), 1, startBoundMs);
    // A second start does not post it: it never gets that far.
    const std::unique_ptr<QProcess> second = startClient();
    QVERIFY(second->waitForFinished(startBoundMs));
    QCoreApplication::processEvents();
    QCOMPARE(killLauncherAppOfClient(), 1);
    QCOMPARE(m_killLauncherAppSenders.size(), 1);
}

void TestAppProcess::normalQuitPrintsTerminationLine()
{
    m_client = startClient();
    QTRY_COMPARE_WITH_TIMEOUT(killLauncherAppOfClient(), 1, startBoundMs);
    ::kill(static_cast<pid_t>(m_client->processId()), SIGTERM);
    QVERIFY(m_client->waitForFinished(startBoundMs));
    QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_client->exitCode(), 0);
    const QByteArray output = m_client->readAllStandardOutput();
    QVERIFY2(output.contains("applicationWillTerminate\n"), output.constData());
}

void TestAppProcess::trayQuitEndsAtOnceWithStatusZero()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("the tray's menu is exported only by a client on a display: run under xvfb-run");
    StatusNotifierWatcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    QVERIFY(bus.registerService(watcherService));
    QSignalSpy items(&watcher, &StatusNotifierWatcher::itemRegistered);

    m_client = startClient(QStringLiteral("xcb"));
    QVERIFY(items.wait(startBoundMs));
    const QString item = items.constFirst().constFirst().toString();
    QTRY_COMPARE_WITH_TIMEOUT(killLauncherAppOfClient(), 1, startBoundMs);

    // The menu as the panel reads it, then a click on its quit entry.
    const QDBusMessage layoutCall =
        QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                       QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"))
        << 0 << -1 << QStringList();
    const QDBusMessage layout = bus.call(layoutCall, QDBus::Block, startBoundMs);
    QCOMPARE(layout.type(), QDBusMessage::ReplyMessage);
    const MenuEntry root = readEntry(layout.arguments().at(1).value<QDBusArgument>());
    QStringList labels;
    int quitId = -1;
    for (const MenuEntry &entry : root.children) {
        labels.append(entry.label);
        if (entry.label == QLatin1StringView("Quit"))
            quitId = entry.id;
    }
    QVERIFY2(quitId >= 0, qPrintable(labels.join(u'|')));
    QCOMPARE(labels.first(), QStringLiteral("Connect"));

    const QDBusMessage click =
        QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                       QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"))
        << quitId << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0U;
    bus.call(click, QDBus::NoBlock);

    QVERIFY(m_client->waitForFinished(startBoundMs));
    QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_client->exitCode(), 0);
    QVERIFY(!m_client->readAllStandardOutput().contains("applicationWillTerminate"));
    bus.unregisterService(watcherService);
    bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

void TestAppProcess::crashLeavesReportThatNextStartLogs()
{
    m_client = startClient();
    QTRY_COMPARE_WITH_TIMEOUT(killLauncherAppOfClient(), 1, startBoundMs);
    ::kill(static_cast<pid_t>(m_client->processId()), SIGSEGV);
    QVERIFY(m_client->waitForFinished(startBoundMs));
    QCOMPARE(m_client->exitStatus(), QProcess::CrashExit);

    const QString report = QDir(logFolder()).filePath(QStringLiteral("crash-report.txt"));
    QVERIFY2(QFile::exists(report), qPrintable(report));
    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QByteArray content = reportFile.readAll();
    QVERIFY(content.contains("signal: 11 (SIGSEGV)"));
    QVERIFY(content.contains("version: "));
    QVERIFY(content.contains("backtrace:"));
    reportFile.close();
    QTRY_VERIFY_WITH_TIMEOUT(!clientOwnsName(), startBoundMs);

    m_client = startClient();
    QTRY_COMPARE_WITH_TIMEOUT(killLauncherAppOfClient(), 1, startBoundMs);
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += m_client->readAllStandardOutput()).contains("the previous run crashed"), startBoundMs);
    QVERIFY(!QFile::exists(report));
    QDirIterator kept(logFolder(), {QStringLiteral("crash-*.txt")}, QDir::Files);
    QVERIFY(kept.hasNext());
}

std::unique_ptr<QProcess> TestAppProcess::runCommand(const QStringList &arguments)
{
    auto command = std::make_unique<QProcess>();
    // The command line needs no display: none is given.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    command->setProcessEnvironment(environment);
    command->start(QStringLiteral(ULVEX_CLIENT_PATH), arguments);
    command->waitForFinished(startBoundMs);
    return command;
}

void TestAppProcess::commandLineUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("two commands") << QStringList{QStringLiteral("--status"), QStringLiteral("--disconnect")};
    QTest::newRow("a city without --connect")
        << QStringList{QStringLiteral("--status"), QStringLiteral("Paris")};
    QTest::newRow("two cities") << QStringList{QStringLiteral("--connect"), QStringLiteral("Paris"),
                                               QStringLiteral("Zurich")};
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--servers"), QStringLiteral("--bogus")};
    QTest::newRow("only --json") << QStringList{QStringLiteral("--json")};
}

// Wrong use is told before anything is asked of a client, and no client starts.
void TestAppProcess::commandLineUsage()
{
    QFETCH(QStringList, arguments);
    const std::unique_ptr<QProcess> command = runCommand(arguments);
    QCOMPARE(command->exitStatus(), QProcess::NormalExit);
    QCOMPARE(command->exitCode(), 2);
    QVERIFY(command->readAllStandardError().contains("usage"));
    QVERIFY(!clientOwnsName());
}

void TestAppProcess::commandLineWithoutClient_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("status") << QStringList{QStringLiteral("--status")};
    QTest::newRow("status as JSON") << QStringList{QStringLiteral("--status"), QStringLiteral("--json")};
    QTest::newRow("connect") << QStringList{QStringLiteral("--connect")};
    QTest::newRow("connect to a city") << QStringList{QStringLiteral("--connect"), QStringLiteral("Paris")};
    QTest::newRow("disconnect") << QStringList{QStringLiteral("--disconnect")};
    QTest::newRow("servers as JSON") << QStringList{QStringLiteral("--servers"), QStringLiteral("--json")};
}

void TestAppProcess::commandLineWithoutClient()
{
    QFETCH(QStringList, arguments);
    const std::unique_ptr<QProcess> command = runCommand(arguments);
    QCOMPARE(command->exitCode(), 3);
    QVERIFY(command->readAllStandardError().contains("Ulvex VPN is not running"));
    // A command never starts a client of its own.
    QVERIFY(!clientOwnsName());
}

void TestAppProcess::commandLineBeforeLogin_data()
{
    commandLineWithoutClient_data();
}

void TestAppProcess::commandLineBeforeLogin()
{
    QFETCH(QStringList, arguments);
    m_client = startClient();
    QTRY_COMPARE_WITH_TIMEOUT(killLauncherAppOfClient(), 1, startBoundMs);
    const std::unique_ptr<QProcess> command = runCommand(arguments);
    QCOMPARE(command->exitCode(), 4);
    QVERIFY(command->readAllStandardError().contains("not logged in"));
    if (arguments.contains(QStringLiteral("--json"))) {
        const QJsonObject answer = QJsonDocument::fromJson(command->readAllStandardOutput()).object();
        QCOMPARE(answer.value(QStringLiteral("error")).toString(), QStringLiteral("notLoggedIn"));
    }
    QCOMPARE(m_client->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_appprocess.moc"
