#include "TestSupport.h"
#include "diagnostics/LogService.h"
#include "storage/AsyncKeychain.h"
#include "storage/KeychainWrapper.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <libsecret/secret.h>
#include <memory>

namespace {

// The account name most tests store under; itemsOnTheBus finds it as the item's account attribute.
const QString vpnPasswordKey = QStringLiteral("KEYCHAIN_VPN_PASSWORD_KEY");

// Builds a new wrapper for the application's service and private access group on every call. Tests
// make a second one to show that items outlive the wrapper that wrote them.
std::unique_ptr<KeychainWrapper> applicationWrapper()
{
    return std::make_unique<KeychainWrapper>(QStringLiteral("Ulvex VPN"),
                                             QStringLiteral("com.ulvex.vpn.private"));
}

// The attributes of every item on the bus that carries the given attributes, read around the
// wrapper with libsecret itself.
QList<QMap<QString, QString>> itemsOnTheBus(const QMap<QString, QString> &query)
{
    // The table owns copies of its keys and values, freed with g_free, so the temporaries from
    // toUtf8() may die right after each insert.
    GHashTable *attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        g_hash_table_insert(attributes, g_strdup(it.key().toUtf8().constData()),
                            g_strdup(it.value().toUtf8().constData()));
    // Errors are dropped by passing null. SECRET_SERVICE_NONE opens no secret-transfer session,
    // and reading attributes needs none.
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    // SECRET_SEARCH_ALL returns every match rather than only the first, locked or unlocked,
    // without unlocking any. The list length therefore counts the items on the bus.
    GList *found =
        secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
    QList<QMap<QString, QString>> items;
    for (GList *node = found; node; node = node->next) {
        // This is a new reference, released once its pairs are copied into the map.
        GHashTable *itemAttributes = secret_item_get_attributes(static_cast<SecretItem *>(node->data));
        QMap<QString, QString> item;
        GHashTableIter iterator;
        gpointer key = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iterator, itemAttributes);
        while (g_hash_table_iter_next(&iterator, &key, &value))
            item.insert(QString::fromUtf8(static_cast<const char *>(key)),
                        QString::fromUtf8(static_cast<const char *>(value)));
        g_hash_table_unref(itemAttributes);
        items.append(item);
    }
    // Frees the list and drops one reference for each item it held.
    g_list_free_full(found, g_object_unref);
    g_object_unref(service);
    g_hash_table_unref(attributes);
    return items;
}

// True once any line of this process's memory map names the OpenSSL crypto library. A map that
// can't be opened counts as not loaded.
bool libcryptoIsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcrypto.so");
}

// Another program's secret, stored without this application's schema.
bool storeForeignSecret(const char *account, const char *secret)
{
    // Uses libsecret's compatibility network schema in the default collection, with only user and
    // server attributes and none of the application's. Only a wipe that reaches beyond the
    // application's items could remove it. Returns false if the store fails.
    return secret_password_store_sync(SECRET_SCHEMA_COMPAT_NETWORK, SECRET_COLLECTION_DEFAULT,
                                      "browser login", secret, nullptr, nullptr, "user", account, "server",
                                      "example.test", nullptr);
}

// The schema earlier clients stored their items under through libsecret.
const SecretSchema &libsecretSchema()
{
    // The attributes must match those the wrapper writes (see the expected map in
    // itemCarriesTheAttributes), so that libsecret lookups and the wrapper's searches find the
    // same items. The schema name goes on the bus as xdg:schema. The nullptr entry ends the
    // attribute list, and the trailing null fields are reserved.
    static const SecretSchema schema = {"com.ulvex.vpn.Keychain",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"access_group", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"accessibility", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"synchronizable", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    // Static, so the pointer each libsecret call receives stays valid for the whole run.
    return schema;
}

// Everything that crosses the session bus, captured by dbus-monitor from before the first call to
// after the last one: each stretch ends with a marker call that the capture must have seen.
class BusCapture final
{
public:
    // Reports success only once the capture has recorded a start marker. This way, nothing sent
    // after start() returns can pass before the monitor is listening.
    bool start()
    {
        m_monitor.setProgram(QStringLiteral("dbus-monitor"));
        // Binary mode writes raw message bytes, so a secret sent in the clear would appear in the
        // capture exactly as it crossed the bus.
        m_monitor.setArguments({QStringLiteral("--session"), QStringLiteral("--binary")});
        m_monitor.start();
        return m_monitor.waitForStarted() && markSeen(QStringLiteral("capture.started"));
    }

    // Sends an end marker first, so every message before it has been read from the monitor. An
    // empty result means a marker never arrived; the test then fails on its CreateItem check
    // instead of passing on nothing.
    QByteArray finish()
    {
        const bool seen = markSeen(QStringLiteral("capture.finished"));
        m_monitor.kill();
        m_monitor.waitForFinished();
        return seen ? m_captured : QByteArray();
    }

private:
    // Repeats a harmless NameHasOwner call, with the marker as its argument, until the marker's
    // bytes show up in the output. Each round collects what the monitor has printed. Returns false
    // after 10 s.
    bool markSeen(const QString &marker)
    {
        return QTest::qWaitFor(
            [this, &marker] {
                QDBusMessage ping = QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
                ping << marker;
                // The call is synchronous, so the message carrying the marker is already on the
                // bus before the output is read.
                QDBusConnection::sessionBus().call(ping);
                // Waits at most 100 ms per round, so a slow monitor makes the loop send the marker
                // again rather than block.
                m_monitor.waitForReadyRead(100);
                m_captured += m_monitor.readAllStandardOutput();
                return m_captured.contains(marker.toUtf8());
            },
            10'000);
    }

    QProcess m_monitor;
    // Everything read from the monitor so far, both markers included; finish() returns all of it.
    QByteArray m_captured;
};

} // namespace

// Runs against a real gnome-keyring in a private D-Bus session (tests/support/with-keyring).
class TestKeychainWrapper final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // Each _data function fills the rows its same-named test fetches.
    void storesAndReadsBack_data();
    void storesAndReadsBack();
    void duplicateAddBecomesUpdate();
    void removedItemIsGone();
    void persistentReferenceReadsTheItem();
    void itemCarriesTheAttributes();
    void accessibilityIsKeptAndMatched();
    void typedValues_data();
    void typedValues();
    void servicesAndGroupsAreSeparate();
    void wipeKeychainKeepsOtherSecrets();
    void itemsAreSharedWithLibsecret();
    void secretsNeverCrossTheBusInTheClear();
    void hungServiceIsBounded();
    // Locks the collection for good, so it runs last.
    void lockedCollectionFailsQuickly();
    // Run alone with no reachable bus (see tests/storage/CMakeLists.txt).
    void noSecretService();
    // Run alone in a fresh keyring (see tests/storage/CMakeLists.txt).
    void libcryptoComesWithTheFirstSecret();
};

void TestKeychainWrapper::initTestCase()
{
    // Points Qt's standard locations at test directories, so anything written there stays apart
    // from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestKeychainWrapper::init()
{
    const QByteArrayView test(QTest::currentTestFunction());
    // Both run in environments of their own. One has no bus to reach, and a wipe would call the
    // service before the other can check what the process has loaded.
    if (test == "noSecretService" || test == "libcryptoComesWithTheFirstSecret")
        return;
    // The check stops the test if the wipe left anything the application wrapper can see.
    applicationWrapper()->wipeKeychain();
    QVERIFY(applicationWrapper()->allKeys().isEmpty());
}

void TestKeychainWrapper::storesAndReadsBack_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("isText");

    // The rows cover plain text, non-ASCII text, an empty value, bytes that are not valid UTF-8
    // (so stringValue must give nothing) and a 64 KiB value.
    QTest::newRow("password") << QByteArray("eap-s3cret!") << true;
    QTest::newRow("unicode") << QStringLiteral("pässwörd 東京 🔑").toUtf8() << true;
    QTest::newRow("empty") << QByteArray("") << true;
    // The explicit length of 4 keeps the leading NUL from ending the array.
    QTest::newRow("binary with NUL and invalid UTF-8") << QByteArray("\x00\xff\xfe\x01", 4) << false;
    QTest::newRow("64 KiB") << QByteArray(64 * 1024, 'x') << true;
}

void TestKeychainWrapper::storesAndReadsBack()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, isText);

    const auto keychain = applicationWrapper();
    // Starts from nothing: the key has no item and no data.
    QVERIFY(!keychain->hasValue(vpnPasswordKey));
    QVERIFY(!keychain->dataValue(vpnPasswordKey).has_value());
    QVERIFY(keychain->setData(data, vpnPasswordKey));
    QVERIFY(keychain->hasValue(vpnPasswordKey));
    QCOMPARE(keychain->dataValue(vpnPasswordKey), std::optional<QByteArray>(data));
    // stringValue has a value only when the stored bytes are valid UTF-8.
    QCOMPARE(keychain->stringValue(vpnPasswordKey).has_value(), isText);
    if (isText)
        QCOMPARE(*keychain->stringValue(vpnPasswordKey), QString::fromUtf8(data));

    // A new wrapper of the same service and group sees the same item.
    QCOMPARE(applicationWrapper()->dataValue(vpnPasswordKey), std::optional<QByteArray>(data));
    // Exactly one key is listed, so the store made a single item.
    QCOMPARE(keychain->allKeys(), QStringList{vpnPasswordKey});
}

void TestKeychainWrapper::duplicateAddBecomesUpdate()
{
    const auto keychain = applicationWrapper();
    QVERIFY(keychain->setString(QStringLiteral("first"), vpnPasswordKey));
    // A reference taken after the first store must still match after the second. That shows the
    // second store updated the item instead of adding one.
    const auto reference = keychain->persistentReference(vpnPasswordKey);
    QVERIFY(keychain->setString(QStringLiteral("second"), vpnPasswordKey));
    QCOMPARE(keychain->stringValue(vpnPasswordKey), std::optional<QString>(QStringLiteral("second")));
    // Counted on the bus rather than through the wrapper, so a second item under the same account
    // could not hide.
    QCOMPARE(itemsOnTheBus({{QStringLiteral("account"), vpnPasswordKey}}).size(), 1);
    QCOMPARE(keychain->persistentReference(vpnPasswordKey), reference);

    // An add that names another accessibility finds the item of the key as a duplicate, and the
    // update it turns into matches that accessibility too, so it changes nothing.
    QVERIFY(!keychain->setString(QStringLiteral("third"), vpnPasswordKey, KeychainItemAccessibility::always));
    QCOMPARE(keychain->stringValue(vpnPasswordKey), std::optional<QString>(QStringLiteral("second")));
    QCOMPARE(itemsOnTheBus({{QStringLiteral("account"), vpnPasswordKey}}).size(), 1);
}

void TestKeychainWrapper::removedItemIsGone()
{
    const auto keychain = applicationWrapper();
    QVERIFY(!keychain->removeValue(vpnPasswordKey)); // nothing to remove
    QVERIFY(keychain->setString(QStringLiteral("secret"), vpnPasswordKey));
    // A second key shows that removal touches only the named item.
    QVERIFY(keychain->setString(QStringLiteral("other"), QStringLiteral("other key")));
    // Both a plain string (above) and an explicit Key name the item.
    QVERIFY(keychain->removeValue(KeychainWrapper::Key(vpnPasswordKey)));
    QVERIFY(!keychain->persistentReference(vpnPasswordKey).has_value());
    QVERIFY(!keychain->dataValue(vpnPasswordKey).has_value());
    QVERIFY(!keychain->hasValue(vpnPasswordKey));
    QCOMPARE(keychain->stringValue(QStringLiteral("other key")),
             std::optional<QString>(QStringLiteral("other")));
    // Clears the remaining key, so the list comes back empty.
    QVERIFY(keychain->removeAllKeys());
    QVERIFY(keychain->allKeys().isEmpty());
}

void TestKeychainWrapper::persistentReferenceReadsTheItem()
{
    // The tunnel's sequence: remove, store, take the reference.
    const auto keychain = applicationWrapper();
    keychain->removeValue(vpnPasswordKey);
    QVERIFY(keychain->setString(QStringLiteral("eap-password"), vpnPasswordKey));
    const auto reference = keychain->persistentReference(vpnPasswordKey);
    QVERIFY(reference.has_value());
    // References are D-Bus object paths of items inside a collection. If the check fails, the path
    // itself is the message.
    QVERIFY2(reference->startsWith("/org/freedesktop/secrets/collection/"), reference->constData());
    QCOMPARE(keychain->dataForPersistentReference(*reference), std::optional<QByteArray>("eap-password"));

    // The reference of another service's item reads nothing through this wrapper.
    KeychainWrapper other(QStringLiteral("Other service"));
    QVERIFY(other.setString(QStringLiteral("not yours"), vpnPasswordKey));
    const auto otherReference = other.persistentReference(vpnPasswordKey);
    QVERIFY(otherReference.has_value());
    QVERIFY(otherReference != reference);
    QVERIFY(!keychain->dataForPersistentReference(*otherReference).has_value());
    // A well-formed path that names no item and a string that is no path both read nothing.
    QVERIFY(
        !keychain->dataForPersistentReference("/org/freedesktop/secrets/collection/login/999").has_value());
    QVERIFY(!keychain->dataForPersistentReference("not a path").has_value());

    QVERIFY(keychain->removeValue(vpnPasswordKey));
    // Once the item is removed, the reference taken before it no longer reads.
    QVERIFY(!keychain->dataForPersistentReference(*reference).has_value());
}

void TestKeychainWrapper::itemCarriesTheAttributes()
{
    QVERIFY(applicationWrapper()->setString(QStringLiteral("secret"), vpnPasswordKey));
    // Searched by account alone, so exactly one match shows that nothing else shares the key.
    const auto items = itemsOnTheBus({{QStringLiteral("account"), vpnPasswordKey}});
    QCOMPARE(items.size(), 1);
    // The full attribute set: the schema name libsecret adds, service and group, the key as
    // account, whenUnlocked as the default level, and synchronizable as the text false.
    const QMap<QString, QString> expected{
        {QStringLiteral("xdg:schema"), QStringLiteral("com.ulvex.vpn.Keychain")},
        {QStringLiteral("service"), QStringLiteral("Ulvex VPN")},
        {QStringLiteral("access_group"), QStringLiteral("com.ulvex.vpn.private")},
        {QStringLiteral("account"), vpnPasswordKey},
        {QStringLiteral("accessibility"), QStringLiteral("whenUnlocked")},
        {QStringLiteral("synchronizable"), QStringLiteral("false")},
    };
    // Comparing whole maps also fails on any extra attribute.
    QCOMPARE(items.constFirst(), expected);
}

void TestKeychainWrapper::accessibilityIsKeptAndMatched()
{
    const auto keychain = applicationWrapper();
    // No level is given, so the default applies; see the whenUnlocked check below.
    QVERIFY(keychain->setString(QStringLiteral("a"), QStringLiteral("default level")));
    QVERIFY(keychain->setString(QStringLiteral("b"), QStringLiteral("chosen level"),
                                KeychainItemAccessibility::afterFirstUnlockThisDeviceOnly));
    QCOMPARE(keychain->accessibilityOfItem(QStringLiteral("default level")),
             KeychainItemAccessibility::whenUnlocked);
    QCOMPARE(keychain->accessibilityOfItem(QStringLiteral("chosen level")),
             KeychainItemAccessibility::afterFirstUnlockThisDeviceOnly);
    // A key with no item has no level.
    QVERIFY(!keychain->accessibilityOfItem(QStringLiteral("missing")).has_value());

    // A query naming a level only matches items of that level.
    QVERIFY(keychain->hasValue(QStringLiteral("chosen level"),
                               KeychainItemAccessibility::afterFirstUnlockThisDeviceOnly));
    QVERIFY(!keychain->hasValue(QStringLiteral("chosen level"), KeychainItemAccessibility::always));
    // An update naming another level finds no item, so it fails instead of changing the stored
    // level.
    QVERIFY(!keychain->updateData("x", QStringLiteral("chosen level"), KeychainItemAccessibility::always));
    // The synchronisable flag is part of the item's identity.
    QVERIFY(!keychain->hasValue(QStringLiteral("default level"), std::nullopt, true));
}

void TestKeychainWrapper::typedValues_data()
{
    // value is stored and read back through objectValue. Each of the other columns holds what its
    // typed getter must return, or an invalid QVariant where that getter must return nothing.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("asInteger"); // invalid: none
    QTest::addColumn<QVariant>("asDouble");
    QTest::addColumn<QVariant>("asBool");

    // 2^62 + 1 needs 63 significant bits, beyond the 53 a double holds. The integer getter must
    // keep the exact value, while the double getter gives 2^62, the rounded one.
    const qint64 large = (qint64(1) << 62) + 1; // not exact as a double
    QTest::newRow("large integer") << QVariant(qlonglong(large)) << QVariant(qlonglong(large))
                                   << QVariant(double(large)) << QVariant();
    QTest::newRow("negative integer")
        << QVariant(qlonglong(-7)) << QVariant(qlonglong(-7)) << QVariant(-7.0) << QVariant();
    // 0.1 reads as a double but not as an integer, so a double is never truncated on read.
    QTest::newRow("double") << QVariant(0.1) << QVariant() << QVariant(0.1) << QVariant();
    // Booleans read only as booleans, not as 1 or 0.
    QTest::newRow("true") << QVariant(true) << QVariant() << QVariant() << QVariant(true);
    QTest::newRow("false") << QVariant(false) << QVariant() << QVariant() << QVariant(false);
    // A nested map with a list and a null value reads back only through objectValue; every typed
    // getter gives nothing.
    QTest::newRow("map") << QVariant(QVariantMap{
                                {QStringLiteral("list"), QVariantList{qlonglong(1), QStringLiteral("two")}},
                                {QStringLiteral("none"), QVariant()}})
                         << QVariant() << QVariant() << QVariant();
}

void TestKeychainWrapper::typedValues()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, asInteger);
    QFETCH(QVariant, asDouble);
    QFETCH(QVariant, asBool);

    const auto keychain = applicationWrapper();
    const QString key = QStringLiteral("typed");
    QVERIFY(keychain->setObject(value, key));
    // The round trip must give back the same type and contents, the nested map included.
    QCOMPARE(keychain->objectValue(key), std::optional<QVariant>(value));
    QCOMPARE(keychain->integerValue(key).has_value(), asInteger.isValid());
    if (asInteger.isValid())
        QCOMPARE(*keychain->integerValue(key), asInteger.toLongLong());
    QCOMPARE(keychain->doubleValue(key).has_value(), asDouble.isValid());
    if (asDouble.isValid()) {
        QCOMPARE(*keychain->doubleValue(key), asDouble.toDouble());
        // Compared with the float rounding of the same double, so floatValue must narrow the
        // stored double rather than fail.
        QCOMPARE(*keychain->floatValue(key), asDouble.toFloat());
    }
    QCOMPARE(keychain->boolValue(key).has_value(), asBool.isValid());
    if (asBool.isValid())
        QCOMPARE(*keychain->boolValue(key), asBool.toBool());
}

void TestKeychainWrapper::servicesAndGroupsAreSeparate()
{
    KeychainWrapper privateGroup(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.private"));
    KeychainWrapper sessionGroup(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.session"));
    // No group is given, so this wrapper sees items of every group under the service; hence two
    // keys.
    KeychainWrapper anyGroup(QStringLiteral("Ulvex VPN"));
    QVERIFY(privateGroup.setString(QStringLiteral("p"), QStringLiteral("key")));
    QVERIFY(sessionGroup.setString(QStringLiteral("s"), QStringLiteral("key")));
    QCOMPARE(privateGroup.stringValue(QStringLiteral("key")), std::optional<QString>(QStringLiteral("p")));
    QCOMPARE(sessionGroup.stringValue(QStringLiteral("key")), std::optional<QString>(QStringLiteral("s")));
    QCOMPARE(anyGroup.allKeys().size(), 2);

    // Clearing one group leaves the other group's item in place.
    QVERIFY(privateGroup.removeAllKeys());
    QVERIFY(privateGroup.allKeys().isEmpty());
    QCOMPARE(sessionGroup.allKeys(), QStringList{QStringLiteral("key")});
    // A QVariant holding a const char pointer and an infinite double both fail to store, and
    // neither leaves an item behind.
    QVERIFY(!privateGroup.setObject(QVariant::fromValue(QObject::staticMetaObject.className()),
                                    QStringLiteral("x")));
    QVERIFY(!privateGroup.setDouble(qInf(), QStringLiteral("x")));
    QVERIFY(privateGroup.allKeys().isEmpty());
}

void TestKeychainWrapper::wipeKeychainKeepsOtherSecrets()
{
    // Another program's secret, with none of the application's attributes, must survive the wipe.
    QVERIFY(storeForeignSecret("alice", "browser-password"));
    QVERIFY(applicationWrapper()->setString(QStringLiteral("a"), vpnPasswordKey));
    KeychainWrapper other(QStringLiteral("Other service"));
    QVERIFY(other.setString(QStringLiteral("b"), vpnPasswordKey));

    // The wipe also removes the other service's item, so it reaches beyond this wrapper's own
    // service, yet the foreign item stays.
    QVERIFY(applicationWrapper()->wipeKeychain());
    QVERIFY(applicationWrapper()->allKeys().isEmpty());
    QVERIFY(other.allKeys().isEmpty());
    // Found on the bus by its own user attribute, with its server attribute intact.
    const auto foreign = itemsOnTheBus({{QStringLiteral("user"), QStringLiteral("alice")}});
    QCOMPARE(foreign.size(), 1);
    QCOMPARE(foreign.constFirst().value(QStringLiteral("server")), QStringLiteral("example.test"));
}

// Items stored by libsecret's clients (earlier versions of this one among them) are read, and the
// client's own items are read by libsecret, so both sides speak the same encrypted session.
void TestKeychainWrapper::itemsAreSharedWithLibsecret()
{
    const char *const stored = "stored by libsecret: p\xc3\xa4ss";
    // Written by libsecret under the same schema and with the attributes the wrapper writes, so
    // the wrapper's read of the key "earlier" must find it.
    QVERIFY(secret_password_store_sync(&libsecretSchema(), SECRET_COLLECTION_DEFAULT, "earlier client",
                                       stored, nullptr, nullptr, "service", "Ulvex VPN", "access_group",
                                       "com.ulvex.vpn.private", "account", "earlier", "accessibility",
                                       "whenUnlocked", "synchronizable", "false", nullptr));
    QCOMPARE(applicationWrapper()->dataValue(QStringLiteral("earlier")), std::optional<QByteArray>(stored));

    QVERIFY(applicationWrapper()->setString(QStringLiteral("stored by the client: 東京"), vpnPasswordKey));
    // Looked up by account alone; the schema adds xdg:schema to the match. The caller owns the
    // returned string, which is freed below.
    gchar *const found = secret_password_lookup_sync(&libsecretSchema(), nullptr, nullptr, "account",
                                                     vpnPasswordKey.toUtf8().constData(), nullptr);
    QCOMPARE(QString::fromUtf8(found), QStringLiteral("stored by the client: 東京"));
    secret_password_free(found);

    // The asynchronous client must list both items under the same service and group.
    AsyncKeychain keychain(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.private"));
    std::optional<QMap<QString, QByteArray>> all;
    // The callback stores the map. QTRY keeps the event loop running while it waits up to 10 s for
    // the map to arrive.
    keychain.readAll([&all](AsyncKeychain::Status status, const QMap<QString, QByteArray> &values) {
        QCOMPARE(status, AsyncKeychain::Status::ok);
        all = values;
    });
    QTRY_VERIFY_WITH_TIMEOUT(all.has_value(), 10'000);
    QCOMPARE(all->value(QStringLiteral("earlier")), QByteArray(stored));
    QCOMPARE(all->value(vpnPasswordKey), QStringLiteral("stored by the client: 東京").toUtf8());
}

void TestKeychainWrapper::secretsNeverCrossTheBusInTheClear()
{
    // A distinctive value, so the capture can be searched for its bytes.
    const QByteArray secret = "clear-text-password-7f3a";
    BusCapture capture;
    // The capture must be listening before the first call of the test.
    QVERIFY(capture.start());
    QVERIFY(applicationWrapper()->setData(secret, vpnPasswordKey));
    QCOMPARE(applicationWrapper()->dataValue(vpnPasswordKey), std::optional<QByteArray>(secret));
    AsyncKeychain keychain(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.private"));
    std::optional<QByteArray> reference;
    // The store's callback hands back the item's reference, which the read below then uses.
    keychain.store(QStringLiteral("async"), secret + "-async",
                   [&reference](AsyncKeychain::Status, const QByteArray &stored) { reference = stored; });
    QTRY_VERIFY_WITH_TIMEOUT(reference.has_value(), 10'000);
    std::optional<QByteArray> readBack;
    keychain.readReference(*reference,
                           [&readBack](AsyncKeychain::Status, const std::optional<QByteArray> &data) {
                               // A missing value becomes "nothing", so the wait still ends and the
                               // comparison then shows what came back.
                               readBack = data.value_or("nothing");
                           });
    QTRY_VERIFY_WITH_TIMEOUT(readBack.has_value(), 10'000);
    QCOMPARE(*readBack, secret + "-async");
    // Finished only after the last call, so the capture covers every message of both clients.
    const QByteArray captured = capture.finish();

    // The capture saw the secrets go both ways, and never their text.
    QVERIFY(captured.contains("CreateItem"));
    // CreateItem and GetSecrets show that the secrets crossed this bus in both directions; neither
    // the raw bytes nor their hex form may appear.
    QVERIFY(captured.contains("GetSecrets"));
    QVERIFY(!captured.contains(secret));
    QVERIFY(!captured.contains(QByteArray(secret).toHex()));
}

void TestKeychainWrapper::hungServiceIsBounded()
{
    // The keyring daemon's process id, exported by the script that starts it.
    const qint64 keyringPid = qEnvironmentVariableIntValue("WITH_KEYRING_PID");
    if (keyringPid <= 0)
        QSKIP("needs the keyring's process id from with-keyring");
    QVERIFY(applicationWrapper()->setString(QStringLiteral("kept"), vpnPasswordKey));

    // Constructed with a 300 ms bound for its calls.
    const KeychainWrapper keychain(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.private"),
                                   std::chrono::milliseconds(300));
    // SIGSTOP freezes the daemon, so calls reach it but get no answer; SIGCONT below resumes it.
    QVERIFY(::kill(static_cast<pid_t>(keyringPid), SIGSTOP) == 0);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto value = keychain.dataValue(vpnPasswordKey);
    // A group-less wrapper with the same bound tries a write while the daemon is stopped.
    const bool written =
        KeychainWrapper(QStringLiteral("Ulvex VPN"), std::nullopt, std::chrono::milliseconds(300))
            .setString(QStringLiteral("never stored"), QStringLiteral("other"));
    // Read before SIGCONT, so resuming the daemon isn't counted.
    const qint64 waited = elapsed.elapsed();
    // Resumed before any check, so a failing check can't leave the daemon stopped for the tests
    // after this one.
    QVERIFY(::kill(static_cast<pid_t>(keyringPid), SIGCONT) == 0);

    QVERIFY(!value.has_value());
    QVERIFY(!written);
    // Both calls gave up at their bound instead of D-Bus's 25 s default.
    QVERIFY2(waited < 10'000, qPrintable(QString::number(waited)));
    // The log names the timeout but never the value that was meant to be stored.
    QVERIFY(TestSupport::logsContain(QStringLiteral("no answer in time")));
    QVERIFY(!TestSupport::logsContain(QStringLiteral("never stored")));
    // The service answers again once it runs.
    QCOMPARE(applicationWrapper()->stringValue(vpnPasswordKey),
             std::optional<QString>(QStringLiteral("kept")));
}

void TestKeychainWrapper::lockedCollectionFailsQuickly()
{
    const auto keychain = applicationWrapper();
    QVERIFY(keychain->setString(QStringLiteral("locked away"), vpnPasswordKey));
    // From here every read and write must fail instead of getting the collection unlocked.
    QVERIFY(TestSupport::lockDefaultKeyring());

    QVERIFY(!keychain->stringValue(vpnPasswordKey).has_value());
    // value_or("") turns a missing reference into an empty one, which must read nothing as well.
    QVERIFY(
        !keychain->dataForPersistentReference(keychain->persistentReference(vpnPasswordKey).value_or("")));
    // Writes fail for a new key and for the existing one alike.
    QVERIFY(!keychain->setString(QStringLiteral("new secret"), QStringLiteral("new key")));
    QVERIFY(!keychain->setString(QStringLiteral("new secret"), vpnPasswordKey));
    // The log states the lock but contains neither the new secret nor the old one.
    QVERIFY(TestSupport::logsContain(QStringLiteral("the collection is locked")));
    QVERIFY(!TestSupport::logsContain(QStringLiteral("new secret")));
    QVERIFY(!TestSupport::logsContain(QStringLiteral("locked away")));
}

void TestKeychainWrapper::noSecretService()
{
    if (!qEnvironmentVariableIsSet("ULVEX_EXPECT_NO_SECRET_SERVICE"))
        QSKIP("runs only without a reachable Secret Service");
    // With the service out of reach, every operation fails or comes back empty.
    const auto keychain = applicationWrapper();
    QVERIFY(!keychain->setString(QStringLiteral("secret"), vpnPasswordKey));
    QVERIFY(!keychain->stringValue(vpnPasswordKey).has_value());
    QVERIFY(!keychain->persistentReference(vpnPasswordKey).has_value());
    QVERIFY(!keychain->hasValue(vpnPasswordKey));
    QVERIFY(!keychain->removeValue(vpnPasswordKey));
    QVERIFY(!keychain->wipeKeychain());
    QVERIFY(keychain->allKeys().isEmpty());
    // Only the prefix is checked; the text after the dash is not.
    QVERIFY(TestSupport::logsContain(QStringLiteral("Secret Service unavailable - ")));
    // The stored text must not end any log line.
    QVERIFY(!TestSupport::logsContain(QStringLiteral("secret\n")));
}

// A first start reads an empty keyring before its first frame, and the library costs 1.4 MiB of
// memory as soon as it is loaded: the search alone must not load it.
void TestKeychainWrapper::libcryptoComesWithTheFirstSecret()
{
    if (!qEnvironmentVariableIsSet("ULVEX_EXPECT_FRESH_KEYRING"))
        QSKIP("runs only alone, in a fresh keyring");
    // Checked first, so a library the test program loads itself isn't blamed on the keychain.
    QVERIFY2(!libcryptoIsLoaded(), "the test program loads libcrypto itself");
    AsyncKeychain keychain(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.private"));
    std::optional<QMap<QString, QByteArray>> all;
    // Resets the result before each read, so the wait below sees this read's answer and not the
    // previous one's.
    const auto readAll = [&keychain, &all] {
        all.reset();
        keychain.readAll([&all](AsyncKeychain::Status status, const QMap<QString, QByteArray> &values) {
            QCOMPARE(status, AsyncKeychain::Status::ok);
            all = values;
        });
    };
    readAll();
    QTRY_VERIFY_WITH_TIMEOUT(all.has_value(), 10'000);
    // An empty keyring reads as an empty map, and the read must not load the library.
    QVERIFY(all->isEmpty());
    QVERIFY(!libcryptoIsLoaded());

    std::optional<AsyncKeychain::Status> stored;
    keychain.store(vpnPasswordKey, "first secret",
                   [&stored](AsyncKeychain::Status status, const QByteArray &) { stored = status; });
    QTRY_VERIFY_WITH_TIMEOUT(stored.has_value(), 10'000);
    QCOMPARE(*stored, AsyncKeychain::Status::ok);
    // The first store is what brings the library in.
    QVERIFY(libcryptoIsLoaded());
    readAll();
    QTRY_VERIFY_WITH_TIMEOUT(all.has_value(), 10'000);
    // The later read returns the stored value.
    QCOMPARE(all->value(vpnPasswordKey), QByteArray("first secret"));
}

// Runs with a QCoreApplication and no display. The event loop still delivers the asynchronous
// callbacks that the QTRY waits depend on.
QTEST_GUILESS_MAIN(TestKeychainWrapper)
#include "tst_keychainwrapper.moc"
