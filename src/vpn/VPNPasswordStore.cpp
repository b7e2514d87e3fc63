#include "vpn/VPNPasswordStore.h"

#include "diagnostics/LogService.h"
#include "storage/UserPreferences.h"

#include <QMutex>
#include <QRandomGenerator>

namespace {

// Where the keyring cannot hold the password (none running, or locked), it stays in this process
// for the run, under a reference of its own that no keyring item can have: the tunnel can still
// come up, and nothing outlives the process.
const QByteArray memoryReferencePrefix = QByteArrayLiteral("memory:");

QMutex memoryMutex;
QByteArray memoryReference;
QString memoryPassword;

QByteArray keepInMemory(const QString &password)
{
    const QMutexLocker locker(&memoryMutex);
    memoryReference =
        memoryReferencePrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    memoryPassword = password;
    return memoryReference;
}

void forgetMemory()
{
    const QMutexLocker locker(&memoryMutex);
    memoryReference.clear();
    memoryPassword.clear();
}

} // namespace

QByteArray VPNPasswordStore::store(const QString &password)
{
    UserPreferences preferences;
    KeychainWrapper &keychain = preferences.keychainWrapper();
    keychain.removeValue(passwordKey);
    keychain.setString(password, passwordKey);
    const QByteArray reference = keychain.persistentReference(passwordKey).value_or(QByteArray());
    if (!reference.isEmpty()) {
        forgetMemory();
        return reference;
    }
    log(QStringLiteral("the keyring cannot hold the VPN password - it is kept in memory for this run"));
    return keepInMemory(password);
}

std::optional<QString> VPNPasswordStore::read(const QByteArray &reference)
{
    if (reference.isEmpty()) {
        return std::nullopt;
    }
    if (reference.startsWith(memoryReferencePrefix)) {
        const QMutexLocker locker(&memoryMutex);
        return reference == memoryReference ? std::optional<QString>(memoryPassword) : std::nullopt;
    }
    UserPreferences preferences;
    const std::optional<QByteArray> data =
        preferences.keychainWrapper().dataForPersistentReference(reference);
    return data ? std::optional<QString>(QString::fromUtf8(*data)) : std::nullopt;
}
