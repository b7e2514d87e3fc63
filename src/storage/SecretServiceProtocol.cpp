/*
 * Builds the D-Bus messages for the Secret Service calls and decodes their replies, without
 * sending anything itself. Builders add this application's schema attribute to every attribute map
 * they send. They wrap secrets in the service's (oayays) structure through the session cipher.
 * Readers check the reply type, argument count or signature before reading. When the shape is
 * wrong they return nothing, an empty map or noPrompt.
 */
#include "storage/SecretServiceProtocol.h"

#include "base/DBusInterfaces.h"
#include "diagnostics/LogService.h"
#include "storage/SecretServiceCipher.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace SecretServiceProtocol {

namespace {

const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString sessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
const QString schemaName = QStringLiteral("com.ulvex.vpn.Keychain");
const QString contentType = QStringLiteral("application/octet-stream");

// Service-level methods all go to the same bus name, object path and interface.
QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(serviceName, servicePath, serviceInterface, method);
}

// Writes a D-Bus a{ss} dictionary in the QMap's key order.
QDBusArgument stringMap(const Attributes &attributes)
{
    QDBusArgument map;
    map.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        map.beginMapEntry();
        map << it.key() << it.value();
        map.endMapEntry();
    }
    map.endMap();
    return map;
}

// Builds the secret structure of session, IV, ciphertext and content type. It returns nothing when
// the cipher has no agreed key or encryption fails, so plaintext never reaches a message.
std::optional<QDBusArgument> sealedSecret(const QByteArray &secret, const QDBusObjectPath &session,
                                          const SecretServiceCipher &cipher)
{
    const std::optional<SecretServiceCipher::Sealed> sealed = cipher.encrypt(secret);
    if (!sealed)
        return std::nullopt;
    QDBusArgument structure;
    structure.beginStructure();
    structure << session << sealed->iv << sealed->data << contentType;
    structure.endStructure();
    return structure;
}

// A property Get on another object; its arguments are the interface that owns the property and the
// property's name.
QDBusMessage propertyOf(const QDBusObjectPath &object, const QString &interface, const QString &name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, object.path(),
                                                          DBusInterfaces::properties, QStringLiteral("Get"));
    message << interface << name;
    return message;
}

// The Get reply carries the value wrapped in a variant, and this unwraps one level.
std::optional<QVariant> propertyValue(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

} // namespace

// Inserting overwrites any xdg:schema the caller supplied, so the value sent is always this
// application's schema.
Attributes withSchema(Attributes attributes)
{
    attributes.insert(QStringLiteral("xdg:schema"), schemaName);
    return attributes;
}

// Both an empty path and "/" count as naming nothing.
bool names(const QDBusObjectPath &path)
{
    return !path.path().isEmpty() && path.path() != noPrompt;
}

QDBusMessage openSession(const QByteArray &publicKey)
{
    QDBusMessage message = serviceCall(QStringLiteral("OpenSession"));
    // The inputs are the algorithm name and this side's public key as a variant of bytes.
    message << QString::fromLatin1(SecretServiceCipher::algorithm)
            << QVariant::fromValue(QDBusVariant(publicKey));
    return message;
}

QDBusMessage closeSession(const QDBusObjectPath &session)
{
    return QDBusMessage::createMethodCall(serviceName, session.path(), sessionInterface,
                                          QStringLiteral("Close"));
}

QDBusMessage readAlias(const QString &alias)
{
    QDBusMessage message = serviceCall(QStringLiteral("ReadAlias"));
    message << alias;
    return message;
}

QDBusMessage searchItems(const Attributes &attributes)
{
    QDBusMessage message = serviceCall(QStringLiteral("SearchItems"));
    message << QVariant::fromValue(stringMap(withSchema(attributes)));
    return message;
}

QDBusMessage getSecrets(const Paths &items, const QDBusObjectPath &session)
{
    QDBusMessage message = serviceCall(QStringLiteral("GetSecrets"));
    message << QVariant::fromValue(items) << QVariant::fromValue(session);
    return message;
}

QDBusMessage isLocked(const QDBusObjectPath &object, const QString &interface)
{
    return propertyOf(object, interface, QStringLiteral("Locked"));
}

QDBusMessage itemAttributes(const QDBusObjectPath &item)
{
    return propertyOf(item, itemInterface, QStringLiteral("Attributes"));
}

QDBusMessage unlock(const Paths &objects)
{
    QDBusMessage message = serviceCall(QStringLiteral("Unlock"));
    message << QVariant::fromValue(objects);
    return message;
}

QDBusMessage prompt(const QString &prompt)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, prompt, promptInterface, QStringLiteral("Prompt"));
    // No window of ours to attach the service's dialog to.
    message << QString();
    return message;
}

QDBusMessage dismiss(const QString &prompt)
{
    return QDBusMessage::createMethodCall(serviceName, prompt, promptInterface, QStringLiteral("Dismiss"));
}

std::optional<QDBusMessage> createItem(const QDBusObjectPath &collection, const QString &label,
                                       const Attributes &attributes, const QByteArray &secret,
                                       const QDBusObjectPath &session, const SecretServiceCipher &cipher)
{
    const std::optional<QDBusArgument> sealed = sealedSecret(secret, session, cipher);
    if (!sealed)
        return std::nullopt;
    // Property names are qualified by the item interface, as in org.freedesktop.Secret.Item.Label.
    const QVariantMap properties{
        {itemInterface + QStringLiteral(".Label"), label},
        {itemInterface + QStringLiteral(".Attributes"),
         QVariant::fromValue(stringMap(withSchema(attributes)))},
    };
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, collection.path(), collectionInterface,
                                                          QStringLiteral("CreateItem"));
    message << properties << QVariant::fromValue(*sealed) << true;
    return message;
}

std::optional<QDBusMessage> setSecret(const QDBusObjectPath &item, const QByteArray &secret,
                                      const QDBusObjectPath &session, const SecretServiceCipher &cipher)
{
    const std::optional<QDBusArgument> sealed = sealedSecret(secret, session, cipher);
    if (!sealed)
        return std::nullopt;
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, item.path(), itemInterface, QStringLiteral("SetSecret"));
    message << QVariant::fromValue(*sealed);
    return message;
}

QDBusMessage deleteItem(const QDBusObjectPath &item)
{
    return QDBusMessage::createMethodCall(serviceName, item.path(), itemInterface, QStringLiteral("Delete"));
}

// OpenSession answers (v output, o session): the service's public key comes first and the session
// path second, the reverse of the struct's field order. A "/" path or an empty key means no
// encrypted session was opened.
std::optional<OpenedSession> openedSession(const QDBusMessage &reply)
{
    const QList<QVariant> arguments = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || arguments.size() != 2)
        return std::nullopt;
    OpenedSession opened{qvariant_cast<QDBusObjectPath>(arguments.at(1)),
                         qvariant_cast<QDBusVariant>(arguments.at(0)).variant().toByteArray()};
    if (!names(opened.path) || opened.serviceKey.isEmpty())
        return std::nullopt;
    return opened;
}

// SearchItems answers two path lists, unlocked items first and locked items second.
std::optional<Found> found(const QDBusMessage &reply)
{
    const QList<QVariant> arguments = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || arguments.size() != 2)
        return std::nullopt;
    return Found{qdbus_cast<Paths>(arguments.at(0)), qdbus_cast<Paths>(arguments.at(1))};
}

QMap<QString, QByteArray> secrets(const QDBusMessage &reply, const SecretServiceCipher &cipher)
{
    QMap<QString, QByteArray> decrypted;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return decrypted;
    // Only the exact a{o(oayays)} shape is walked; any other signature yields an empty map rather
    // than a misread stream.
    const QDBusArgument map = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    if (map.currentSignature() != QLatin1StringView("a{o(oayays)}"))
        return decrypted;
    map.beginMap();
    while (!map.atEnd()) {
        QDBusObjectPath item;
        QDBusObjectPath session;
        QByteArray iv;
        QByteArray data;
        QString type;
        map.beginMapEntry();
        map >> item;
        map.beginStructure();
        // The session path and content type are read only to step past them; only the IV and
        // ciphertext go to the cipher.
        map >> session >> iv >> data >> type;
        map.endStructure();
        map.endMapEntry();
        // Each entry is decrypted on its own, so bad padding drops that item and keeps the rest.
        if (std::optional<QByteArray> plain = cipher.decrypt(iv, data))
            decrypted.insert(item.path(), std::move(*plain));
    }
    map.endMap();
    return decrypted;
}

std::optional<QDBusObjectPath> firstPath(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant first = reply.arguments().constFirst();
    // The exact type is required, so a reply whose first argument is something else is not read as
    // a path.
    if (first.metaType() != QMetaType::fromType<QDBusObjectPath>())
        return std::nullopt;
    return first.value<QDBusObjectPath>();
}

QString promptOf(const QDBusMessage &reply)
{
    if (reply.arguments().isEmpty())
        return noPrompt;
    // The prompt is the reply's last argument: the only one for Delete, the second for Unlock and
    // CreateItem. An empty path or "/" yields noPrompt.
    const auto prompt = qvariant_cast<QDBusObjectPath>(reply.arguments().constLast());
    return names(prompt) ? prompt.path() : noPrompt;
}

std::optional<bool> boolProperty(const QDBusMessage &reply)
{
    const std::optional<QVariant> value = propertyValue(reply);
    // Only a real boolean counts; a missing or differently typed value gives nothing rather than
    // false.
    if (!value || value->metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return value->toBool();
}

std::optional<Attributes> attributesProperty(const QDBusMessage &reply)
{
    const std::optional<QVariant> value = propertyValue(reply);
    // The dictionary arrives as an unread QDBusArgument, and its signature is checked before it is
    // demarshalled into the map.
    if (!value || value->metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument map = value->value<QDBusArgument>();
    if (map.currentSignature() != QLatin1StringView("a{ss}"))
        return std::nullopt;
    return qdbus_cast<Attributes>(map);
}

void logFailure(const QString &what, const QDBusError &error)
{
    // The three timeout-like error types are reported alike. Otherwise the message is used,
    // falling back to the error name and then to a fixed text, so the reason is never empty.
    const bool late = error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
                      error.type() == QDBusError::TimedOut;
    QString reason = late ? QStringLiteral("no answer in time") : error.message();
    if (reason.isEmpty())
        reason = error.name().isEmpty() ? QStringLiteral("unknown error") : error.name();
    log(what + QStringLiteral(" - ") + reason);
}

} // namespace SecretServiceProtocol
