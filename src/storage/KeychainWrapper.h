#pragma once

#include "storage/KeychainItemAccessibility.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <optional>

// A small keychain over the Secret Service (gnome-keyring, KWallet, KeePassXC): generic-password
// items addressed by a key text within one service name and an optional access group. Each item
// carries the attributes "service", "access_group" (when set), "account" (the key text),
// "accessibility" and "synchronizable", under this application's own schema.
//
// Reads give nothing and writes give false when the service cannot be reached within the wrapper's
// bound or the collection is locked; the wrapper never prompts for a password and never hangs on a
// dead service. Each such failure writes one log line, without secrets.
//
// Values of other kinds than bytes and text (numbers, booleans, lists, maps) are stored as the UTF-8
// JSON text of a one-element array holding the value: [42], [2.5], [true], ["text"], [{"a": [1]}].
// Integers keep all 64 bits.
//
// The wrapper holds no mutable state; operations may run on any thread.
class KeychainWrapper
{
    Q_DISABLE_COPY_MOVE(KeychainWrapper)

public:
    // A key text as a value of its own.
    class Key final
    {
    public:
        explicit Key(QString text)
            : m_text(std::move(text))
        {}
        const QString &text() const { return m_text; }

    private:
        QString m_text;
    };

    using Attributes = QMap<QString, QString>;
    using Accessibility = std::optional<KeychainItemAccessibility>;

    static constexpr std::chrono::milliseconds defaultTimeout{3000};

    explicit KeychainWrapper(QString serviceName, std::optional<QString> accessGroup = std::nullopt,
                             std::chrono::milliseconds timeout = defaultTimeout);
    virtual ~KeychainWrapper();

    QString serviceName() const { return m_serviceName; }
    std::optional<QString> accessGroup() const { return m_accessGroup; }

    // True when the Secret Service answers within the bound and its default collection is
    // unlocked, so that items can be written and read.
    virtual bool isAvailable() const;

    virtual bool hasValue(const QString &key, Accessibility accessibility = {},
                          bool synchronizable = false) const;
    virtual std::optional<KeychainItemAccessibility> accessibilityOfItem(const QString &key,
                                                                         bool synchronizable = false) const;
    // The key texts of every item of this service (and access group, when set).
    virtual QStringList allKeys() const;

    virtual std::optional<qint64> integerValue(const QString &key, Accessibility accessibility = {},
                                               bool synchronizable = false) const;
    virtual std::optional<float> floatValue(const QString &key, Accessibility accessibility = {},
                                            bool synchronizable = false) const;
    virtual std::optional<double> doubleValue(const QString &key, Accessibility accessibility = {},
                                              bool synchronizable = false) const;
    virtual std::optional<bool> boolValue(const QString &key, Accessibility accessibility = {},
                                          bool synchronizable = false) const;
    // The item's data as UTF-8 text; nothing when it is not valid UTF-8.
    virtual std::optional<QString> stringValue(const QString &key, Accessibility accessibility = {},
                                               bool synchronizable = false) const;
    // A value written by setObject() or the number and boolean setters.
    virtual std::optional<QVariant> objectValue(const QString &key, Accessibility accessibility = {},
                                                bool synchronizable = false) const;
    virtual std::optional<QByteArray> dataValue(const QString &key, Accessibility accessibility = {},
                                                bool synchronizable = false) const;
    // The item's D-Bus object path as bytes: a stable reference that dataForPersistentReference()
    // reads back.
    virtual std::optional<QByteArray> persistentReference(const QString &key,
                                                          Accessibility accessibility = {},
                                                          bool synchronizable = false) const;
    // The data of the item a persistent reference names, when that item is one of this wrapper's.
    virtual std::optional<QByteArray> dataForPersistentReference(const QByteArray &reference) const;

    virtual bool setInteger(qint64 value, const QString &key, Accessibility accessibility = {},
                            bool synchronizable = false);
    virtual bool setFloat(float value, const QString &key, Accessibility accessibility = {},
                          bool synchronizable = false);
    virtual bool setDouble(double value, const QString &key, Accessibility accessibility = {},
                           bool synchronizable = false);
    virtual bool setBool(bool value, const QString &key, Accessibility accessibility = {},
                         bool synchronizable = false);
    virtual bool setString(const QString &value, const QString &key, Accessibility accessibility = {},
                           bool synchronizable = false);
    // Null, booleans, numbers, text, lists and maps of them; false for anything else (and for
    // numbers that are not finite).
    virtual bool setObject(const QVariant &value, const QString &key, Accessibility accessibility = {},
                           bool synchronizable = false);
    // Adds the item, or updates it when an item of the key already exists.
    virtual bool setData(const QByteArray &value, const QString &key, Accessibility accessibility = {},
                         bool synchronizable = false);

    virtual bool removeValue(const Key &key, Accessibility accessibility = {}, bool synchronizable = false);
    // True when at least one item was deleted and none failed.
    virtual bool removeValue(const QString &key, Accessibility accessibility = {},
                             bool synchronizable = false);
    virtual bool removeAllKeys();
    // Deletes every item this application wrote through any wrapper, and nothing else: on the
    // Secret Service a wider wipe would reach all of the user's secrets.
    virtual bool wipeKeychain();
    virtual bool updateData(const QByteArray &value, const QString &key, Accessibility accessibility = {},
                            bool synchronizable = false);

    // The attributes that select the item of a key.
    virtual Attributes baseQuery(const QString &key, Accessibility accessibility = {},
                                 bool synchronizable = false) const;

private:
    Attributes serviceQuery() const;
    bool deleteMatching(const Attributes &query);

    const QString m_serviceName;
    const std::optional<QString> m_accessGroup;
    const std::chrono::milliseconds m_timeout;
};
