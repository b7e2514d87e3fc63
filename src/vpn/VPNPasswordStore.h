#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The VPN password in the Secret Service, one item for all servers, found again by the persistent
// reference that the profile keeps. Every call opens the keychain afresh, so it may run on any
// thread; each may wait for the Secret Service up to the keychain's bound.
class VPNPasswordStore final
{
public:
    static inline const QString passwordKey = QStringLiteral("KEYCHAIN_VPN_PASSWORD_KEY");

    VPNPasswordStore() = delete;

    // Removes the earlier item first, so a changed password takes effect; the new item's persistent
    // reference. When the keyring cannot hold it, the password is kept in memory for the run and
    // the reference names that copy (it reads as nothing in a later run).
    static QByteArray store(const QString &password);

    // The password the reference names; nothing when it is gone, locked or unreachable.
    static std::optional<QString> read(const QByteArray &reference);
};
