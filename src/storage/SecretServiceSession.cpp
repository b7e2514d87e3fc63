/*
 * Runs the Secret Service protocol synchronously over the session bus through an encrypted
 * session. open() creates the cipher, opens a session and agrees on its key. After that, search,
 * create, replaceSecret and remove make blocking calls that all share one deadline set at open, so
 * the whole session is bounded, not each call. Failures are logged and reported as an empty
 * optional or false, and the destructor closes the session.
 */
#include "storage/SecretServiceSession.h"

#include "diagnostics/LogService.h"
#include "storage/SecretServiceCipher.h"
#include "storage/SecretServiceProtocol.h"

namespace Protocol = SecretServiceProtocol;

SecretServiceSession::SecretServiceSession(QDeadlineTimer deadline,
                                           std::unique_ptr<SecretServiceCipher> cipher)
    : m_bus(QDBusConnection::sessionBus())
    , m_deadline(deadline)
    , m_cipher(std::move(cipher))
{}

// The close is sent without waiting for a reply, so destruction never blocks. A session that was
// never opened has an empty path and is skipped.
SecretServiceSession::~SecretServiceSession()
{
    if (Protocol::names(m_session))
        m_bus.send(Protocol::closeSession(m_session));
}

std::unique_ptr<SecretServiceSession> SecretServiceSession::open(std::chrono::milliseconds bound)
{
    auto cipher = std::make_unique<SecretServiceCipher>();
    if (cipher->publicKey().isEmpty()) {
        log(QStringLiteral("Secret Service unavailable - no session key could be made"));
        return nullptr;
    }
    std::unique_ptr<SecretServiceSession> session(
        new SecretServiceSession(QDeadlineTimer(bound), std::move(cipher)));
    const std::optional<QDBusMessage> reply = session->call(
        Protocol::openSession(session->m_cipher->publicKey()), QStringLiteral("Secret Service unavailable"));
    if (!reply)
        return nullptr;
    const std::optional<Protocol::OpenedSession> opened = Protocol::openedSession(*reply);
    // The path is stored before agreeing, so the destructor still closes the service's session if
    // agreement fails.
    if (opened)
        session->m_session = opened->path;
    if (!opened || !session->m_cipher->agree(opened->serviceKey)) {
        log(QStringLiteral("Secret Service unavailable - the service offered no usable session key"));
        return nullptr;
    }
    return session;
}

std::optional<QDBusMessage> SecretServiceSession::call(const QDBusMessage &message,
                                                       const QString &failure) const
{
    const qint64 remaining = m_deadline.remainingTime();
    // remainingTime() is 0 once the deadline has passed, and that case is logged as a missing
    // reply without touching the bus.
    if (remaining == 0) {
        Protocol::logFailure(failure, QDBusError(QDBusError::NoReply, QString()));
        return std::nullopt;
    }
    // Blocks for at most what is left of the shared deadline; a 5000 ms bound with 3200 ms already
    // spent leaves 1800 ms for this call.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, static_cast<int>(remaining));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        Protocol::logFailure(failure, QDBusError(reply));
        return std::nullopt;
    }
    return reply;
}

std::optional<QList<SecretServiceSession::Item>> SecretServiceSession::search(const Attributes &attributes,
                                                                              bool loadSecrets)
{
    const QString failure = QStringLiteral("Secret Service search failed");
    const std::optional<QDBusMessage> reply = call(Protocol::searchItems(attributes), failure);
    const std::optional<Protocol::Found> found = reply ? Protocol::found(*reply) : std::nullopt;
    if (!found)
        return std::nullopt;
    QMap<QString, QByteArray> secrets;
    // Secrets are requested in one call, only for unlocked items. Locked items keep an empty
    // secret, as do unlocked ones whose secret failed to decrypt.
    if (loadSecrets && !found->unlocked.isEmpty()) {
        const std::optional<QDBusMessage> loaded =
            call(Protocol::getSecrets(found->unlocked, m_session), failure);
        if (!loaded)
            return std::nullopt;
        secrets = Protocol::secrets(*loaded, *m_cipher);
    }
    QList<Item> items;
    // Makes one Attributes property call per item; if any of them fails, the whole search fails
    // instead of returning a partial list.
    const auto add = [&](const QDBusObjectPath &path, bool locked) {
        const std::optional<QDBusMessage> answer = call(Protocol::itemAttributes(path), failure);
        const std::optional<Attributes> itemAttributes =
            answer ? Protocol::attributesProperty(*answer) : std::nullopt;
        if (!itemAttributes)
            return false;
        const auto secret = secrets.constFind(path.path());
        items.append(Item{path.path(), *itemAttributes, locked,
                          secret == secrets.cend() ? std::nullopt : std::optional<QByteArray>(*secret)});
        return true;
    };
    // Unlocked items are listed before locked ones.
    for (const QDBusObjectPath &path : found->unlocked) {
        if (!add(path, false))
            return std::nullopt;
    }
    for (const QDBusObjectPath &path : found->locked) {
        if (!add(path, true))
            return std::nullopt;
    }
    return items;
}

std::optional<QDBusObjectPath> SecretServiceSession::defaultCollection()
{
    const QString failure = QStringLiteral("Secret Service default collection unavailable");
    const std::optional<QDBusMessage> alias = call(Protocol::readAlias(QStringLiteral("default")), failure);
    if (!alias)
        return std::nullopt;
    const std::optional<QDBusObjectPath> collection = Protocol::firstPath(*alias);
    // ReadAlias answers "/" when no collection has the alias.
    if (!collection || !Protocol::names(*collection)) {
        log(failure + QStringLiteral(" - there is no default collection"));
        return std::nullopt;
    }
    const std::optional<QDBusMessage> lockedReply =
        call(Protocol::isLocked(*collection, Protocol::collectionInterface), failure);
    const std::optional<bool> locked = lockedReply ? Protocol::boolProperty(*lockedReply) : std::nullopt;
    if (!locked) {
        // When the call itself failed it has already logged, so only an unreadable answer is
        // logged here.
        if (lockedReply)
            log(failure + QStringLiteral(" - the service gave no lock state"));
        return std::nullopt;
    }
    // Unlocking is not attempted; a locked collection fails the lookup.
    if (*locked) {
        log(failure + QStringLiteral(" - the collection is locked"));
        return std::nullopt;
    }
    return collection;
}

bool SecretServiceSession::defaultCollectionUnlocked()
{
    return defaultCollection().has_value();
}

bool SecretServiceSession::withoutPrompt(const QDBusMessage &reply, const QString &failure) const
{
    const QString prompt = Protocol::promptOf(reply);
    if (prompt == Protocol::noPrompt)
        return true;
    // A pending prompt is dismissed without waiting and counts as a failure, so an operation the
    // service would finish only after user confirmation is not carried out.
    m_bus.send(Protocol::dismiss(prompt));
    log(failure + QStringLiteral(" - the service asked for a prompt"));
    return false;
}

bool SecretServiceSession::create(const Attributes &attributes, const QString &label,
                                  const QByteArray &secret)
{
    // Items are created only in the default collection, and only when it exists and is unlocked.
    const std::optional<QDBusObjectPath> collection = defaultCollection();
    if (!collection)
        return false;
    const QString failure = QStringLiteral("Secret Service could not store an item");
    const std::optional<QDBusMessage> message =
        Protocol::createItem(*collection, label, attributes, secret, m_session, *m_cipher);
    if (!message) {
        log(failure + QStringLiteral(" - the secret could not be encrypted"));
        return false;
    }
    const std::optional<QDBusMessage> reply = call(*message, failure);
    return reply && withoutPrompt(*reply, failure);
}

bool SecretServiceSession::replaceSecret(const Item &item, const QByteArray &secret)
{
    const QString failure = QStringLiteral("Secret Service could not update an item");
    // A locked item is refused before any encryption or bus call.
    if (item.locked) {
        log(failure + QStringLiteral(" - the item is locked"));
        return false;
    }
    const std::optional<QDBusMessage> message =
        Protocol::setSecret(QDBusObjectPath(item.objectPath), secret, m_session, *m_cipher);
    if (!message) {
        log(failure + QStringLiteral(" - the secret could not be encrypted"));
        return false;
    }
    // A successful reply is enough here, because no prompt is read from a SetSecret answer.
    return call(*message, failure).has_value();
}

bool SecretServiceSession::remove(const Item &item)
{
    const QString failure = QStringLiteral("Secret Service could not delete an item");
    // There is no lock check here; if the answer carries a prompt, withoutPrompt dismisses it and
    // the call fails.
    const std::optional<QDBusMessage> reply =
        call(Protocol::deleteItem(QDBusObjectPath(item.objectPath)), failure);
    return reply && withoutPrompt(*reply, failure);
}
