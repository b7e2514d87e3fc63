#include "vpn/VPNPasswordStore.h"

#include "storage/UserPreferences.h"

QByteArray VPNPasswordStore::store(const QString &password)
{
    UserPreferences preferences;
    KeychainWrapper &keychain = preferences.keychainWrapper();
    keychain.removeValue(passwordKey);
    keychain.setString(password, passwordKey);
    return keychain.persistentReference(passwordKey).value_or(QByteArray());
}

std::optional<QString> VPNPasswordStore::read(const QByteArray &reference)
{
    if (reference.isEmpty()) {
        return std::nullopt;
    }
    UserPreferences preferences;
    const std::optional<QByteArray> data =
        preferences.keychainWrapper().dataForPersistentReference(reference);
    return data ? std::optional<QString>(QString::fromUtf8(*data)) : std::nullopt;
}
