/*
 * Checks the VPN manager when the control socket it is given does not exist. The default socket
 * path comes from an environment variable and falls back to a fixed path. With no socket, the
 * manager reports disconnected, logs why loading failed, and ends a connect with an error that
 * names the socket. The delegate pointer is cleared once the delegate object is destroyed. Each
 * test inspects only log lines written after the offset that init records.
 */
#include "StatusRecorder.h"
#include "diagnostics/LogService.h"
#include "vpn/VPNManagerDelegate.h"
#include "vpn/VPNSettings.h"
#include "vpn/vici/VPNManager.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The tunnel manager without a daemon to talk to: every operation ends with a clear reason, never a
// hang, and the status is disconnected.
class TestVPNManager final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void socketPathFromEnvironment();
    void unreachableDaemonFailsConnect();
    void delegateIsHeldWeakly();

private:
    QStringList newLogLines() const { return LogService::instance().logs().mid(m_logMark); }

    QTemporaryDir m_directory;
    qsizetype m_logMark = 0;
};

void TestVPNManager::initTestCase()
{
    // Test mode and the redirected config home keep preferences inside the temporary directory.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_directory.isValid());
    qputenv("XDG_CONFIG_HOME", m_directory.filePath(QStringLiteral("config")).toUtf8());
}

void TestVPNManager::init()
{
    // Records where the shared log ends, so newLogLines returns only this test's lines.
    m_logMark = LogService::instance().logs().size();
}

void TestVPNManager::socketPathFromEnvironment()
{
    qunsetenv("ULVEX_VICI_SOCKET");
    // With the variable unset, the fixed fallback path is returned.
    QCOMPARE(VPNManager::defaultSocketPath(), QStringLiteral("/var/run/charon.vici"));
    qputenv("ULVEX_VICI_SOCKET", "/tmp/elsewhere.vici");
    QCOMPARE(VPNManager::defaultSocketPath(), QStringLiteral("/tmp/elsewhere.vici"));
    // Unset again so later tests see the fallback path.
    qunsetenv("ULVEX_VICI_SOCKET");
}

void TestVPNManager::unreachableDaemonFailsConnect()
{
    StatusRecorder recorder;
    VPNManager manager(m_directory.filePath(QStringLiteral("missing.vici")));
    manager.setDelegate(&recorder);
    QSignalSpy received(&recorder, &StatusRecorder::received);
    // The manager's first status report arrives on its own after construction, within five
    // seconds.
    QVERIFY(received.wait(5000));
    QCOMPARE(recorder.statuses, QList<VPNManagerStatus>{VPNManagerStatus::disconnected});
    QCOMPARE(manager.manager()->status(), VPNConnectionStatus::disconnected);
    QVERIFY(newLogLines().constLast().contains(QStringLiteral("error loading VPN manager preferences - ")));

    VPNSettings settings;
    settings.config = {QStringLiteral("user"), QStringLiteral("secret-password"), QStringLiteral("192.0.2.1"),
                       QStringLiteral("vpn.example.org")};
    // The outer optional records whether the completion ran; the inner one holds the error, and is
    // empty on success.
    std::optional<std::optional<QString>> completion;
    manager.connect(settings, [&completion](const std::optional<QString> &error) { completion = error; });
    QTRY_VERIFY_WITH_TIMEOUT(completion.has_value(), 5000);
    QVERIFY(completion->has_value());
    QVERIFY2((*completion)->contains(QStringLiteral("missing.vici")), qPrintable(**completion));

    const QStringList lines = newLogLines();
    const auto configs = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains(QStringLiteral("error loading VPN configs - "));
    });
    QVERIFY(configs != lines.cend());
    // The preferences error must be the line logged right after the configs error.
    QVERIFY((configs + 1)->contains(QStringLiteral("error loading VPN manager preferences - ")));
    for (const QString &line : lines) {
        // The password must appear in no log line.
        QVERIFY(!line.contains(QStringLiteral("secret-password")));
    }

    // Disconnecting from nothing is quiet about it but logs the reason.
    manager.disconnect();
    // Waits until the disconnect has logged why the manager could not be loaded.
    QTRY_VERIFY_WITH_TIMEOUT(newLogLines().constLast().contains(
                                 QStringLiteral("error while loading VPN manager from preferences - ")),
                             5000);
}

void TestVPNManager::delegateIsHeldWeakly()
{
    VPNManager manager(m_directory.filePath(QStringLiteral("missing.vici")));
    auto recorder = std::make_unique<StatusRecorder>();
    manager.setDelegate(recorder.get());
    QCOMPARE(manager.delegate(), recorder.get());
    recorder.reset();
    // Once the recorder is destroyed, the manager's delegate reads as null.
    QCOMPARE(manager.delegate(), nullptr);
    // A status change after the delegate is gone is simply not delivered.
    manager.didReceiveNewVPNStatus();
}

QTEST_GUILESS_MAIN(TestVPNManager)
#include "tst_vpnmanager.moc"
