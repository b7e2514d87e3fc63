/*
 * Tests UserPreferences, which stores the server list and the selected and connected servers as
 * JSON bytes in an INI settings file, and owns the keychain for the VPN password. Absent values
 * are written as JSON null. Stored values that cannot be decoded read back as absent, and
 * randomServer draws uniformly from the stored list. Further tests check that every write is
 * logged and that failed writes are logged as errors. Others check that separate instances,
 * including one on a worker thread, see each other's writes without reading half-written lists.
 */
#include "diagnostics/LogService.h"
#include "storage/UserPreferences.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// Each server gets the address 203.0.113.id and only the ipsec_eap way. Only id 1 has its last
// flag set.
ServerModel server(qint64 id, const QString &name = QStringLiteral("Server"))
{
    return ServerModel{id,
                       name,
                       QStringLiteral("203.0.113.%1").arg(id),
                       QStringLiteral("DE"),
                       QStringLiteral("Frankfurt"),
                       QStringLiteral("https://cdn.example.test/de.png"),
                       {ServerConnectType::ipsec_eap},
                       id == 1};
}

QList<ServerModel> servers(int count)
{
    QList<ServerModel> list;
    for (int id = 1; id <= count; ++id)
        list.append(server(id, QStringLiteral("Server %1").arg(id)));
    return list;
}

// Counts log lines whose message part, after " => ", is exactly the given text.
int logCount(const QString &message)
{
    const QStringList lines = LogService::instance().logs();
    return static_cast<int>(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) {
        return line.endsWith(QStringLiteral(" => ") + message + u'\n');
    }));
}

// Sizes are compared first because std::equal with three iterators reads only as far as the left
// list's length.
bool sameServers(const QList<ServerModel> &left, const QList<ServerModel> &right)
{
    return left.size() == right.size() &&
           std::equal(left.cbegin(), left.cend(), right.cbegin(),
                      [](const ServerModel &a, const ServerModel &b) { return a.hasSameFields(b); });
}

} // namespace

class TestUserPreferences final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void listRoundTripsInOrder();
    void everyListWriteIsLogged();
    void emptyListIsPresentWithoutRandomServer();
    void absentValuesAreStoredAsNull_data();
    void absentValuesAreStoredAsNull();
    void selectionRoundTrips();
    void undecodableStoredValuesReadAsAbsent_data();
    void undecodableStoredValuesReadAsAbsent();
    void randomServerOfOneIsThatServer();
    void randomServerIsUniform();
    void instancesShareTheSettings();
    void workerReadsWhileMainThreadWrites();
    void failedWriteIsNotLoggedAsSaved();
    void ownsTheVpnPasswordKeychain();

private:
    // Reads through a separate QSettings on the same file, bypassing UserPreferences, to see the
    // form in which a value is actually stored.
    QVariant rawValue(const QString &key) const
    {
        return QSettings(m_settingsFile, QSettings::IniFormat).value(key);
    }

    std::unique_ptr<QTemporaryDir> m_directory;
    QString m_settingsFile;
};

void TestUserPreferences::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestUserPreferences::init()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
    m_settingsFile = m_directory->filePath(QStringLiteral("settings.conf"));
}

void TestUserPreferences::listRoundTripsInOrder()
{
    UserPreferences preferences(m_settingsFile);
    QVERIFY(!preferences.allSavedServers());
    QList<ServerModel> list{server(5, QStringLiteral("Zürich")), server(2), server(9)};
    // The second server gets two ways in a set order, so the round trip must keep their order too.
    list[1].ways = {ServerConnectType::openVPN, ServerConnectType::ipsec};
    preferences.setAllSavedServers(list);
    const auto stored = preferences.allSavedServers();
    QVERIFY(stored);
    QVERIFY(sameServers(*stored, list));
    // The list is stored as raw bytes that equal ServerModel::encodeList, not as a QVariant list.
    QCOMPARE(rawValue(UserPreferences::allSavedServersKey).typeId(), QMetaType::QByteArray);
    QCOMPARE(rawValue(UserPreferences::allSavedServersKey).toByteArray(), ServerModel::encodeList(list));
}

void TestUserPreferences::everyListWriteIsLogged()
{
    UserPreferences preferences(m_settingsFile);
    const QString line = QStringLiteral("server list saved to local cache");
    const int before = logCount(line);
    preferences.setAllSavedServers(servers(2));
    preferences.setAllSavedServers(servers(2));
    preferences.setAllSavedServers(std::nullopt);
    // Repeating the same list and clearing it are logged too: three writes give three lines.
    QCOMPARE(logCount(line), before + 3);

    const int selectedBefore = logCount(QStringLiteral("Selected server saved to local cache"));
    const int connectedBefore = logCount(QStringLiteral("Connected server saved to local cache"));
    preferences.setSelectedServer(server(1));
    preferences.setConnectedServer(server(1));
    QCOMPARE(logCount(QStringLiteral("Selected server saved to local cache")), selectedBefore + 1);
    QCOMPARE(logCount(QStringLiteral("Connected server saved to local cache")), connectedBefore + 1);
}

void TestUserPreferences::emptyListIsPresentWithoutRandomServer()
{
    UserPreferences preferences(m_settingsFile);
    preferences.setAllSavedServers(QList<ServerModel>{});
    // An empty list is stored as [] and reads back as a present, empty list, unlike a cleared
    // value. It still gives no random server.
    QCOMPARE(rawValue(UserPreferences::allSavedServersKey).toByteArray(), QByteArray("[]"));
    const auto stored = preferences.allSavedServers();
    QVERIFY(stored.has_value());
    QVERIFY(stored->isEmpty());
    QVERIFY(!preferences.randomServer());
}

void TestUserPreferences::absentValuesAreStoredAsNull_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("list") << UserPreferences::allSavedServersKey;
    QTest::newRow("selection") << UserPreferences::selectedServerKey;
    QTest::newRow("connected") << UserPreferences::connectedServerKey;
}

void TestUserPreferences::absentValuesAreStoredAsNull()
{
    QFETCH(QString, key);

    UserPreferences preferences(m_settingsFile);
    preferences.setAllSavedServers(servers(1));
    preferences.setSelectedServer(server(1));
    preferences.setConnectedServer(server(1));
    preferences.setAllSavedServers(std::nullopt);
    preferences.setSelectedServer(std::nullopt);
    preferences.setConnectedServer(std::nullopt);
    // Each of the three keys holds the JSON null after being cleared.
    QCOMPARE(rawValue(key).toByteArray(), QByteArray("null"));
    QVERIFY(!preferences.allSavedServers());
    QVERIFY(!preferences.selectedServer());
    QVERIFY(!preferences.randomServer());
}

void TestUserPreferences::selectionRoundTrips()
{
    UserPreferences preferences(m_settingsFile);
    QVERIFY(!preferences.selectedServer());
    // The quotes in the name test that JSON escaping survives the round trip.
    const ServerModel chosen = server(7, QStringLiteral("Chosen \"one\""));
    preferences.setSelectedServer(chosen);
    QVERIFY(preferences.selectedServer());
    QVERIFY(preferences.selectedServer()->hasSameFields(chosen));
    preferences.setConnectedServer(server(8));
    QCOMPARE(rawValue(UserPreferences::connectedServerKey).toByteArray(), server(8).encode());
}

void TestUserPreferences::undecodableStoredValuesReadAsAbsent_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("isOneServer"); // reads as a selected server all the same

    const QByteArray good = ServerModel::encodeList(servers(2));
    QByteArray lacksIsDefault = good;
    // Drops the field from the server that has it false; the check below makes sure the text was
    // found.
    lacksIsDefault.replace(R"(,"is_default":false)", "");
    QVERIFY(lacksIsDefault != good);
    // One bad server makes the whole list read as absent.
    QTest::newRow("one server lacks is_default") << QVariant(lacksIsDefault) << false;
    // An unknown way is left out (a protocol added later); a way that is not a text fails the server.
    QTest::newRow("one server with a way that is not a text")
        << QVariant(QByteArray(good).replace("\"ipsec_eap\"", "3")) << false;
    QTest::newRow("not JSON") << QVariant(QByteArray("[{\"id\": 1")) << false;
    // A single server object is not a list, but it does decode as a selected server, hence true.
    QTest::newRow("object instead of array") << QVariant(server(1).encode()) << true;
    QTest::newRow("empty bytes") << QVariant(QByteArray()) << false;
}

void TestUserPreferences::undecodableStoredValuesReadAsAbsent()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, isOneServer);

    {
        // Written directly and scoped, so QSettings flushes to the file before UserPreferences
        // reads it.
        QSettings settings(m_settingsFile, QSettings::IniFormat);
        settings.setValue(UserPreferences::allSavedServersKey, stored);
        settings.setValue(UserPreferences::selectedServerKey, stored);
    }
    const UserPreferences preferences(m_settingsFile);
    QVERIFY(!preferences.allSavedServers());
    QVERIFY(!preferences.randomServer());
    QCOMPARE(preferences.selectedServer().has_value(), isOneServer);
}

void TestUserPreferences::randomServerOfOneIsThatServer()
{
    UserPreferences preferences(m_settingsFile);
    preferences.setAllSavedServers(QList<ServerModel>{server(42, QStringLiteral("Only"))});
    // With one server, every draw must return it.
    for (int draw = 0; draw < 20; ++draw) {
        const auto chosen = preferences.randomServer();
        QVERIFY(chosen);
        QVERIFY(chosen->hasSameFields(server(42, QStringLiteral("Only"))));
    }
}

void TestUserPreferences::randomServerIsUniform()
{
    UserPreferences preferences(m_settingsFile);
    preferences.setAllSavedServers(servers(4));
    QMap<qint64, int> counts;
    constexpr int draws = 4000;
    for (int draw = 0; draw < draws; ++draw)
        ++counts[preferences.randomServer().value().id];
    // All four ids must come up at least once in 4000 draws.
    QCOMPARE(counts.size(), 4);
    // Each count is about 1000 with a standard deviation of about 27: 200 away is beyond 7 deviations.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        QVERIFY2(it.value() > 800 && it.value() < 1200, qPrintable(QString::number(it.value())));
}

void TestUserPreferences::instancesShareTheSettings()
{
    // The reader exists before the writes, so it must not serve a copy taken before them.
    UserPreferences writer(m_settingsFile);
    const UserPreferences reader(m_settingsFile);
    writer.setAllSavedServers(servers(3));
    writer.setSelectedServer(server(2));
    QCOMPARE(reader.allSavedServers().value().size(), 3);
    QCOMPARE(reader.selectedServer().value().id, 2);
}

void TestUserPreferences::workerReadsWhileMainThreadWrites()
{
    UserPreferences preferences(m_settingsFile);
    const QList<ServerModel> shortList = servers(3);
    const QList<ServerModel> longList = servers(40);
    preferences.setAllSavedServers(shortList);

    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    // The worker has its own instance and keeps reading until writing stops and it has made at
    // least 50 reads.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        const UserPreferences workerPreferences(m_settingsFile);
        while (writing.load() || reads.load() < 50) {
            const auto list = workerPreferences.allSavedServers();
            // Anything other than one of the two whole lists counts as wrong.
            if (!list || !(sameServers(*list, shortList) || sameServers(*list, longList)))
                ++wrong;
            ++reads;
        }
    }));
    reader->start();
    for (int round = 0; round < 50; ++round)
        preferences.setAllSavedServers(round % 2 ? shortList : longList);
    writing = false;
    QVERIFY(reader->wait(30'000));
    QVERIFY(reads.load() >= 50);
    QCOMPARE(wrong.load(), 0);
}

void TestUserPreferences::failedWriteIsNotLoggedAsSaved()
{
    // A folder where the settings file should be: nothing can be written there.
    UserPreferences preferences(m_directory->path());
    const int saved = logCount(QStringLiteral("server list saved to local cache"));
    const int failed = logCount(QStringLiteral("error while saving new server list to cache"));
    preferences.setAllSavedServers(servers(1));
    QCOMPARE(logCount(QStringLiteral("server list saved to local cache")), saved);
    // The failed write logs an error and no saved line.
    QCOMPARE(logCount(QStringLiteral("error while saving new server list to cache")), failed + 1);

    preferences.setSelectedServer(server(1));
    QCOMPARE(logCount(QStringLiteral("Error while writing new selected server to local cache")), 1);
    preferences.setConnectedServer(server(1));
    QCOMPARE(logCount(QStringLiteral("Error while saving connected server to local cache")), 1);
}

void TestUserPreferences::ownsTheVpnPasswordKeychain()
{
    UserPreferences preferences(m_settingsFile);
    // The password keychain is opened with this service name and access group.
    QCOMPARE(preferences.keychainWrapper().serviceName(), QStringLiteral("Ulvex VPN"));
    QCOMPARE(preferences.keychainWrapper().accessGroup(),
             std::optional<QString>(QStringLiteral("com.ulvex.vpn.private")));
}

QTEST_GUILESS_MAIN(TestUserPreferences)
#include "tst_userpreferences.moc"
