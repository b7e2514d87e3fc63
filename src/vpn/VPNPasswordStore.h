#pragma once

#include "storage/AsyncKeychain.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The VPN password in the Secret Service, one item for all servers, found again by the persistent
// reference that the profile keeps. The keyring answers asynchronously, on the thread that owns the
// store; a locked keyring is unlocked through its own prompt.
class VPNPasswordStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VPNPasswordStore)

public:
    static inline const QString passwordKey = QStringLiteral("KEYCHAIN_VPN_PASSWORD_KEY");

    struct Stored
    {
        QByteArray reference;
        // Anything but ok: the keyring could not hold the password, which is kept in memory for
        // the run instead.
        AsyncKeychain::Status keyring = AsyncKeychain::Status::ok;
    };

    struct Read
    {
        std::optional<QString> password;
        // Why there is no password, when there is none.
        AsyncKeychain::Status keyring = AsyncKeychain::Status::ok;
    };

    explicit VPNPasswordStore(QObject *parent = nullptr);
    ~VPNPasswordStore() override;

    // Replaces the earlier item, so a changed password takes effect. When the keyring cannot hold
    // it, the password is kept in memory for the run and the reference names that copy (it reads
    // as nothing in a later run).
    void store(const QString &password, std::function<void(const Stored &stored)> done);

    // The password the reference names.
    void read(const QByteArray &reference, std::function<void(const Read &read)> done);

    // The keychain's bounds, for tests.
    AsyncKeychain &keychain() { return *m_keychain; }

private:
    AsyncKeychain *const m_keychain;
};
