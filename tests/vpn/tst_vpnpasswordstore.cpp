// The VPN password without a usable Secret Service: the session bus names a socket nobody listens on,
// as on a desktop without a keyring.

#include "vpn/VPNPasswordStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestVPNPasswordStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void withoutKeyringThePasswordIsKeptForTheRun();

private:
    QTemporaryDir m_directory;
};

void TestVPNPasswordStore::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_directory.isValid());
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + m_directory.filePath(QStringLiteral("no-bus")).toUtf8());
}

void TestVPNPasswordStore::withoutKeyringThePasswordIsKeptForTheRun()
{
    const QByteArray first = VPNPasswordStore::store(QStringLiteral("first-password"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(VPNPasswordStore::read(first), std::optional(QStringLiteral("first-password")));

    // A new password replaces the old one; the old reference names nothing any more.
    const QByteArray second = VPNPasswordStore::store(QStringLiteral("second-password"));
    QVERIFY(second != first);
    QCOMPARE(VPNPasswordStore::read(second), std::optional(QStringLiteral("second-password")));
    QCOMPARE(VPNPasswordStore::read(first), std::nullopt);

    // References of other runs or of keyring items are not answered from memory.
    QCOMPARE(VPNPasswordStore::read(QByteArrayLiteral("memory:0")), std::nullopt);
    QCOMPARE(VPNPasswordStore::read(QByteArrayLiteral("/org/freedesktop/secrets/collection/login/7")),
             std::nullopt);
    QCOMPARE(VPNPasswordStore::read(QByteArray()), std::nullopt);
}

QTEST_GUILESS_MAIN(TestVPNPasswordStore)
#include "tst_vpnpasswordstore.moc"
