#pragma once

#include "api/models/CodeResponseModel.h"
#include "storage/AsyncKeychain.h"
#include "storage/KeychainWrapper.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the client knows about the signed-in user: the bearer tokens, the access code, the code to
// pre-fill on the login screen, the start-at-login flag and, for this run only, the access-code
// record.
//
// The tokens, the access code and the remembered code are secrets: each is one item in the Secret
// Service (service "Ulvex VPN", access group "com.ulvex.vpn.session", key = its name, such as
// "com.Ulvex-VPN.accessToken"), never written to the settings file. Only the autorun flag lives in
// the settings.
//
// The stored session is read once, asynchronously, when the store is made: one search of the
// keyring, so that the interface thread never waits for a slow or locked Secret Service. Until
// that read has ended the secrets read as absent; whoever needs the stored session waits for
// loaded() (or whenLoaded()). A keyring that is missing, locked or gives no answer within the bound
// counts as unusable: the session is kept in memory for the run and the log says so. A value
// written before the read ends wins over the one the keyring then gives.
//
// Writers take effect at once in memory; the keyring follows asynchronously, in the order written,
// so the interface thread never waits for it (a keyring locked since the start is asked to unlock
// through its own prompt). Writes still under way when the application quits are finished before it ends.
// Reads are safe from any thread (the authorisation interceptor reads the tokens on the HTTP client's thread)
// and always see a whole old or new value.
class UserDataManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserDataManager)

public:
    static inline const QString accessTokenKey = QStringLiteral("com.Ulvex-VPN.accessToken");
    static inline const QString refreshTokenKey = QStringLiteral("com.Ulvex-VPN.refreshToken");
    static inline const QString codeKey = QStringLiteral("com.Ulvex-VPN.code");
    static inline const QString rememberCodeKey = QStringLiteral("com.Ulvex-VPN.rememberCode");
    static inline const QString autorunKey = QStringLiteral("com.Ulvex-VPN.autorun");

    // The process-wide store on the application's settings and keychain, created on first use.
    static UserDataManager &shared();

    static constexpr std::chrono::milliseconds defaultLoadBound{5000};

    // A store on the given settings file (empty: the application's settings) and secret store
    // (none: memory only). Starts reading the stored secrets, bounded by loadBound.
    UserDataManager(QString settingsFile, std::unique_ptr<KeychainWrapper> secrets,
                    std::chrono::milliseconds loadBound = defaultLoadBound);
    ~UserDataManager() override;

    // True once the stored session has been read, or the keyring has been found unusable.
    bool isLoaded() const { return m_loaded.load(); }
    // Runs the callback once the store is loaded: at once when it is, otherwise on the context's
    // thread when loaded() comes, unless the context has gone by then.
    void whenLoaded(const QObject *context, std::function<void()> callback);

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

    // False when the session lives in memory only for this run, and until the store is loaded.
    bool isPersistent() const { return m_persistent.load(); }

    // What reads and writes the session's items in the keyring; none when the session is not
    // persistent (while loading, the writer that the load will keep or drop).
    AsyncKeychain *keychainWriter() const { return m_writer; }
    // Waits, running the event loop, until the keyring holds every value written so far.
    void finishWrites();

Q_SIGNALS:
    // Once, when the store is loaded.
    void loaded();

private:
    struct Secrets
    {
        std::optional<QString> accessToken;
        std::optional<QString> refreshToken;
        std::optional<QString> code;
        std::optional<QString> rememberedCode;
    };
    using Field = std::optional<QString> Secrets::*;

    void startLoading(std::chrono::milliseconds bound);
    void didReadSecrets(AsyncKeychain::Status status, const QMap<QString, QByteArray> &values);
    void didNotAnswer(std::chrono::milliseconds bound);
    // Ends the load: keeps the writer when the keyring is usable, drops it otherwise.
    void finishLoading(bool persistent);
    void setSecret(Field field, const QString &key, const std::optional<QString> &value);
    std::optional<QString> secret(Field field) const;

    const QString m_settingsFile;
    AsyncKeychain *m_writer = nullptr;
    QTimer m_loadBound;
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_persistent{false};
    mutable QMutex m_mutex;
    Secrets m_secrets;
    // Fields written before the load ended: their values win over the keyring's.
    QList<Field> m_writtenWhileLoading;
    std::optional<CodeResponseModel> m_codeData;
};
