#pragma once

#include <QByteArray>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class SecretServiceCipher;

// The calls of the freedesktop.org Secret Service API the keychain makes, and the reading of their
// answers, shared by its synchronous and asynchronous sides. Items are written and searched the way
// libsecret does it for a schema: with an "xdg:schema" attribute naming this application's schema,
// so items stored by earlier versions of the client are found, and searches never see the user's
// other secrets.
namespace SecretServiceProtocol {

using Attributes = QMap<QString, QString>;
using Paths = QList<QDBusObjectPath>;

inline const QString serviceName = QStringLiteral("org.freedesktop.secrets");
inline const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
inline const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
inline const QString noPrompt = QStringLiteral("/");

// The attributes with this application's schema added.
Attributes withSchema(Attributes attributes);
// Whether the object path names something: the service answers "/" for nothing.
bool names(const QDBusObjectPath &path);

QDBusMessage openSession(const QByteArray &publicKey);
QDBusMessage closeSession(const QDBusObjectPath &session);
QDBusMessage readAlias(const QString &alias);
QDBusMessage searchItems(const Attributes &attributes);
QDBusMessage getSecrets(const Paths &items, const QDBusObjectPath &session);
QDBusMessage isLocked(const QDBusObjectPath &object, const QString &interface);
QDBusMessage itemAttributes(const QDBusObjectPath &item);
QDBusMessage unlock(const Paths &objects);
QDBusMessage prompt(const QString &prompt);
QDBusMessage dismiss(const QString &prompt);
// Adds the item to the collection, replacing one of the same attributes; empty when the secret
// cannot be encrypted.
std::optional<QDBusMessage> createItem(const QDBusObjectPath &collection, const QString &label,
                                       const Attributes &attributes, const QByteArray &secret,
                                       const QDBusObjectPath &session, const SecretServiceCipher &cipher);
std::optional<QDBusMessage> setSecret(const QDBusObjectPath &item, const QByteArray &secret,
                                      const QDBusObjectPath &session, const SecretServiceCipher &cipher);
QDBusMessage deleteItem(const QDBusObjectPath &item);

struct OpenedSession
{
    QDBusObjectPath path;
    QByteArray serviceKey;
};
std::optional<OpenedSession> openedSession(const QDBusMessage &reply);

struct Found
{
    Paths unlocked;
    Paths locked;
};
std::optional<Found> found(const QDBusMessage &reply);

// The decrypted secrets of a GetSecrets answer, by item path; an item whose secret cannot be
// decrypted is left out.
QMap<QString, QByteArray> secrets(const QDBusMessage &reply, const SecretServiceCipher &cipher);

// The object path a call answered with first: an alias's collection, a created item.
std::optional<QDBusObjectPath> firstPath(const QDBusMessage &reply);
// The prompt an answer carries (Unlock, CreateItem, Delete), or noPrompt.
QString promptOf(const QDBusMessage &reply);
std::optional<bool> boolProperty(const QDBusMessage &reply);
std::optional<Attributes> attributesProperty(const QDBusMessage &reply);

// Logs why a call failed. The service's and the bus's errors name buses, paths and D-Bus error
// names, never a secret or an attribute value.
void logFailure(const QString &what, const QDBusError &error);

} // namespace SecretServiceProtocol
