#pragma once

#include "api/models/ServerModel.h"
#include "storage/KeychainWrapper.h"

#include <QList>
#include <QString>

#include <optional>

// The local cache of the server catalogue: the last server list, the selected server and the server
// last connected, each stored in the settings as the JSON bytes of the server form ("null" when
// absent), so the client can show servers and connect without the backend. Every write is logged.
// Also owns the keychain wrapper that keeps the VPN password.
//
// There is no state in memory: several instances may exist, all on the same settings. Reads may run
// on any thread while the main thread writes; each read sees the old or the new value in full.
class UserPreferences final
{
    Q_DISABLE_COPY_MOVE(UserPreferences)

public:
    static inline const QString allSavedServersKey = QStringLiteral("allSavedServers");
    static inline const QString selectedServerKey = QStringLiteral("selectedServer");
    static inline const QString connectedServerKey = QStringLiteral("connectedServer");
    static inline const QString blockTrafficWhenOffKey = QStringLiteral("blockTrafficWhenOff");

    // On the given settings file; empty: the application's settings.
    explicit UserPreferences(QString settingsFile = QString());

    KeychainWrapper &keychainWrapper() { return m_keychainWrapper; }

    // Absent when nothing is stored or the stored value does not decode as a whole.
    std::optional<QList<ServerModel>> allSavedServers() const;
    void setAllSavedServers(const std::optional<QList<ServerModel>> &servers);

    std::optional<ServerModel> selectedServer() const;
    void setSelectedServer(const std::optional<ServerModel> &server);

    // Written after each connection attempt; nothing reads it back.
    void setConnectedServer(const std::optional<ServerModel> &server);

    // Whether traffic outside the tunnel stays blocked while the VPN is off (the user's kill
    // switch); off unless the user turned it on.
    bool blockTrafficWhenOff() const;
    void setBlockTrafficWhenOff(bool block);

    // A uniformly chosen server of the saved list, chosen anew on each call; absent when the list is
    // absent or empty.
    std::optional<ServerModel> randomServer() const;

private:
    std::optional<QByteArray> storedValue(const QString &key) const;
    void store(const QString &key, const QByteArray &json, const QString &savedLine,
               const QString &failedLine);

    const QString m_settingsFile;
    KeychainWrapper m_keychainWrapper;
};
