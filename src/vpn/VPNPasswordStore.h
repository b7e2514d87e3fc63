#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Where the tunnel manager keeps the EAP password: the profile holds only a reference to the item,
// and the password goes to the IKE daemon from the store at start.
class VPNPasswordStore
{
public:
    virtual ~VPNPasswordStore() = default;

    // Replaces the one stored password (remove, then store) and returns the reference of the new
    // item; empty when it could not be stored or read back.
    virtual QByteArray replacePassword(const QString &password) = 0;

    // The password behind a reference; nothing when the item is gone or the store refuses.
    virtual std::optional<QString> passwordForReference(const QByteArray &reference) = 0;

protected:
    VPNPasswordStore() = default;
    Q_DISABLE_COPY_MOVE(VPNPasswordStore)
};
