// The VPN password in a real gnome-keyring in a private D-Bus session (tests/support/with-keyring),
// and without a usable Secret Service: the session bus names a socket nobody listens on, as on a
// desktop without a keyring.

#include "TestSupport.h"
#include "diagnostics/LogService.h"
#include "storage/KeychainWrapper.h"
#include "vpn/VPNPasswordStore.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <libsecret/secret.h>

namespace {

using Status = AsyncKeychain::Status;

VPNPasswordStore::Stored stored(VPNPasswordStore &store, const QString &password)
{
    std::optional<VPNPasswordStore::Stored> result;
    store.store(password, [&result](const VPNPasswordStore::Stored &answer) { result = answer; });
    // The answer comes from the event loop, never while the caller waits in store().
    if (result)
        qFatal("the keyring answered before the event loop ran");
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 20'000))
        qFatal("the keyring never answered");
    return *result;
}

VPNPasswordStore::Read read(VPNPasswordStore &store, const QByteArray &reference)
{
    std::optional<VPNPasswordStore::Read> result;
    store.read(reference, [&result](const VPNPasswordStore::Read &answer) { result = answer; });
    if (result)
        qFatal("the keyring answered before the event loop ran");
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 20'000))
        qFatal("the keyring never answered");
    return *result;
}

KeychainWrapper privateKeychain()
{
    return KeychainWrapper(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.private"));
}

} // namespace

class TestVPNPasswordStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keyringHoldsOnePassword();
    void hungKeyringIsBounded();
    // Locks the collection for good, so it runs last of the keyring's cases.
    void lockedKeyringStaysLockedWhenTheUserDoesNotUnlockIt();
    // Run alone with no reachable bus (see tests/vpn/CMakeLists.txt).
    void withoutKeyringThePasswordIsKeptForTheRun();

private:
    static bool keyringRuns() { return qEnvironmentVariableIntValue("WITH_KEYRING_PID") > 0; }
    QTemporaryDir m_directory;
};

void TestVPNPasswordStore::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_directory.isValid());
    if (!keyringRuns())
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + m_directory.filePath(QStringLiteral("no-bus")).toUtf8());
}

void TestVPNPasswordStore::keyringHoldsOnePassword()
{
    if (!keyringRuns())
        QSKIP("needs with-keyring");
    VPNPasswordStore store;
    const VPNPasswordStore::Stored first = stored(store, QStringLiteral("first-password"));
    QCOMPARE(first.keyring, Status::ok);
    QVERIFY2(first.reference.startsWith("/org/freedesktop/secrets/collection/"), first.reference.constData());
    const VPNPasswordStore::Read firstRead = read(store, first.reference);
    QCOMPARE(firstRead.password, std::optional(QStringLiteral("first-password")));

    // A new password replaces the item; the old reference names nothing any more.
    const VPNPasswordStore::Stored second = stored(store, QStringLiteral("second-password"));
    QCOMPARE(second.keyring, Status::ok);
    QVERIFY(second.reference != first.reference);
    QCOMPARE(read(store, second.reference).password, std::optional(QStringLiteral("second-password")));
    const VPNPasswordStore::Read gone = read(store, first.reference);
    QCOMPARE(gone.password, std::nullopt);
    QCOMPARE(gone.keyring, Status::failed);
    QCOMPARE(privateKeychain().allKeys(), QStringList{VPNPasswordStore::passwordKey});

    // An item of another service is never read through a forged reference.
    KeychainWrapper other(QStringLiteral("Other service"));
    QVERIFY(other.setString(QStringLiteral("foreign"), QStringLiteral("key")));
    QCOMPARE(read(store, other.persistentReference(QStringLiteral("key")).value_or("")).password,
             std::nullopt);
    QVERIFY(!TestSupport::logsContain(QStringLiteral("password\n")));
}

void TestVPNPasswordStore::hungKeyringIsBounded()
{
    if (!keyringRuns())
        QSKIP("needs with-keyring");
    VPNPasswordStore store;
    store.keychain().setBounds(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
    const VPNPasswordStore::Stored before = stored(store, QStringLiteral("kept-password"));
    QCOMPARE(before.keyring, Status::ok);

    const auto keyringPid = static_cast<pid_t>(qEnvironmentVariableIntValue("WITH_KEYRING_PID"));
    QVERIFY(::kill(keyringPid, SIGSTOP) == 0);
    const VPNPasswordStore::Read unanswered = read(store, before.reference);
    const VPNPasswordStore::Stored inMemory = stored(store, QStringLiteral("memory-password"));
    QVERIFY(::kill(keyringPid, SIGCONT) == 0);

    QCOMPARE(unanswered.password, std::nullopt);
    QVERIFY(inMemory.keyring != Status::ok);
    QVERIFY(inMemory.reference.startsWith("memory:"));
    QCOMPARE(read(store, inMemory.reference).password, std::optional(QStringLiteral("memory-password")));
    QVERIFY(TestSupport::logsContain(QStringLiteral("no answer in time")));
    // The keyring answers again once it runs.
    QCOMPARE(read(store, before.reference).password, std::optional(QStringLiteral("kept-password")));
}

// The keyring is asked to unlock through its own prompt, which cannot be shown here (no display):
// the collection stays locked, reading says so, and a new password is kept in memory instead.
void TestVPNPasswordStore::lockedKeyringStaysLockedWhenTheUserDoesNotUnlockIt()
{
    if (!keyringRuns())
        QSKIP("needs with-keyring");
    VPNPasswordStore store;
    const VPNPasswordStore::Stored before = stored(store, QStringLiteral("locked-away"));
    QCOMPARE(before.keyring, Status::ok);
    QVERIFY(TestSupport::lockDefaultKeyring());

    const VPNPasswordStore::Read locked = read(store, before.reference);
    QCOMPARE(locked.password, std::nullopt);
    QCOMPARE(locked.keyring, Status::locked);
    QVERIFY(TestSupport::logsContain(QStringLiteral("asking the user to unlock it")));

    const VPNPasswordStore::Stored inMemory = stored(store, QStringLiteral("new-password"));
    QCOMPARE(inMemory.keyring, Status::locked);
    QVERIFY(inMemory.reference.startsWith("memory:"));
    QCOMPARE(read(store, inMemory.reference).password, std::optional(QStringLiteral("new-password")));
    QVERIFY(!TestSupport::logsContain(QStringLiteral("locked-away")));
    QVERIFY(!TestSupport::logsContain(QStringLiteral("new-password")));
}

void TestVPNPasswordStore::withoutKeyringThePasswordIsKeptForTheRun()
{
    if (keyringRuns())
        QSKIP("runs only without a reachable Secret Service");
    VPNPasswordStore store;
    const VPNPasswordStore::Stored first = stored(store, QStringLiteral("first-password"));
    QCOMPARE(first.keyring, Status::missing);
    QVERIFY(!first.reference.isEmpty());
    QCOMPARE(read(store, first.reference).password, std::optional(QStringLiteral("first-password")));

    // A new password replaces the old one; the old reference names nothing any more.
    const QByteArray second = stored(store, QStringLiteral("second-password")).reference;
    QVERIFY(second != first.reference);
    QCOMPARE(read(store, second).password, std::optional(QStringLiteral("second-password")));
    QCOMPARE(read(store, first.reference).password, std::nullopt);

    // References of other runs or of keyring items are not answered from memory.
    QCOMPARE(read(store, QByteArrayLiteral("memory:0")).password, std::nullopt);
    const VPNPasswordStore::Read keyringItem =
        read(store, QByteArrayLiteral("/org/freedesktop/secrets/collection/login/7"));
    QCOMPARE(keyringItem.password, std::nullopt);
    QCOMPARE(keyringItem.keyring, Status::missing);
    QCOMPARE(read(store, QByteArray()).password, std::nullopt);
}

QTEST_GUILESS_MAIN(TestVPNPasswordStore)
#include "tst_vpnpasswordstore.moc"
