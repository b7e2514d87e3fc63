#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

using SecretItemObject = struct _SecretItem;
using SecretServiceObject = struct _SecretService;

// One bounded conversation with the Secret Service over libsecret's synchronous calls. Every call
// of a session shares one deadline: when the service does not answer in time (not running, hung,
// waiting on a prompt) the pending call is cancelled and the operation fails. Each failure writes
// one log line naming the reason; no attribute value that could be a secret is ever logged.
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
        std::shared_ptr<SecretItemObject> handle;
        QString objectPath;
        Attributes attributes;
        bool locked = false;
        std::optional<QByteArray> secret; // loaded only when asked for and the item is unlocked
    };

    // Reaches the service; nothing (and one log line) when it cannot be reached within the bound.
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
    class Deadline;

    SecretServiceSession(std::unique_ptr<Deadline> deadline, std::shared_ptr<SecretServiceObject> service);

    std::unique_ptr<Deadline> m_deadline;
    std::shared_ptr<SecretServiceObject> m_service;
};
