#include "DesktopEntry.h"
#include "InstallLayout.h"
#include "TestSupport.h"
#include "app/LauncherSignal.h"
#include "app/LoginItem.h"
#include "base/AppConstants.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int processTimeoutMs = 15000;

// The two executables copied into a throwaway prefix at their installed places, the fake client
// standing in for the client.
class InstalledLayout final
{
    Q_DISABLE_COPY_MOVE(InstalledLayout)

public:
    InstalledLayout() = default;

    bool create(QFile::Permissions clientPermissions = defaultPermissions)
    {
        const QString launcherDirectory = m_prefix.filePath(QStringLiteral(ULVEX_LAUNCHER_INSTALL_DIR));
        m_launcher = launcherDirectory + u'/' + InstallLayout::launcherExecutableName;
        m_client = QDir::cleanPath(launcherDirectory + u'/' + InstallLayout::clientFromLauncherDir);
        return m_prefix.isValid() && copyExecutable(QStringLiteral(ULVEX_LAUNCHER_BUILD_PATH), m_launcher) &&
               copyExecutable(QStringLiteral(ULVEX_FAKE_CLIENT_BUILD_PATH), m_client) &&
               QFile::setPermissions(m_client, clientPermissions);
    }

    QString launcher() const { return m_launcher; }
    QString client() const { return m_client; }
    QString filePath(const QString &name) const { return m_prefix.filePath(name); }

    static constexpr QFile::Permissions defaultPermissions =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;

private:
    // A copy, not a link: the launcher finds its folder from its resolved executable.
    static bool copyExecutable(const QString &from, const QString &to)
    {
        return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to) &&
               QFile::setPermissions(to, defaultPermissions);
    }

    QTemporaryDir m_prefix;
    QString m_launcher;
    QString m_client;
};

// The record the fake client leaves when it has started and owns the client's name.
struct ClientRecord
{
    qint64 pid = 0;
    QString executable;
};

ClientRecord readClientRecord(const QString &path)
{
    const QList<QByteArray> lines = TestSupport::readFile(path).split('\n');
    if (lines.size() < 2)
        return {};
    return {lines.at(0).toLongLong(), QString::fromUtf8(lines.at(1))};
}

bool isOnBus(QLatin1StringView name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

} // namespace

class TestLauncher final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    }

    void init()
    {
        m_layout = std::make_unique<InstalledLayout>();
        m_marker = m_layout->filePath(u"client-started"_s);
        qputenv("ULVEX_FAKE_CLIENT_MARKER", m_marker.toUtf8());
        qunsetenv("ULVEX_FAKE_CLIENT_MODE");
    }

    void cleanup()
    {
        // A client left waiting by a test ends here, by the pid it recorded itself.
        const ClientRecord record = readClientRecord(m_marker);
        if (record.pid > 0 && record.executable == m_layout->client())
            ::kill(static_cast<pid_t>(record.pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!isOnBus(AppConstants::bundleIdentifier), processTimeoutMs);
        m_layout.reset();
    }

    void installedFoldersFindEachOther()
    {
        const QString binDirectory = u"/opt/prefix/bin"_s;
        const QString launcher = QDir::cleanPath(binDirectory + u'/' + InstallLayout::launcherFromClientDir);
        QVERIFY(launcher.endsWith(u'/' + InstallLayout::launcherExecutableName));
        QCOMPARE(QDir::cleanPath(QFileInfo(launcher).path() + u'/' + InstallLayout::clientFromLauncherDir),
                 binDirectory + u'/' + InstallLayout::clientExecutableName);
    }

    // The normal login: no client yet, so the launcher starts the one beside it and quits once the
    // client has posted "killLauncherApp".
    void startsTheClientAndQuitsOnItsSignal()
    {
        QVERIFY(m_layout->create());

        QProcess launcher;
        QVERIFY(runToEnd(launcher, m_layout->launcher()));

        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        const QByteArray output = launcher.readAll();
        QVERIFY2(output.contains(QByteArray("started " + m_layout->client().toUtf8())), output.constData());
        QVERIFY2(output.contains("killLauncherApp received"), output.constData());
        QCOMPARE(readClientRecord(m_marker).executable, m_layout->client());
    }

    // Between starting the client and the client's signal the launcher waits: starting the client
    // alone does not end it, the signal does.
    void waitsForTheSignalAfterStartingTheClient()
    {
        QVERIFY(m_layout->create());
        qputenv("ULVEX_FAKE_CLIENT_MODE", "silent");

        QProcess launcher;
        launcher.setProcessChannelMode(QProcess::MergedChannels);
        launcher.start(m_layout->launcher(), {});
        QVERIFY(launcher.waitForStarted(processTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_marker), processTimeoutMs);
        QVERIFY(isOnBus(AppConstants::bundleIdentifier));
        QCOMPARE(launcher.state(), QProcess::Running);
        QVERIFY(isOnBus(AppConstants::launcherBundleIdentifier));

        QVERIFY(postKillLauncherApp());

        QVERIFY(launcher.waitForFinished(processTimeoutMs));
        QCOMPARE(launcher.exitCode(), 0);
    }

    // A client that already runs (it owns exactly the client's name) leaves nothing to do.
    void quitsWithoutStartingAnythingWhenTheClientRuns()
    {
        QVERIFY(m_layout->create());
        QVERIFY(QDBusConnection::sessionBus().registerService(AppConstants::bundleIdentifier));

        QProcess launcher;
        const bool ended = runToEnd(launcher, m_layout->launcher());
        QDBusConnection::sessionBus().unregisterService(AppConstants::bundleIdentifier);

        QVERIFY(ended);
        QCOMPARE(launcher.exitCode(), 0);
        const QByteArray output = launcher.readAll();
        QVERIFY2(output.contains("com.ulvex.vpn is already running"), output.constData());
        QVERIFY2(!output.contains("started"), output.constData());
        QVERIFY(!QFileInfo::exists(m_marker));
    }

    // Only the exact name is the client: names that merely begin with it, the launcher's own among
    // them, are other programs.
    void namesThatOnlyBeginWithTheClientsDoNotCount_data()
    {
        QTest::addColumn<QString>("otherName");
        QTest::newRow("sub-name") << u"com.ulvex.vpn.tray"_s;
        QTest::newRow("longer") << u"com.ulvex.vpnx"_s;
    }

    void namesThatOnlyBeginWithTheClientsDoNotCount()
    {
        QFETCH(QString, otherName);
        QVERIFY(m_layout->create());
        QVERIFY(QDBusConnection::sessionBus().registerService(otherName));

        QProcess launcher;
        const bool ended = runToEnd(launcher, m_layout->launcher());
        QDBusConnection::sessionBus().unregisterService(otherName);

        QVERIFY(ended);
        QCOMPARE(launcher.exitCode(), 0);
        QCOMPARE(readClientRecord(m_marker).executable, m_layout->client());
    }

    void aSecondLauncherLeavesTheWorkToTheFirst()
    {
        QVERIFY(m_layout->create());
        QVERIFY(QDBusConnection::sessionBus().registerService(AppConstants::launcherBundleIdentifier));

        QProcess launcher;
        const bool ended = runToEnd(launcher, m_layout->launcher());
        QDBusConnection::sessionBus().unregisterService(AppConstants::launcherBundleIdentifier);

        QVERIFY(ended);
        QCOMPARE(launcher.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(m_marker));
    }

    // Outside the installed layout there is nothing to start; waiting for a signal that cannot come
    // would keep the launcher idle for the whole session, so it says why and quits.
    void quitsWithAReasonWhenNoClientCanBeStarted_data()
    {
        QTest::addColumn<bool>("inLayout");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("build tree, no client beside it")
            << false << QByteArrayLiteral("no client executable at ");
        QTest::newRow("client not executable") << true << QByteArrayLiteral("no client executable at ");
    }

    void quitsWithAReasonWhenNoClientCanBeStarted()
    {
        QFETCH(bool, inLayout);
        QFETCH(QByteArray, reason);
        QString program = QStringLiteral(ULVEX_LAUNCHER_BUILD_PATH);
        if (inLayout) {
            QVERIFY(m_layout->create(QFile::ReadOwner | QFile::WriteOwner));
            program = m_layout->launcher();
        }

        QProcess launcher;
        QVERIFY(runToEnd(launcher, program));

        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 1);
        const QByteArray output = launcher.readAll();
        QVERIFY2(output.contains(reason), output.constData());
        QVERIFY(!QFileInfo::exists(m_marker));
    }

    void quitsWithAReasonWithoutASessionBus()
    {
        QVERIFY(m_layout->create());

        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + m_layout->filePath(u"no-bus"_s));
        launcher.setProcessEnvironment(environment);
        QVERIFY(runToEnd(launcher, m_layout->launcher()));

        QCOMPARE(launcher.exitCode(), 1);
        const QByteArray output = launcher.readAll();
        QVERIFY2(output.contains("no session bus"), output.constData());
        QVERIFY(!QFileInfo::exists(m_marker));
    }

    // The whole login: the session reads the autostart entry, which runs the installed launcher,
    // which starts the client and is gone once the client has posted its signal.
    void autostartEntryStartsTheClientThroughTheLauncher()
    {
        QVERIFY(m_layout->create());
        QTemporaryDir configHome;
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());

        const bool enabled = LoginItem(m_layout->launcher()).setEnabled(true);
        QString error;
        const bool launched = enabled && DesktopEntry::launch(LoginItem::entryPath(), &error);
        qunsetenv("XDG_CONFIG_HOME");

        QVERIFY(enabled);
        QVERIFY2(launched, qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_marker), processTimeoutMs);
        QCOMPARE(readClientRecord(m_marker).executable, m_layout->client());
        QTRY_VERIFY_WITH_TIMEOUT(!isOnBus(AppConstants::launcherBundleIdentifier), processTimeoutMs);
    }

private:
    static bool runToEnd(QProcess &process, const QString &program)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {});
        return process.waitForFinished(processTimeoutMs);
    }

    std::unique_ptr<InstalledLayout> m_layout;
    QString m_marker;
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
