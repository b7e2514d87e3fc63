#include "storage/UserDataManager.h"

#include "diagnostics/LogService.h"
#include "storage/AppSettings.h"

#include <QMutexLocker>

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
}

UserDataManager::~UserDataManager() = default;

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
    if (!m_persistent)
        return;
    if (value)
        m_keychain->setString(*value, key);
    else
        m_keychain->removeValue(key);
}

void UserDataManager::setSecret(std::optional<QString> Secrets::*field, const QString &key,
                                const std::optional<QString> &value)
{
    // The stored item first, then the field: a reader never sees a value that is not stored yet.
    storeSecret(key, value);
    const QMutexLocker locker(&m_mutex);
    m_secrets.*field = value;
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
