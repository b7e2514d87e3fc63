/*
 * Tests UserDataManager, a session store that keeps tokens, the access code and the remembered
 * code in a Secret Service keyring through an AsyncKeychain writer, and keeps autorun in a plain
 * settings file. The keyring is read asynchronously after construction, so most tests go through
 * startStore, which waits for that load. Writes made before the load ends win over what the
 * keyring held. Each test starts with a new settings file and, when a keyring is present, a wiped
 * keyring. Further cases cover a stopped keyring daemon, a locked collection and no Secret Service
 * at all, in which the session lives in memory only. Others cover write order, non-blocking
 * writes, concurrent reads, and that no secret reaches the settings file or the logs.
 */
#include "TestSupport.h"
#include "diagnostics/LogService.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <memory>

namespace {

// A fixed code record, so tests can compare what the store returns with a value built the same
// way.
CodeResponseModel activeRecord()
{
    return CodeResponseModel{41,    QStringLiteral("ULVX-1234"),
                             true,  QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC),
                             false, std::nullopt};
}

// Matches on the end of each log line, the part after " => ", so the prefix before the message
// does not matter.
bool logsContain(const QString &message)
{
    const QStringList lines = LogService::instance().logs();
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
        return line.endsWith(QStringLiteral(" => ") + message + u'\n');
    });
}

} // namespace

// Runs against a real gnome-keyring in a private D-Bus session (tests/support/with-keyring).
class TestUserDataManager final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void firstStartIsEmpty();
    void survivesRestart();
    void writesBeforeTheLoadEndsWin();
    void unansweringKeyringEndsTheLoadInItsBound();
    void loginWithoutAccessTokenRemovesIt();
    void clearSessionKeepsRememberedCodeAndAutorun();
    void accessTokenAloneIsNoSession();
    void refreshTokenIsWrittenFirst();
    void writesLeaveTheCallerAtOnce();
    void readsDuringWritesSeeWholeValues();
    void settingsFileHoldsNoSecrets();
    // Locks the keyring for good: the last one that uses it.
    void lockedKeyringAtStartKeepsTheSessionInMemory();
    // Run alone with no reachable bus (see tests/storage/CMakeLists.txt).
    void memoryFallbackWithoutSecretService();

private:
    // A store as a new start of the program makes it, once it has read the stored session.
    std::unique_ptr<UserDataManager> startStore() const
    {
        auto store =
            std::make_unique<UserDataManager>(m_settingsFile, UserDataManager::makeSessionKeychain());
        // On timeout it only warns and still returns the store, so the caller's own checks report
        // the unloaded state.
        if (!TestSupport::waitUntilLoaded(*store))
            qWarning("the session store did not finish loading");
        return store;
    }

    std::unique_ptr<QTemporaryDir> m_directory;
    QString m_settingsFile;
};

void TestUserDataManager::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestUserDataManager::init()
{
    // A new temporary folder per test means every test starts without a settings file.
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
    m_settingsFile = m_directory->filePath(QStringLiteral("settings.conf"));
    // In the run without Secret Service there is no keyring to wipe, so the wipe is skipped there.
    if (!qEnvironmentVariableIsSet("ULVEX_EXPECT_NO_SECRET_SERVICE"))
        UserDataManager::makeSessionKeychain()->wipeKeychain();
}

void TestUserDataManager::firstStartIsEmpty()
{
    const auto store = startStore();
    QVERIFY(store->isPersistent());
    QVERIFY(!store->accessToken());
    QVERIFY(!store->refreshToken());
    QVERIFY(!store->storedCode());
    QVERIFY(!store->rememberedCode());
    QVERIFY(!store->codeData());
    QVERIFY(!store->hasTokens());
    QVERIFY(!store->autorun());
}

void TestUserDataManager::survivesRestart()
{
    {
        const auto store = startStore();
        store->storeTokens(QStringLiteral("refresh-1"), QStringLiteral("access-1"));
        store->storeCode(QStringLiteral("ULVX-1234"));
        store->setRememberedCode(QStringLiteral("ULVX-1234"));
        store->setAutorun(true);
        store->setCodeData(activeRecord());
        QVERIFY(store->codeData() == activeRecord());
    }
    // The read is under way when the store is made, and ends on the event loop.
    const auto restarted =
        std::make_unique<UserDataManager>(m_settingsFile, UserDataManager::makeSessionKeychain());
    // Right after construction the keyring has not answered, so the stored tokens are not visible
    // yet.
    QVERIFY(!restarted->isLoaded());
    QVERIFY(!restarted->hasTokens());
    bool told = false;
    // The callback is tied to the store's lifetime through the context object and must run once
    // the load ends.
    restarted->whenLoaded(restarted.get(), [&told] { told = true; });
    QVERIFY(TestSupport::waitUntilLoaded(*restarted));
    QVERIFY(told);
    QVERIFY(restarted->isPersistent());
    QCOMPARE(restarted->refreshToken(), std::optional<QString>(QStringLiteral("refresh-1")));
    QCOMPARE(restarted->accessToken(), std::optional<QString>(QStringLiteral("access-1")));
    QCOMPARE(restarted->storedCode(), std::optional<QString>(QStringLiteral("ULVX-1234")));
    QCOMPARE(restarted->rememberedCode(), std::optional<QString>(QStringLiteral("ULVX-1234")));
    QVERIFY(restarted->autorun());
    QVERIFY(restarted->hasTokens());
    // The code record is for one run only, until the next code check.
    QVERIFY(!restarted->codeData());
}

// A login that ends before the keyring has answered: what it wrote is what the store holds, and
// what it did not touch comes from the keyring. The keyring then holds the same.
void TestUserDataManager::writesBeforeTheLoadEndsWin()
{
    {
        const auto store = startStore();
        store->storeTokens(QStringLiteral("old-refresh"), QStringLiteral("old-access"));
        store->storeCode(QStringLiteral("ULVX-OLD"));
        store->setRememberedCode(QStringLiteral("ULVX-OLD"));
    }
    const auto store =
        std::make_unique<UserDataManager>(m_settingsFile, UserDataManager::makeSessionKeychain());
    // The writes below are made while the load is still pending.
    QVERIFY(!store->isLoaded());
    store->storeTokens(QStringLiteral("new-refresh"), QStringLiteral("new-access"));
    store->setRememberedCode(std::nullopt);
    QVERIFY(TestSupport::waitUntilLoaded(*store));
    QVERIFY(store->isPersistent());
    QCOMPARE(store->refreshToken(), std::optional<QString>(QStringLiteral("new-refresh")));
    QCOMPARE(store->accessToken(), std::optional<QString>(QStringLiteral("new-access")));
    // Clearing the remembered code before the load ends must hide the keyring's older value.
    QVERIFY(!store->rememberedCode());
    // The code was not touched, so the keyring's value fills it in.
    QCOMPARE(store->storedCode(), std::optional<QString>(QStringLiteral("ULVX-OLD")));
    // Waits for the queued keyring writes, so the restarted store reads what this one wrote.
    store->finishWrites();

    const auto restarted = startStore();
    QCOMPARE(restarted->refreshToken(), std::optional<QString>(QStringLiteral("new-refresh")));
    QCOMPARE(restarted->accessToken(), std::optional<QString>(QStringLiteral("new-access")));
    QVERIFY(!restarted->rememberedCode());
    QCOMPARE(restarted->storedCode(), std::optional<QString>(QStringLiteral("ULVX-OLD")));
}

// A keyring that takes no call (its daemon stopped): the store gives up at its bound, keeps the
// session in memory, and what was written meanwhile stays there without reaching the keyring.
void TestUserDataManager::unansweringKeyringEndsTheLoadInItsBound()
{
    // The pid of the keyring daemon that the wrapper script started, which the test can pause.
    const auto keyringPid = static_cast<pid_t>(qEnvironmentVariableIntValue("WITH_KEYRING_PID"));
    if (keyringPid <= 0)
        QSKIP("needs the keyring's process id from with-keyring");
    // Seeds the keyring with tokens that must survive the hung run below.
    startStore()->storeTokens(QStringLiteral("kept-refresh"), QStringLiteral("kept-access"));

    // SIGSTOP freezes the daemon, so calls to it get no answer rather than an error.
    QVERIFY(::kill(keyringPid, SIGSTOP) == 0);
    // A 300 ms bound on the load, matched by the log message checked below.
    UserDataManager store(m_settingsFile, UserDataManager::makeSessionKeychain(),
                          std::chrono::milliseconds(300));
    store.storeTokens(QStringLiteral("REFRESH-TOKEN-VALUE"), QStringLiteral("ACCESS-TOKEN-VALUE"));
    const bool loaded = TestSupport::waitUntilLoaded(store);
    // The results are captured before SIGCONT because a failing QVERIFY returns at once and would
    // leave the daemon stopped for every later test.
    const bool persistent = store.isPersistent();
    const bool writer = store.keychainWriter() != nullptr;
    QVERIFY(::kill(keyringPid, SIGCONT) == 0);

    QVERIFY(loaded);
    QVERIFY(!persistent);
    QVERIFY(!writer);
    QVERIFY(logsContain(QStringLiteral(
        "Secret Service gave no answer within 300 ms - the session is kept in memory for this run")));
    QCOMPARE(store.refreshToken(), std::optional<QString>(QStringLiteral("REFRESH-TOKEN-VALUE")));
    QVERIFY(store.hasTokens());
    // The keyring, running again, still holds what was there before.
    QCOMPARE(startStore()->refreshToken(), std::optional<QString>(QStringLiteral("kept-refresh")));
    // Every written value contains VALUE, so no log line may show any of them.
    for (const QString &line : LogService::instance().logs())
        QVERIFY2(!line.contains(QStringLiteral("VALUE")), qPrintable(line));
}

void TestUserDataManager::loginWithoutAccessTokenRemovesIt()
{
    const auto store = startStore();
    store->storeTokens(QStringLiteral("old-refresh"), QStringLiteral("old-access"));
    // A token reply with code 200 but no "access".
    store->storeTokens(QStringLiteral("new-refresh"), std::nullopt);
    QVERIFY(!store->accessToken());
    QCOMPARE(store->refreshToken(), std::optional<QString>(QStringLiteral("new-refresh")));
    store->finishWrites();
    const auto keychain = UserDataManager::makeSessionKeychain();
    // A missing access token removes the keyring entry rather than storing an empty one.
    QVERIFY(!keychain->hasValue(UserDataManager::accessTokenKey));
    QCOMPARE(keychain->stringValue(UserDataManager::refreshTokenKey),
             std::optional<QString>(QStringLiteral("new-refresh")));
    QVERIFY(!startStore()->accessToken());
}

void TestUserDataManager::clearSessionKeepsRememberedCodeAndAutorun()
{
    {
        const auto store = startStore();
        store->storeTokens(QStringLiteral("refresh"), QStringLiteral("access"));
        store->storeCode(QStringLiteral("ULVX-1234"));
        store->setRememberedCode(QStringLiteral("ULVX-REMEMBERED"));
        store->setAutorun(true);
        store->setCodeData(activeRecord());
        // Clears tokens and code in memory and in the keyring, but the code record stays, as the
        // check below shows.
        store->clearSession();
        QVERIFY(!store->accessToken());
        QVERIFY(!store->refreshToken());
        QVERIFY(!store->storedCode());
        QVERIFY(!store->hasTokens());
        QVERIFY(store->codeData() == activeRecord());
    }
    const auto restarted = startStore();
    QVERIFY(!restarted->accessToken());
    QVERIFY(!restarted->refreshToken());
    QVERIFY(!restarted->storedCode());
    QCOMPARE(restarted->rememberedCode(), std::optional<QString>(QStringLiteral("ULVX-REMEMBERED")));
    QVERIFY(restarted->autorun());
    // Only the remembered code is left in the keyring; autorun lives in the settings file, not in
    // the keyring.
    QCOMPARE(UserDataManager::makeSessionKeychain()->allKeys(),
             QStringList{UserDataManager::rememberCodeKey});
}

void TestUserDataManager::accessTokenAloneIsNoSession()
{
    // setString takes the value first and the key second. It stores an access token with no
    // refresh token beside it.
    QVERIFY(UserDataManager::makeSessionKeychain()->setString(QStringLiteral("orphan-access"),
                                                              UserDataManager::accessTokenKey));
    const auto store = startStore();
    // A session needs a refresh token, so an access token alone does not count as tokens.
    QVERIFY(!store->hasTokens());
    QVERIFY(!store->refreshToken());
    QCOMPARE(store->accessToken(), std::optional<QString>(QStringLiteral("orphan-access")));
}

void TestUserDataManager::refreshTokenIsWrittenFirst()
{
    const auto store = startStore();
    QVERIFY(store->keychainWriter());
    QStringList writes;
    // Records only successful writes, in the order the writer finishes them.
    QObject::connect(store->keychainWriter(), &AsyncKeychain::written, store->keychainWriter(),
                     [&writes](const QString &key, bool removed, AsyncKeychain::Status status) {
                         if (status == AsyncKeychain::Status::ok)
                             writes.append((removed ? QStringLiteral("remove ") : QStringLiteral("set ")) +
                                           key);
                     });
    store->storeTokens(QStringLiteral("refresh"), QStringLiteral("access"));
    store->storeCode(QStringLiteral("code"));
    store->clearSession();
    store->finishWrites();
    // Within each step the refresh token comes before the access token, both when setting and when
    // removing.
    const QStringList expected{
        QStringLiteral("set com.Ulvex-VPN.refreshToken"),
        QStringLiteral("set com.Ulvex-VPN.accessToken"),
        QStringLiteral("set com.Ulvex-VPN.code"),
        QStringLiteral("remove com.Ulvex-VPN.refreshToken"),
        QStringLiteral("remove com.Ulvex-VPN.accessToken"),
        QStringLiteral("remove com.Ulvex-VPN.code"),
    };
    QCOMPARE(writes, expected);
    QVERIFY(UserDataManager::makeSessionKeychain()->allKeys().isEmpty());
}

// The keyring is written after the caller has gone on: the interface thread never waits for it.
void TestUserDataManager::writesLeaveTheCallerAtOnce()
{
    const auto store = startStore();
    store->storeTokens(QStringLiteral("refresh-2"), QStringLiteral("access-2"));
    // The call has returned while the write is still queued: memory already holds the new token
    // and the keyring does not.
    QVERIFY(store->keychainWriter()->isBusy());
    QCOMPARE(store->refreshToken(), std::optional<QString>(QStringLiteral("refresh-2")));
    QVERIFY(!UserDataManager::makeSessionKeychain()->hasValue(UserDataManager::refreshTokenKey));
    // Waits up to 10 s for the writer to drain its queue before reading the keyring directly.
    QSignalSpy idle(store->keychainWriter(), &AsyncKeychain::idle);
    QVERIFY(idle.wait(10'000));
    QCOMPARE(UserDataManager::makeSessionKeychain()->stringValue(UserDataManager::refreshTokenKey),
             std::optional<QString>(QStringLiteral("refresh-2")));
}

// A second thread reads the access token while this one rewrites it. Any value other than the full
// 4096 or 8192 characters counts as torn.
void TestUserDataManager::readsDuringWritesSeeWholeValues()
{
    const auto store = startStore();
    const QString first = QString(4096, u'a');
    const QString second = QString(8192, u'b');
    store->setAccessToken(first);

    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (writing.load()) {
            const auto token = store->accessToken();
            if (!token || (*token != first && *token != second))
                ++torn;
            ++reads;
        }
    }));
    reader->start();
    // Rounds alternate from the 8192-character value to the 4096-character one, so each write
    // changes the length.
    for (int round = 0; round < 20; ++round)
        store->setAccessToken(round % 2 ? first : second);
    // Spins until the reader has done at least one read, so the test cannot pass without reading
    // during the writes.
    QTRY_VERIFY(reads.load() > 0);
    writing = false;
    QVERIFY(reader->wait(10'000));
    QCOMPARE(torn.load(), 0);
}

void TestUserDataManager::settingsFileHoldsNoSecrets()
{
    // A login-like sequence, then the connect sequence's keychain use.
    const auto store = startStore();
    store->storeTokens(QStringLiteral("REFRESH-TOKEN-VALUE"), QStringLiteral("ACCESS-TOKEN-VALUE"));
    store->storeCode(QStringLiteral("ACCESS-CODE-VALUE"));
    store->setRememberedCode(QStringLiteral("ACCESS-CODE-VALUE"));
    store->setAutorun(true);
    UserPreferences preferences(m_settingsFile);
    // Writes the server list to the same file, so the file also holds what UserPreferences stores.
    preferences.setAllSavedServers(QList<ServerModel>{});
    // The VPN password goes to the preferences' own keychain, again with the value first and the
    // key second.
    QVERIFY(preferences.keychainWrapper().setString(QStringLiteral("EAP-PASSWORD-VALUE"),
                                                    QStringLiteral("KEYCHAIN_VPN_PASSWORD_KEY")));

    const QByteArray settings = TestSupport::readFile(m_settingsFile);
    // Autorun is the one session value kept in the settings file, in plain text.
    QVERIFY(settings.contains("com.Ulvex-VPN.autorun=true"));
    QVERIFY(settings.contains("allSavedServers"));
    // Neither the secret values nor the names of the secret keys may appear in the file.
    for (const char *secret : {"TOKEN-VALUE", "ACCESS-CODE-VALUE", "EAP-PASSWORD-VALUE", "accessToken",
                               "refreshToken", "rememberCode", "com.Ulvex-VPN.code"})
        QVERIFY2(!settings.contains(secret), secret);
    for (const QString &line : LogService::instance().logs())
        QVERIFY2(!line.contains(QStringLiteral("VALUE")), qPrintable(line));
}

// Nobody may be there to answer an unlock prompt at start: the read does not ask, and the run
// goes on in memory, as without a keyring.
void TestUserDataManager::lockedKeyringAtStartKeepsTheSessionInMemory()
{
    startStore()->storeCode(QStringLiteral("ULVX-LOCKED-AWAY"));
    QVERIFY(TestSupport::lockDefaultKeyring());
    // Marks the log size, so only lines written by the start below are checked.
    const qsizetype logMark = LogService::instance().logs().size();
    const auto store = startStore();
    QVERIFY(store->isLoaded());
    QVERIFY(!store->isPersistent());
    QVERIFY(!store->keychainWriter());
    // The code stored before the lock cannot be read, so the store starts empty.
    QVERIFY(!store->storedCode());
    const QString logged = LogService::instance().logs().mid(logMark).join(QString());
    QVERIFY(logged.contains(QStringLiteral("the collection is locked")));
    QVERIFY(logged.contains(
        QStringLiteral("Secret Service unavailable - the session is kept in memory for this run")));
    // The load must not ask for an unlock, since no one may be there to answer.
    QVERIFY(!logged.contains(QStringLiteral("asking the user to unlock")));
    // Writes still work, in memory only.
    store->storeCode(QStringLiteral("ULVX-1234"));
    QCOMPARE(store->storedCode(), std::optional<QString>(QStringLiteral("ULVX-1234")));
}

void TestUserDataManager::memoryFallbackWithoutSecretService()
{
    // Only the separate run with no reachable bus sets this variable.
    if (!qEnvironmentVariableIsSet("ULVEX_EXPECT_NO_SECRET_SERVICE"))
        QSKIP("runs only without a reachable Secret Service");
    {
        const auto store = startStore();
        QVERIFY(!store->isPersistent());
        QVERIFY(logsContain(
            QStringLiteral("Secret Service unavailable - the session is kept in memory for this run")));
        store->storeTokens(QStringLiteral("REFRESH-TOKEN-VALUE"), QStringLiteral("ACCESS-TOKEN-VALUE"));
        store->storeCode(QStringLiteral("ACCESS-CODE-VALUE"));
        store->setAutorun(true);
        QCOMPARE(store->accessToken(), std::optional<QString>(QStringLiteral("ACCESS-TOKEN-VALUE")));
        QVERIFY(store->hasTokens());
        QCOMPARE(store->storedCode(), std::optional<QString>(QStringLiteral("ACCESS-CODE-VALUE")));
    }
    // Tokens and code were held only in memory and are gone after the restart. Autorun survives
    // because it lives in the settings file.
    const auto restarted = startStore();
    QVERIFY(!restarted->hasTokens());
    QVERIFY(!restarted->storedCode());
    QVERIFY(restarted->autorun());
    const QByteArray settings = TestSupport::readFile(m_settingsFile);
    QVERIFY(!settings.contains("VALUE"));
}

QTEST_GUILESS_MAIN(TestUserDataManager)
#include "tst_userdatamanager.moc"
