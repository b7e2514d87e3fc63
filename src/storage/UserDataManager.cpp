/*
 * Keeps the signed-in session's secrets in memory behind one mutex and mirrors them into the
 * keyring through an AsyncKeychain writer. The constructor starts one asynchronous read of all
 * items, raced against a single-shot timer. Whichever of didReadSecrets or didNotAnswer runs first
 * calls finishLoading, and the other returns on m_loaded. finishLoading decides persistence, drops
 * the writer when the keyring is unusable, and emits loaded(), which whenLoaded relays to callers
 * that arrive late. Setters update memory first, then pass UTF-8 bytes to the writer on its own
 * thread.
 */
#include "storage/UserDataManager.h"

#include "diagnostics/LogService.h"
#include "storage/AppSettings.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>

#include <utility>

UserDataManager &UserDataManager::shared()
{
    // The function-local static is built once, on the first call; the empty settings file name
    // selects the application's settings, and the load uses defaultLoadBound.
    static UserDataManager instance(QString(), makeSessionKeychain());
    return instance;
}

std::unique_ptr<KeychainWrapper> UserDataManager::makeSessionKeychain()
{
    // The writer is created from these two names, so they decide which keyring items the load
    // reads and the setters replace.
    return std::make_unique<KeychainWrapper>(QStringLiteral("Ulvex VPN"),
                                             QStringLiteral("com.ulvex.vpn.session"));
}

UserDataManager::UserDataManager(QString settingsFile, std::unique_ptr<KeychainWrapper> secrets,
                                 std::chrono::milliseconds loadBound)
    : m_settingsFile(std::move(settingsFile))
{
    // With no secret store, the load ends at once as not persistent: m_writer stays null, so
    // setters only touch memory and finishWrites returns immediately.
    if (!secrets) {
        log(QStringLiteral("Secret Service unavailable - the session is kept in memory for this run"));
        finishLoading(false);
        return;
    }
    // The writer is a child of this object; only the two names are taken from secrets, and the
    // wrapper itself is not kept.
    m_writer = new AsyncKeychain(secrets->serviceName(), secrets->accessGroup(), this);
    // The process-wide store outlives the application object: what is under way is finished while
    // the event loop can still run.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, m_writer, [this] { finishWrites(); });
    startLoading(loadBound);
}

UserDataManager::~UserDataManager()
{
    if (QCoreApplication::instance())
        finishWrites();
}

void UserDataManager::startLoading(std::chrono::milliseconds bound)
{
    // The read's own steps are bounded too, but a hung service would take several of them.
    m_loadBound.setSingleShot(true);
    // Whichever of the timer and the read answers first ends the load; bound is captured only for
    // the log line.
    connect(&m_loadBound, &QTimer::timeout, this, [this, bound] { didNotAnswer(bound); });
    m_loadBound.start(bound);
    // If the store is destroyed before the read answers, the QPointer is null and the callback
    // does nothing.
    const QPointer<UserDataManager> self(this);
    m_writer->readAll([self](AsyncKeychain::Status status, const QMap<QString, QByteArray> &values) {
        if (self)
            self->didReadSecrets(status, values);
    });
}

void UserDataManager::didReadSecrets(AsyncKeychain::Status status, const QMap<QString, QByteArray> &values)
{
    // The timer may already have ended the load as memory-only; a late answer is then ignored, so
    // loaded() is not emitted twice.
    if (m_loaded.load())
        return;
    if (status != AsyncKeychain::Status::ok) {
        log(QStringLiteral("Secret Service unavailable - the session is kept in memory for this run"));
        finishLoading(false);
        return;
    }
    // A missing key and bytes that are not valid UTF-8 both read as absent.
    const auto text = [&values](const QString &key) -> std::optional<QString> {
        const auto found = values.constFind(key);
        if (found == values.cend())
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = decoder.decode(*found);
        if (decoder.hasError())
            return std::nullopt;
        return decoded;
    };
    // Member pointers pair each field with its keyring key, so one loop fills all four; codeData
    // never enters the keyring.
    const std::pair<Field, QString> stored[] = {{&Secrets::accessToken, accessTokenKey},
                                                {&Secrets::refreshToken, refreshTokenKey},
                                                {&Secrets::code, codeKey},
                                                {&Secrets::rememberedCode, rememberCodeKey}};
    {
        const QMutexLocker locker(&m_mutex);
        for (const auto &[field, key] : stored) {
            // Example: if setAccessToken ran during the load, accessToken keeps that value while
            // the other three take the keyring's, and a field with no item becomes absent.
            if (!m_writtenWhileLoading.contains(field))
                m_secrets.*field = text(key);
        }
    }
    finishLoading(true);
}

void UserDataManager::didNotAnswer(std::chrono::milliseconds bound)
{
    if (m_loaded.load())
        return;
    log(QStringLiteral("Secret Service gave no answer within ") + QString::number(bound.count()) +
        QStringLiteral(" ms - the session is kept in memory for this run"));
    finishLoading(false);
}

void UserDataManager::finishLoading(bool persistent)
{
    // Stopping the timer keeps a finished load from firing didNotAnswer later.
    m_loadBound.stop();
    {
        const QMutexLocker locker(&m_mutex);
        m_writtenWhileLoading.clear();
        m_persistent = persistent;
        if (!persistent && m_writer) {
            // Writes queued behind the read go no further; their values stay in memory.
            m_writer->abandonPending();
            // From here on, setters update memory only and keychainWriter() reports none.
            m_writer = nullptr;
        }
        // m_loaded is set under the same lock that whenLoaded checks it under, so a caller either
        // sees true or is connected before loaded() is emitted.
        m_loaded = true;
    }
    // Emitted outside the lock, so slots can call the store's getters and setters without blocking
    // on the mutex.
    Q_EMIT loaded();
}

void UserDataManager::whenLoaded(const QObject *context, std::function<void()> callback)
{
    {
        // Under the lock that the end of the load takes too, so that loaded() cannot slip between
        // the look and the connection.
        const QMutexLocker locker(&m_mutex);
        if (!m_loaded.load()) {
            // One call: the connection goes with its first delivery.
            const auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(this, &UserDataManager::loaded, context, [connection, callback] {
                // The handle is shared because it exists only after connect returns, yet the
                // lambda built before it must disconnect itself.
                disconnect(*connection);
                callback();
            });
            return;
        }
    }
    // Runs outside the lock, on the caller's thread.
    callback();
}

void UserDataManager::finishWrites()
{
    if (!m_writer)
        return;
    // Writes made on other threads first join the queue.
    QCoreApplication::sendPostedEvents(m_writer, QEvent::MetaCall);
    m_writer->finishPending();
}

void UserDataManager::setSecret(Field field, const QString &key, const std::optional<QString> &value)
{
    // Converted before taking the lock; an absent value stays absent and is passed on as such.
    const std::optional<QByteArray> data = value ? std::optional(value->toUtf8()) : std::nullopt;
    AsyncKeychain *writer = nullptr;
    {
        const QMutexLocker locker(&m_mutex);
        m_secrets.*field = value;
        // Each field is recorded once, and only before the load ends, so didReadSecrets can skip
        // it.
        if (!m_loaded.load() && !m_writtenWhileLoading.contains(field))
            m_writtenWhileLoading.append(field);
        writer = m_writer;
        if (writer && QThread::currentThread() != writer->thread()) {
            // The keyring answers on the writer's thread; a write from elsewhere joins its queue
            // there.
            QMetaObject::invokeMethod(
                writer, [writer, key, data] { writer->write(key, data); }, Qt::QueuedConnection);
            // The write is posted while the lock is still held, so writes from several threads
            // join the queue in the same order as their memory updates.
            return;
        }
    }
    // On the writer's own thread, the write is issued directly after the mutex is released.
    if (writer)
        writer->write(key, data);
}

std::optional<QString> UserDataManager::secret(Field field) const
{
    const QMutexLocker locker(&m_mutex);
    // The copy is made under the lock, so a reader on another thread gets the whole old or the
    // whole new value.
    return m_secrets.*field;
}

std::optional<QString> UserDataManager::accessToken() const
{
    return secret(&Secrets::accessToken);
}

std::optional<QString> UserDataManager::refreshToken() const
{
    return secret(&Secrets::refreshToken);
}

std::optional<CodeResponseModel> UserDataManager::codeData() const
{
    const QMutexLocker locker(&m_mutex);
    return m_codeData;
}

void UserDataManager::setRefreshToken(const std::optional<QString> &token)
{
    setSecret(&Secrets::refreshToken, refreshTokenKey, token);
}

void UserDataManager::setAccessToken(const std::optional<QString> &token)
{
    setSecret(&Secrets::accessToken, accessTokenKey, token);
}

void UserDataManager::storeTokens(const std::optional<QString> &refresh, const std::optional<QString> &access)
{
    setRefreshToken(refresh);
    setAccessToken(access);
}

void UserDataManager::setCodeData(const std::optional<CodeResponseModel> &record)
{
    const QMutexLocker locker(&m_mutex);
    m_codeData = record;
}

void UserDataManager::storeCode(const QString &code)
{
    setSecret(&Secrets::code, codeKey, code);
}

std::optional<QString> UserDataManager::storedCode() const
{
    return secret(&Secrets::code);
}

void UserDataManager::clearSession()
{
    // Each call queues a removal of its own item in turn.
    setRefreshToken(std::nullopt);
    setAccessToken(std::nullopt);
    setSecret(&Secrets::code, codeKey, std::nullopt);
}

bool UserDataManager::hasTokens() const
{
    return refreshToken().has_value();
}

std::optional<QString> UserDataManager::rememberedCode() const
{
    return secret(&Secrets::rememberedCode);
}

void UserDataManager::setRememberedCode(const std::optional<QString> &code)
{
    setSecret(&Secrets::rememberedCode, rememberCodeKey, code);
}

bool UserDataManager::autorun() const
{
    // No copy is kept in memory; each read opens the settings, and a missing key yields false.
    return AppSettings::open(m_settingsFile)->value(autorunKey, false).toBool();
}

void UserDataManager::setAutorun(bool enabled)
{
    const auto settings = AppSettings::open(m_settingsFile);
    settings->setValue(autorunKey, enabled);
    settings->sync();
}
