#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class SecretServiceCipher;

// One bounded conversation with the Secret Service over blocking D-Bus calls, in an encrypted
// session. Every call of a session shares one deadline: when the service does not answer in time
// (not running, hung, waiting on a prompt) the pending call is given up and the operation fails.
// Each failure writes one log line naming the reason; no attribute value that could be a secret is
// ever logged.
//
// Items are limited to this application's schema: searches only see items written through it,
// so deletions can never reach the user's other secrets.
class SecretServiceSession final
{
    Q_DISABLE_COPY_MOVE(SecretServiceSession)

public:
    using Attributes = QMap<QString, QString>;

    struct Item
    {
        QString objectPath;
        Attributes attributes;
        bool locked = false;
        std::optional<QByteArray> secret; // loaded only when asked for and the item is unlocked
    };

    // Reaches the service and opens the session; nothing (and one log line) when it cannot be
    // reached within the bound.
    static std::unique_ptr<SecretServiceSession> open(std::chrono::milliseconds bound);

    ~SecretServiceSession();

    // Items of this application's schema whose attributes include all of the given ones.
    std::optional<QList<Item>> search(const Attributes &attributes, bool loadSecrets);

    // Creates an item in the default collection; false when that collection is missing or locked
    // (the session never prompts for a password).
    bool create(const Attributes &attributes, const QString &label, const QByteArray &secret);

    bool replaceSecret(const Item &item, const QByteArray &secret);
    bool remove(const Item &item);

    // True when the default collection exists and is unlocked, so writes can succeed.
    bool defaultCollectionUnlocked();

private:
    SecretServiceSession(QDeadlineTimer deadline, std::unique_ptr<SecretServiceCipher> cipher);

    // The answer, or nothing and one log line starting with the failure's description.
    std::optional<QDBusMessage> call(const QDBusMessage &message, const QString &failure) const;
    std::optional<QDBusObjectPath> defaultCollection();
    // Accepts an answer that needs no prompt; a prompt is dismissed, since nobody may be there.
    bool withoutPrompt(const QDBusMessage &reply, const QString &failure) const;

    QDBusConnection m_bus;
    const QDeadlineTimer m_deadline;
    const std::unique_ptr<SecretServiceCipher> m_cipher;
    QDBusObjectPath m_session;
};
