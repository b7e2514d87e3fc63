#include "storage/UserDataManager.h"

#include "diagnostics/LogService.h"
#include "storage/AppSettings.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

UserDataManager &UserDataManager::shared()
{
    static UserDataManager instance(QString(), makeSessionKeychain());
    return instance;
}

std::unique_ptr<KeychainWrapper> UserDataManager::makeSessionKeychain()
{
    return std::make_unique<KeychainWrapper>(QStringLiteral("Ulvex VPN"),
                                             QStringLiteral("com.ulvex.vpn.session"));
}

UserDataManager::UserDataManager(QString settingsFile, std::unique_ptr<KeychainWrapper> secrets)
    : m_settingsFile(std::move(settingsFile))
    , m_keychain(std::move(secrets))
{
    loadSecrets();
    if (!m_persistent)
        return;
    m_writer = std::make_unique<AsyncKeychain>(m_keychain->serviceName(), m_keychain->accessGroup());
    // The process-wide store outlives the application object: what is under way is finished while
    // the event loop can still run.
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, m_writer.get(),
                         [this] { finishWrites(); });
}

UserDataManager::~UserDataManager()
{
    if (QCoreApplication::instance())
        finishWrites();
}

void UserDataManager::finishWrites()
{
    if (!m_writer)
        return;
    // Writes made on other threads first join the queue.
    QCoreApplication::sendPostedEvents(m_writer.get(), QEvent::MetaCall);
    m_writer->finishPending();
}

void UserDataManager::loadSecrets()
{
    m_persistent = m_keychain && m_keychain->isAvailable();
    if (!m_persistent) {
        log(QStringLiteral("Secret Service unavailable - the session is kept in memory for this run"));
        return;
    }
    m_secrets = Secrets{m_keychain->stringValue(accessTokenKey), m_keychain->stringValue(refreshTokenKey),
                        m_keychain->stringValue(codeKey), m_keychain->stringValue(rememberCodeKey)};
}

void UserDataManager::storeSecret(const QString &key, const std::optional<QString> &value)
{
    if (!m_writer)
        return;
    const std::optional<QByteArray> data = value ? std::optional(value->toUtf8()) : std::nullopt;
    if (QThread::currentThread() == m_writer->thread()) {
        m_writer->write(key, data);
        return;
    }
    // The keyring answers on the writer's thread; a write from elsewhere joins its queue there.
    QMetaObject::invokeMethod(
        m_writer.get(), [writer = m_writer.get(), key, data] { writer->write(key, data); },
        Qt::QueuedConnection);
}

void UserDataManager::setSecret(std::optional<QString> Secrets::*field, const QString &key,
                                const std::optional<QString> &value)
{
    {
        const QMutexLocker locker(&m_mutex);
        m_secrets.*field = value;
    }
    storeSecret(key, value);
}

std::optional<QString> UserDataManager::secret(std::optional<QString> Secrets::*field) const
{
    const QMutexLocker locker(&m_mutex);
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
    return AppSettings::open(m_settingsFile)->value(autorunKey, false).toBool();
}

void UserDataManager::setAutorun(bool enabled)
{
    const auto settings = AppSettings::open(m_settingsFile);
    settings->setValue(autorunKey, enabled);
    settings->sync();
}
