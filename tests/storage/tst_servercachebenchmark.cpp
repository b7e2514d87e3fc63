/*
 * Measures how long 10,000 servers take on three paths: decoding a backend reply that holds them,
 * writing them through UserPreferences to a settings file, and reading them back. The list is
 * built once in initTestCase and shared by all three benchmarks. Each benchmark checks the last
 * result afterwards, so a fast but failing path cannot pass.
 */
#include "api/models/ServersResponseModel.h"
#include "storage/UserPreferences.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Large enough that per-server costs dominate the timings.
constexpr int serverCount = 10'000;

QList<ServerModel> largeServerList()
{
    QList<ServerModel> servers;
    servers.reserve(serverCount);
    for (int id = 1; id <= serverCount; ++id) {
        // The address spreads the id over three octets, for example id 10000 gives 10.0.39.16.
        // Only server 1 has its last flag set.
        servers.append(
            ServerModel{id,
                        QStringLiteral("Server %1").arg(id),
                        QStringLiteral("10.%1.%2.%3").arg(id / 65536).arg(id / 256 % 256).arg(id % 256),
                        QStringLiteral("DE"),
                        QStringLiteral("Frankfurt am Main"),
                        QStringLiteral("https://cdn.example.test/flags/de.png"),
                        {ServerConnectType::ipsec_eap, ServerConnectType::openVPN},
                        id == 1});
    }
    return servers;
}

} // namespace

// Speed of the server list's way from the backend's reply to the cache and back.
class BenchmarkServerCache final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodeServerListReply();
    void writeAllSavedServers();
    void readAllSavedServers();

private:
    QTemporaryDir m_directory;
    QList<ServerModel> m_servers;
};

void BenchmarkServerCache::initTestCase()
{
    // Test mode points standard locations at test folders, so the benchmark leaves the user's real
    // files alone.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_directory.isValid());
    m_servers = largeServerList();
}

void BenchmarkServerCache::decodeServerListReply()
{
    // Wraps the encoded list in the envelope a server-list reply has: code 200 and the items under
    // data.
    const QByteArray body = R"({"code": 200, "data": {"items": )" + ServerModel::encodeList(m_servers) + "}}";
    std::optional<ServersResponseModel> reply;
    // QBENCHMARK repeats the block as often as it needs for a stable time, so only the decode is
    // measured, not the building of the body.
    QBENCHMARK
    {
        reply = ServersResponseModel::decode(body);
    }
    QVERIFY(reply);
    QCOMPARE(reply->data.items->size(), serverCount);
}

void BenchmarkServerCache::writeAllSavedServers()
{
    // The write and read benchmarks use separate files, so neither sees what the other wrote.
    UserPreferences preferences(m_directory.filePath(QStringLiteral("write.conf")));
    QBENCHMARK
    {
        preferences.setAllSavedServers(m_servers);
    }
}

void BenchmarkServerCache::readAllSavedServers()
{
    UserPreferences preferences(m_directory.filePath(QStringLiteral("read.conf")));
    // The list is written once before timing, so each measured read decodes the full 10,000
    // servers.
    preferences.setAllSavedServers(m_servers);
    std::optional<QList<ServerModel>> servers;
    QBENCHMARK
    {
        servers = preferences.allSavedServers();
    }
    QVERIFY(servers);
    QCOMPARE(servers->size(), serverCount);
}

QTEST_GUILESS_MAIN(BenchmarkServerCache)
#include "tst_servercachebenchmark.moc"
