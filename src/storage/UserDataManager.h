#pragma once

#include "api/models/CodeResponseModel.h"
#include "storage/AsyncKeychain.h"
#include "storage/KeychainWrapper.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

// What the client knows about the signed-in user: the bearer tokens, the access code, the code to
// pre-fill on the login screen, the start-at-login flag and, for this run only, the access-code
// record.
//
// The tokens, the access code and the remembered code are secrets: each is one item in the Secret
// Service (service "Ulvex VPN", access group "com.ulvex.vpn.session", key = its name, such as
// "com.Ulvex-VPN.accessToken"), never written to the settings file. Only the autorun flag lives in
// the settings. When the Secret Service is unavailable at start, the session is kept in memory for
// the run and the log says so.
//
// Writers take effect at once in memory; the keyring follows asynchronously, in the order written,
// so the interface thread never waits for it (a locked keyring is asked to unlock through its own
// prompt). Writes still under way when the application quits are finished before it ends. Reads are
// safe from any thread (the authorisation interceptor reads the tokens on the HTTP client's thread)
// and always see a whole old or new value.
class UserDataManager final
{
    Q_DISABLE_COPY_MOVE(UserDataManager)

public:
    static inline const QString accessTokenKey = QStringLiteral("com.Ulvex-VPN.accessToken");
    static inline const QString refreshTokenKey = QStringLiteral("com.Ulvex-VPN.refreshToken");
    static inline const QString codeKey = QStringLiteral("com.Ulvex-VPN.code");
    static inline const QString rememberCodeKey = QStringLiteral("com.Ulvex-VPN.rememberCode");
    static inline const QString autorunKey = QStringLiteral("com.Ulvex-VPN.autorun");

    // The process-wide store on the application's settings and keychain, created on first use.
    static UserDataManager &shared();

    // A store on the given settings file (empty: the application's settings) and secret store.
    // Reads the stored secrets once, here.
    UserDataManager(QString settingsFile, std::unique_ptr<KeychainWrapper> secrets);
    ~UserDataManager();

    // The access group of the session's secrets.
    static std::unique_ptr<KeychainWrapper> makeSessionKeychain();

    std::optional<QString> accessToken() const;
    std::optional<QString> refreshToken() const;
    std::optional<CodeResponseModel> codeData() const;

    // Absent removes the stored item.
    void setRefreshToken(const std::optional<QString> &token);
    void setAccessToken(const std::optional<QString> &token);
    // The refresh token first, then the access token.
    void storeTokens(const std::optional<QString> &refresh, const std::optional<QString> &access);
    // Memory only.
    void setCodeData(const std::optional<CodeResponseModel> &record);

    void storeCode(const QString &code);
    std::optional<QString> storedCode() const;

    // Forgets both tokens (refresh first) and the access code; keeps the record, the remembered
    // code and the autorun flag.
    void clearSession();

    // True when there is a refresh token; the access token is not consulted.
    bool hasTokens() const;

    // The code the login screen pre-fills; absent removes it.
    std::optional<QString> rememberedCode() const;
    void setRememberedCode(const std::optional<QString> &code);

    // Whether start at login was applied; false when never written.
    bool autorun() const;
    void setAutorun(bool enabled);

    // False when the session lives in memory only for this run.
    bool isPersistent() const { return m_persistent; }

    // What writes the session's items into the keyring; none when the session is not persistent.
    AsyncKeychain *keychainWriter() const { return m_writer.get(); }
    // Waits, running the event loop, until the keyring holds every value written so far.
    void finishWrites();

private:
    struct Secrets
    {
        std::optional<QString> accessToken;
        std::optional<QString> refreshToken;
        std::optional<QString> code;
        std::optional<QString> rememberedCode;
    };

    void loadSecrets();
    void storeSecret(const QString &key, const std::optional<QString> &value);
    void setSecret(std::optional<QString> Secrets::*field, const QString &key,
                   const std::optional<QString> &value);
    std::optional<QString> secret(std::optional<QString> Secrets::*field) const;

    const QString m_settingsFile;
    const std::unique_ptr<KeychainWrapper> m_keychain;
    std::unique_ptr<AsyncKeychain> m_writer;
    bool m_persistent = false;
    mutable QMutex m_mutex;
    Secrets m_secrets;
    std::optional<CodeResponseModel> m_codeData;
};
