/*
 * Stores each cached item as raw bytes under its own settings key, opening the settings afresh for
 * every read and write, so no instance holds state. Servers pass through ServerModel's encoders
 * and decoders, and absence is written as the bytes "null"; the kill-switch flag is stored as
 * "true" or "false". Every write goes through one helper that syncs and logs success or failure
 * from the settings' status. The keychain wrapper is only constructed here and handed out by
 * reference.
 */
#include "storage/UserPreferences.h"

#include "diagnostics/LogService.h"
#include "storage/AppSettings.h"

#include <QRandomGenerator>

namespace {

// Written when a server or list is absent; reading it back hands these four bytes to the decoder
// rather than returning absent directly.
const QByteArray jsonNull = QByteArrayLiteral("null");

} // namespace

UserPreferences::UserPreferences(QString settingsFile)
    : m_settingsFile(std::move(settingsFile))
    , m_keychainWrapper(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.private"))
{}

std::optional<QList<ServerModel>> UserPreferences::allSavedServers() const
{
    const auto stored = storedValue(allSavedServersKey);
    return stored ? ServerModel::decodeList(*stored) : std::nullopt;
}

void UserPreferences::setAllSavedServers(const std::optional<QList<ServerModel>> &servers)
{
    store(allSavedServersKey, servers ? ServerModel::encodeList(*servers) : jsonNull,
          QStringLiteral("server list saved to local cache"),
          QStringLiteral("error while saving new server list to cache"));
}

std::optional<ServerModel> UserPreferences::selectedServer() const
{
    const auto stored = storedValue(selectedServerKey);
    return stored ? ServerModel::decode(*stored) : std::nullopt;
}

void UserPreferences::setSelectedServer(const std::optional<ServerModel> &server)
{
    store(selectedServerKey, server ? server->encode() : jsonNull,
          QStringLiteral("Selected server saved to local cache"),
          QStringLiteral("Error while writing new selected server to local cache"));
}

void UserPreferences::setConnectedServer(const std::optional<ServerModel> &server)
{
    store(connectedServerKey, server ? server->encode() : jsonNull,
          QStringLiteral("Connected server saved to local cache"),
          QStringLiteral("Error while saving connected server to local cache"));
}

bool UserPreferences::blockTrafficWhenOff() const
{
    // No stored value, or any value other than exactly "true", reads as off.
    return storedValue(blockTrafficWhenOffKey) == QByteArrayLiteral("true");
}

void UserPreferences::setBlockTrafficWhenOff(bool block)
{
    store(blockTrafficWhenOffKey, block ? QByteArrayLiteral("true") : QByteArrayLiteral("false"),
          QStringLiteral("Block traffic when the VPN is off saved to local cache"),
          QStringLiteral("Error while saving block traffic when the VPN is off to local cache"));
}

std::optional<ServerModel> UserPreferences::randomServer() const
{
    const auto servers = allSavedServers();
    if (!servers || servers->isEmpty())
        return std::nullopt;
    // bounded(n) gives an index from 0 to n-1; for example, five saved servers give an index from
    // 0 to 4.
    const auto index = QRandomGenerator::system()->bounded(static_cast<quint32>(servers->size()));
    return servers->at(static_cast<qsizetype>(index));
}

std::optional<QByteArray> UserPreferences::storedValue(const QString &key) const
{
    const QVariant value = AppSettings::open(m_settingsFile)->value(key);
    // An invalid QVariant means the key was never written; anything stored, including "null",
    // comes back as bytes.
    if (!value.isValid())
        return std::nullopt;
    return value.toByteArray();
}

void UserPreferences::store(const QString &key, const QByteArray &json, const QString &savedLine,
                            const QString &failedLine)
{
    // The encoders cannot fail; what can is the settings file itself (full or read-only disk), and
    // that must not be logged as saved.
    const auto settings = AppSettings::open(m_settingsFile);
    settings->setValue(key, json);
    settings->sync();
    log(settings->status() == QSettings::NoError ? savedLine : failedLine);
}
