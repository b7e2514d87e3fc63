/*
 * Runs keychain requests against the Secret Service over asynchronous D-Bus calls, one request at
 * a time. enqueue() starts a request or queues it behind the one running, and finishRequest(),
 * reached from each public request's completion wrapper, closes the session and starts the next
 * request. Each request is a chain of continuations. call() sends one bounded message and records
 * it as m_step with its failure handler, stepFinished() hands the reply on, and runPrompt() parks
 * the request on the service's prompt until Completed, dismissal or the prompt timer. The
 * encrypted session (m_session with m_cipher) is opened by withSession() only for steps that carry
 * a secret, and it lasts until the request ends.
 */
#include "storage/AsyncKeychain.h"

#include "diagnostics/LogService.h"
#include "storage/KeychainItemAccessibility.h"
#include "storage/SecretServiceCipher.h"
#include "storage/SecretServiceProtocol.h"

#include <QDBusPendingCallWatcher>
#include <QEventLoop>

#include <algorithm>

namespace Protocol = SecretServiceProtocol;

namespace {

const QString searchFailed = QStringLiteral("Secret Service search failed");
const QString deleteFailed = QStringLiteral("Secret Service could not delete an item");

} // namespace

AsyncKeychain::AsyncKeychain(QString serviceName, std::optional<QString> accessGroup, QObject *parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
    , m_accessGroup(std::move(accessGroup))
    , m_bus(QDBusConnection::sessionBus())
{
    // Single-shot, so one expiry ends one prompt; runPrompt() starts it again for each new prompt.
    m_promptTimer.setSingleShot(true);
    connect(&m_promptTimer, &QTimer::timeout, this, &AsyncKeychain::promptTimedOut);
}

AsyncKeychain::~AsyncKeychain()
{
    // A pending call's answer finds this object gone: its connections went with it.
    if (!m_prompt.isEmpty())
        m_bus.send(Protocol::dismiss(m_prompt));
    // Sends a close only when Protocol::names accepts the session path, then clears the path and
    // the cipher.
    closeSession();
}

void AsyncKeychain::setBounds(std::chrono::milliseconds step, std::chrono::milliseconds prompt)
{
    m_stepBound = step;
    m_promptBound = prompt;
}

// Gives the enum value's own name for logs. failed falls through to the shared return, so a value
// outside the enum also reads as failed.
QString AsyncKeychain::statusName(Status status)
{
    switch (status) {
    case Status::ok:
        return QStringLiteral("ok");
    case Status::missing:
        return QStringLiteral("missing");
    case Status::locked:
        return QStringLiteral("locked");
    case Status::failed:
        break;
    }
    return QStringLiteral("failed");
}

// These are the attributes every item of this keychain carries. access_group is added only when
// one was given, so without it items of any group match a search.
QMap<QString, QString> AsyncKeychain::serviceQuery() const
{
    QMap<QString, QString> query{{QStringLiteral("service"), m_serviceName}};
    if (m_accessGroup)
        query.insert(QStringLiteral("access_group"), *m_accessGroup);
    return query;
}

// Narrows the search to one key. For example, key "token" with service "S" gives {service: S,
// account: token, synchronizable: false}.
QMap<QString, QString> AsyncKeychain::keyQuery(const QString &key) const
{
    QMap<QString, QString> query = serviceQuery();
    query.insert(QStringLiteral("account"), key);
    query.insert(QStringLiteral("synchronizable"), QStringLiteral("false"));
    return query;
}

// When nothing runs, the start is popped and run at once, synchronously, so a request's first
// steps may happen before enqueue() returns. m_running stays true until finishRequest(), so later
// requests wait in the deque in call order.
void AsyncKeychain::enqueue(std::function<void()> start)
{
    m_queue.push_back(std::move(start));
    if (m_running)
        return;
    m_running = true;
    // The start is moved out and popped before it runs, because a synchronous failure inside it
    // can reach finishRequest(), which pops the deque again.
    const std::function<void()> next = std::move(m_queue.front());
    m_queue.pop_front();
    next();
}

// Runs once per request, from the wrapper each public method builds around its callback. It closes
// that request's session, then either emits idle() on an empty queue or starts the next start
// function.
void AsyncKeychain::finishRequest()
{
    closeSession();
    // Cleared before idle() is emitted, so finishPending's loop and any slot on idle see the
    // keychain as not busy, and a request enqueued from such a slot starts at once.
    m_running = false;
    if (m_queue.empty()) {
        Q_EMIT idle();
        return;
    }
    m_running = true;
    const std::function<void()> next = std::move(m_queue.front());
    m_queue.pop_front();
    next();
}

void AsyncKeychain::closeSession()
{
    if (Protocol::names(m_session))
        m_bus.send(Protocol::closeSession(m_session));
    m_session = QDBusObjectPath();
    // Dropping the cipher forgets the session key, so the next request's withSession() makes a
    // fresh one.
    m_cipher.reset();
}

// Only one step exists at a time: m_step and m_stepFailed are overwritten here. A step may start
// only after the previous one has finished or been abandoned. The D-Bus timeout is the step bound
// in milliseconds (3000 by default), and a timeout comes back as an error reply.
void AsyncKeychain::call(const QDBusMessage &message, const QString &failure, Status status,
                         Answered answered, Failed failed)
{
    auto *const watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(message, static_cast<int>(m_stepBound.count())));
    // The watcher owns itself: an answer that comes after this keychain is gone still frees it.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    // This connection is made with this keychain as context, so it is dropped if the keychain is
    // destroyed before the reply arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, answered = std::move(answered)] { stepFinished(watcher, answered); });
    m_step = watcher;
    // Logs once with the step's own failure text, then reports the status the caller chose for
    // this step, for example missing for the first readAlias call.
    m_stepFailed = [failure, status, failed = std::move(failed)](const QDBusError &error) {
        Protocol::logFailure(failure, error);
        failed(status);
    };
    // Without a bus the call never finishes at all.
    if (!m_bus.isConnected())
        failStepLater(m_bus.lastError().isValid()
                          ? m_bus.lastError()
                          : QDBusError(QDBusError::Disconnected, QStringLiteral("no session bus")));
}

// The request ends from the event loop, as it does on an answer: the caller may hold locks that the
// request's continuation takes.
void AsyncKeychain::failStepLater(const QDBusError &error)
{
    // With no step recorded there is nothing to fail, for example while only a prompt is awaited
    // or after the step has already finished.
    if (!m_step)
        return;
    // Clearing m_step first makes stepFinished() ignore this watcher if its reply still arrives.
    std::exchange(m_step, nullptr)->deleteLater();
    // m_stepFailed moves into the queued lambda, so a second failStepLater() finds no step and
    // does nothing. The lambda does not run if the keychain is destroyed first.
    QMetaObject::invokeMethod(
        this, [stepFailed = std::exchange(m_stepFailed, {}), error] { stepFailed(error); },
        Qt::QueuedConnection);
}

void AsyncKeychain::stepFinished(QDBusPendingCallWatcher *watcher, const Answered &answered)
{
    // A reply from a step that was abandoned or replaced is ignored.
    if (m_step != watcher)
        return; // abandoned: its request has ended already
    m_step = nullptr;
    // The step and its failure handler are both cleared before any continuation runs, because the
    // continuation usually starts the next step through call(), which sets them anew.
    const auto stepFailed = std::exchange(m_stepFailed, {});
    const QDBusMessage reply = watcher->reply();
    // An error or timeout reply becomes a QDBusError built from that message and ends the request
    // through the failure handler.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        stepFailed(QDBusError(reply));
        return;
    }
    answered(reply);
}

void AsyncKeychain::runPrompt(const QString &prompt, const QString &failure, Prompted prompted)
{
    // noPrompt means the service needed no prompt. The continuation then runs at once with an
    // empty QDBusVariant, which counts as success because it is not nullopt.
    if (prompt == Protocol::noPrompt) {
        prompted(QDBusVariant());
        return;
    }
    // Prompt state lives in members because the answer arrives as a Completed signal, not as the
    // reply to a call.
    m_prompt = prompt;
    m_promptFailure = failure;
    m_prompted = std::move(prompted);
    // Connected before the prompt is shown, so that its answer cannot slip past.
    m_bus.connect(Protocol::serviceName, prompt, Protocol::promptInterface, QStringLiteral("Completed"), this,
                  SLOT(promptCompleted(bool, QDBusVariant)));
    // The user may take a while to answer the service's prompt.
    m_promptTimer.start(m_promptBound);
    // The Prompt call's reply carries nothing needed. If the call fails or times out, the prompt
    // ends with no result.
    call(
        Protocol::prompt(prompt), failure, Status::locked, [](const QDBusMessage &) {},
        [this](Status) { endPrompt(std::nullopt); });
}

void AsyncKeychain::promptCompleted(bool dismissed, const QDBusVariant &result)
{
    // With no prompt running, a late or stray Completed signal is ignored.
    if (m_prompt.isEmpty())
        return;
    if (dismissed) {
        log(m_promptFailure + QStringLiteral(" - the prompt was dismissed"));
        endPrompt(std::nullopt);
        return;
    }
    endPrompt(result);
}

// Fires after the prompt bound (120000 ms by default). It asks the service to dismiss the prompt,
// then ends the prompt without a result.
void AsyncKeychain::promptTimedOut()
{
    m_bus.send(Protocol::dismiss(m_prompt));
    log(m_promptFailure + QStringLiteral(" - no answer in time"));
    endPrompt(std::nullopt);
}

// Every prompt outcome ends here. The empty-prompt check turns a second ending into a no-op, for
// example a Completed signal arriving just after the timer.
void AsyncKeychain::endPrompt(const std::optional<QDBusVariant> &result)
{
    if (m_prompt.isEmpty())
        return;
    m_bus.disconnect(Protocol::serviceName, m_prompt, Protocol::promptInterface, QStringLiteral("Completed"),
                     this, SLOT(promptCompleted(bool, QDBusVariant)));
    m_promptTimer.stop();
    m_prompt.clear();
    // The Prompt call may still be pending. Dropping it as the step means its late reply is
    // ignored and its failure cannot end the prompt a second time.
    m_step = nullptr;
    m_stepFailed = {};
    // The continuation is taken out before it runs, because it may start another prompt that sets
    // m_prompted again.
    const Prompted prompted = std::exchange(m_prompted, {});
    prompted(result);
}

// Makes a new cipher for this request, opens the session with the cipher's public key, and agrees
// on a key with the one in the reply. next() runs only when both succeed.
void AsyncKeychain::withSession(Then next, Failed failed)
{
    m_cipher = std::make_unique<SecretServiceCipher>();
    // An empty public key fails the request synchronously, without any bus call.
    if (m_cipher->publicKey().isEmpty()) {
        log(QStringLiteral("Secret Service gave no encrypted session - no session key could be made"));
        failed(Status::failed);
        return;
    }
    call(
        Protocol::openSession(m_cipher->publicKey()),
        QStringLiteral("Secret Service gave no encrypted session"), Status::failed,
        [this, next, failed](const QDBusMessage &reply) {
            const std::optional<Protocol::OpenedSession> opened = Protocol::openedSession(reply);
            // The path is kept even if key agreement fails, so closeSession() at the end of the
            // request still closes the session the service opened.
            if (opened)
                m_session = opened->path;
            if (!opened || !m_cipher->agree(opened->serviceKey)) {
                log(QStringLiteral("Secret Service gave no encrypted session - its key is not usable"));
                failed(Status::failed);
                return;
            }
            next();
        },
        failed);
}

// Finds the default collection and reads its locked property. Not locked goes straight to next();
// locked goes through unlock() under Unlocking::prompt, or fails as locked under Unlocking::never.
void AsyncKeychain::withUnlockedDefaultCollection(Unlocking unlocking, Collected next, Failed failed)
{
    const QString failure = QStringLiteral("Secret Service default collection unavailable");
    const auto readLock = [this, failure, unlocking, next, failed](const QDBusObjectPath &collection) {
        call(
            Protocol::isLocked(collection, Protocol::collectionInterface), failure, Status::failed,
            [this, failure, unlocking, next, failed, collection](const QDBusMessage &reply) {
                const std::optional<bool> locked = Protocol::boolProperty(reply);
                // A reply that cannot be read as a bool fails the request instead of guessing a
                // lock state.
                if (!locked) {
                    log(failure + QStringLiteral(" - the service gave no lock state"));
                    failed(Status::failed);
                } else if (!*locked) {
                    next(collection);
                } else if (unlocking == Unlocking::never) {
                    log(failure + QStringLiteral(" - the collection is locked"));
                    failed(Status::locked);
                } else {
                    unlock(
                        collection, [next, collection] { next(collection); }, failed);
                }
            },
            failed);
    };
    withDefaultCollection(
        [failure, readLock, failed](const std::optional<QDBusObjectPath> &collection) {
            if (!collection) {
                log(failure + QStringLiteral(" - there is no default collection"));
                failed(Status::missing);
                return;
            }
            readLock(*collection);
        },
        failed);
}

// The first call of every request: a service that does not answer it is missing.
void AsyncKeychain::withDefaultCollection(Located next, Failed failed)
{
    call(
        Protocol::readAlias(QStringLiteral("default")), QStringLiteral("Secret Service unavailable"),
        Status::missing,
        [next](const QDBusMessage &reply) {
            const std::optional<QDBusObjectPath> collection = Protocol::firstPath(reply);
            // A missing path, or one Protocol::names rejects, becomes nullopt, which means "no
            // default collection" to withUnlockedDefaultCollection().
            next(collection && Protocol::names(*collection) ? collection : std::nullopt);
        },
        failed);
}

// The Unlock reply names a prompt, or noPrompt when the object unlocked without one, and
// runPrompt() handles both cases.
void AsyncKeychain::unlock(const QDBusObjectPath &object, Then next, Failed failed)
{
    log(QStringLiteral("Secret Service collection is locked - asking the user to unlock it"));
    const QString failure = QStringLiteral("Secret Service collection stayed locked");
    call(
        Protocol::unlock({object}), failure, Status::locked,
        [this, failure, next, failed](const QDBusMessage &reply) {
            runPrompt(Protocol::promptOf(reply), failure,
                      [next, failed](const std::optional<QDBusVariant> &result) {
                          // No result means the prompt was dismissed, timed out or its call
                          // failed, so the object stays locked.
                          if (!result) {
                              failed(Status::locked);
                              return;
                          }
                          log(QStringLiteral("Secret Service collection unlocked"));
                          next();
                      });
        },
        failed);
}

void AsyncKeychain::store(const QString &key, const QByteArray &value, StoreDone done)
{
    // finishRequest() runs after done, and only while the keychain still exists, since done may
    // destroy it.
    const QPointer<AsyncKeychain> self(this);
    const StoreDone finished = [self, done](Status status, const QByteArray &reference) {
        done(status, reference);
        if (self)
            self->finishRequest();
    };
    // Runs when its turn comes in the queue. It unlocks the collection, prompting if needed, then
    // replaces the key's items.
    enqueue([this, key, value, finished] {
        withUnlockedDefaultCollection(
            Unlocking::prompt,
            [this, key, value, finished](const QDBusObjectPath &collection) {
                replaceItem(collection, key, value, finished);
            },
            [finished](Status status) { finished(status, QByteArray()); });
    });
}

// The item of a key is unique whatever its accessibility: every earlier one goes first.
void AsyncKeychain::replaceItem(const QDBusObjectPath &collection, const QString &key,
                                const QByteArray &value, StoreDone done)
{
    const Failed failed = [done](Status status) {
        done(status, QByteArray());
    };
    // The old items are deleted before the session opens, so the session exists only for the
    // create step that sends the secret.
    clear(
        key,
        [this, collection, key, value, done, failed] {
            withSession([this, collection, key, value, done] { createItem(collection, key, value, done); },
                        failed);
        },
        failed);
}

void AsyncKeychain::createItem(const QDBusObjectPath &collection, const QString &key, const QByteArray &value,
                               StoreDone done)
{
    const QString failure = QStringLiteral("Secret Service could not store an item");
    // Each created item carries whenUnlocked accessibility besides the key's attributes. Its label
    // is the service with the key in parentheses, for example "S (token)".
    QMap<QString, QString> attributes = keyQuery(key);
    attributes.insert(QStringLiteral("accessibility"),
                      KeychainItemAccessibilities::attributeValue(KeychainItemAccessibility::whenUnlocked));
    const QString label = m_serviceName + QStringLiteral(" (") + key + QLatin1Char(')');
    const std::optional<QDBusMessage> message =
        Protocol::createItem(collection, label, attributes, value, m_session, *m_cipher);
    // nullopt means the value could not be encrypted with the session cipher, so nothing is sent.
    if (!message) {
        log(failure + QStringLiteral(" - the secret could not be encrypted"));
        done(Status::failed, QByteArray());
        return;
    }
    const auto created = [failure, done](const std::optional<QDBusObjectPath> &item) {
        if (!item || !Protocol::names(*item)) {
            log(failure + QStringLiteral(" - the service named no item"));
            done(Status::failed, QByteArray());
            return;
        }
        // The reference is the item path as UTF-8 bytes, the same form readReference() compares
        // against.
        done(Status::ok, item->path().toUtf8());
    };
    call(
        *message, failure, Status::failed,
        [this, failure, created](const QDBusMessage &reply) {
            const QString prompt = Protocol::promptOf(reply);
            // Without a prompt, the reply itself names the item; with one, the prompt's result
            // carries the item's path.
            if (prompt == Protocol::noPrompt) {
                created(Protocol::firstPath(reply));
                return;
            }
            runPrompt(prompt, failure, [created](const std::optional<QDBusVariant> &result) {
                created(result ? std::optional(qvariant_cast<QDBusObjectPath>(result->variant()))
                               : std::nullopt);
            });
        },
        [done](Status status) { done(status, QByteArray()); });
}

// Removes the unlocked items of the key, as libsecret's clearing does: a locked one cannot be told
// apart from the user's other items without unlocking it.
void AsyncKeychain::clear(const QString &key, Then next, Failed failed)
{
    // Only unlocked matches are deleted and locked ones are left. An empty result goes straight to
    // next().
    search(
        keyQuery(key), deleteFailed,
        [this, next, failed](const Paths &unlocked, const Paths &) { deleteEach(unlocked, next, failed); },
        failed);
}

void AsyncKeychain::search(const QMap<QString, QString> &query, const QString &failure, Searched next,
                           Failed failed)
{
    call(
        Protocol::searchItems(query), failure, Status::failed,
        [failure, next, failed](const QDBusMessage &reply) {
            const std::optional<Protocol::Found> found = Protocol::found(reply);
            if (!found) {
                log(failure + QStringLiteral(" - the search answer could not be read"));
                failed(Status::failed);
                return;
            }
            // Results come split into unlocked and locked paths; callers choose which list to use.
            next(found->unlocked, found->locked);
        },
        failed);
}

// Deletes items one at a time, each through its own call and possible prompt, then recurses on the
// rest. For [a, b]: delete a (prompting if asked), then deleteEach([b]), then deleteEach([]) calls
// next().
void AsyncKeychain::deleteEach(Paths items, Then next, Failed failed)
{
    if (items.isEmpty()) {
        next();
        return;
    }
    const QDBusObjectPath item = items.takeFirst();
    call(
        Protocol::deleteItem(item), deleteFailed, Status::failed,
        [this, items, next, failed](const QDBusMessage &reply) {
            runPrompt(Protocol::promptOf(reply), deleteFailed,
                      [this, items, next, failed](const std::optional<QDBusVariant> &result) {
                          // A deletion that does not complete stops the chain; items already
                          // deleted stay deleted.
                          if (!result) {
                              failed(Status::failed);
                              return;
                          }
                          deleteEach(items, next, failed);
                      });
        },
        failed);
}

// The reference is only compared with item paths a search returns; it is never sent to the service
// as a path itself.
void AsyncKeychain::readReference(const QByteArray &reference, ReadDone done)
{
    const QPointer<AsyncKeychain> self(this);
    const ReadDone finished = [self, done](Status status, const std::optional<QByteArray> &data) {
        done(status, data);
        if (self)
            self->finishRequest();
    };
    enqueue([this, reference, finished] {
        const Failed failed = [finished](Status status) {
            finished(status, std::nullopt);
        };
        const auto named = [reference](const QDBusObjectPath &item) {
            return item.path().toUtf8() == reference;
        };
        // The collection is not used here. This first call only shows the service answers; if it
        // does not, the request ends as missing.
        withDefaultCollection(
            [this, named, finished, failed](const std::optional<QDBusObjectPath> &) {
                // Only items of this keychain's service are candidates, so a forged reference reads
                // nothing else.
                search(
                    serviceQuery(), searchFailed,
                    [this, named, finished, failed](const Paths &unlocked, const Paths &lockedItems) {
                        // An unlocked match is read at once and a locked one is unlocked through
                        // the prompt first. No match fails the request.
                        if (const auto item = std::find_if(unlocked.cbegin(), unlocked.cend(), named);
                            item != unlocked.cend()) {
                            loadSecret(*item, finished, failed);
                            return;
                        }
                        const auto locked = std::find_if(lockedItems.cbegin(), lockedItems.cend(), named);
                        if (locked == lockedItems.cend()) {
                            log(QStringLiteral("Secret Service has no item for the reference"));
                            failed(Status::failed);
                            return;
                        }
                        const QDBusObjectPath item = *locked;
                        unlock(
                            item, [this, item, finished, failed] { loadSecret(item, finished, failed); },
                            failed);
                    },
                    failed);
            },
            failed);
    });
}

// Opens a session for this read, fetches the secret through it and decrypts it with the cipher. A
// result without the item's path fails the request as undecryptable.
void AsyncKeychain::loadSecret(const QDBusObjectPath &item, ReadDone done, Failed failed)
{
    const QString failure = QStringLiteral("Secret Service could not read an item");
    withSession(
        [this, item, failure, done, failed] {
            call(
                Protocol::getSecrets({item}, m_session), failure, Status::failed,
                [this, item, failure, done, failed](const QDBusMessage &reply) {
                    const QMap<QString, QByteArray> secrets = Protocol::secrets(reply, *m_cipher);
                    const auto secret = secrets.constFind(item.path());
                    if (secret == secrets.cend()) {
                        log(failure + QStringLiteral(" - the secret could not be decrypted"));
                        failed(Status::failed);
                        return;
                    }
                    done(Status::ok, *secret);
                },
                failed);
        },
        failed);
}

void AsyncKeychain::readAll(ReadAllDone done)
{
    const QPointer<AsyncKeychain> self(this);
    const ReadAllDone finished = [self, done](Status status, const QMap<QString, QByteArray> &values) {
        done(status, values);
        if (self)
            self->finishRequest();
    };
    enqueue([this, finished] {
        const Failed failed = [finished](Status status) {
            finished(status, {});
        };
        // The query has no account, so every item of this service with synchronizable "false"
        // matches, whatever its key.
        QMap<QString, QString> query = serviceQuery();
        query.insert(QStringLiteral("synchronizable"), QStringLiteral("false"));
        const auto searchAll = [this, query, finished, failed](const QDBusObjectPath &) {
            search(
                query, searchFailed,
                [this, finished, failed](const Paths &items, const Paths &) {
                    // An empty search ends ok with an empty map and opens no session.
                    if (items.isEmpty()) {
                        finished(Status::ok, {});
                        return;
                    }
                    // A first start has nothing stored: no session, and no cipher to set up, before
                    // the first frame.
                    withSession(
                        [this, items, finished, failed] {
                            // All found items' secrets come in one GetSecrets call. Their keys
                            // then come one call per item.
                            call(
                                Protocol::getSecrets(items, m_session), searchFailed, Status::failed,
                                [this, items, finished, failed](const QDBusMessage &loaded) {
                                    collectKeys(items, Protocol::secrets(loaded, *m_cipher), {}, finished,
                                                failed);
                                },
                                failed);
                        },
                        failed);
                },
                failed);
        };
        // Under Unlocking::never, a locked collection ends the request as locked instead of
        // showing a prompt.
        withUnlockedDefaultCollection(Unlocking::never, searchAll, failed);
    });
}

// Keys come from each item's attributes, one call per item, in the order the search found them.
void AsyncKeychain::collectKeys(Paths items, QMap<QString, QByteArray> secrets,
                                QMap<QString, QByteArray> values, ReadAllDone done, Failed failed)
{
    // The accumulators are passed by value and moved along at each recursion; an empty list
    // returns the map gathered so far.
    if (items.isEmpty()) {
        done(Status::ok, values);
        return;
    }
    const QDBusObjectPath item = items.takeFirst();
    call(
        Protocol::itemAttributes(item), searchFailed, Status::failed,
        [this, item, items, secrets, values, done, failed](const QDBusMessage &reply) mutable {
            // Unreadable attributes or a missing account give an empty key, and that item is
            // skipped.
            const QString key = Protocol::attributesProperty(reply)
                                    .value_or(Protocol::Attributes())
                                    .value(QStringLiteral("account"));
            const auto secret = secrets.constFind(item.path());
            // A key written twice by an older client keeps its first item, as a lookup by key does.
            if (secret != secrets.cend() && !key.isEmpty() && !values.contains(key))
                values.insert(key, *secret);
            collectKeys(std::move(items), std::move(secrets), std::move(values), done, failed);
        },
        failed);
}

void AsyncKeychain::write(const QString &key, const std::optional<QByteArray> &value)
{
    const QPointer<AsyncKeychain> self(this);
    const bool removed = !value.has_value();
    // Reports through the written signal, not a callback. A null pointer here means the keychain
    // is gone, so there is no signal and no finishRequest().
    const auto finished = [self, key, removed](Status status) {
        if (!self)
            return;
        Q_EMIT self->written(key, removed, status);
        // Checked again because a slot connected to written may have destroyed the keychain.
        if (self)
            self->finishRequest();
    };
    if (value) {
        // A store() of its own would wait in the queue behind this request: the same steps, inline.
        enqueue([this, key, value, finished] {
            withUnlockedDefaultCollection(
                Unlocking::prompt,
                [this, key, value, finished](const QDBusObjectPath &collection) {
                    replaceItem(collection, key, *value,
                                [finished](Status status, const QByteArray &) { finished(status); });
                },
                finished);
        });
        return;
    }
    // Removal needs only that the service answers. clear() then deletes the key's unlocked items,
    // and finding none still ends ok.
    enqueue([this, key, finished] {
        withDefaultCollection(
            [this, key, finished](const std::optional<QDBusObjectPath> &) {
                clear(
                    key, [finished] { finished(Status::ok); }, finished);
            },
            finished);
    });
}

void AsyncKeychain::abandonPending()
{
    // Queued requests are dropped, and their callbacks are never called.
    m_queue.clear();
    // A running prompt is ended as if it had timed out. This is queued so the caller returns
    // first, and the path check skips it if that prompt has already ended or been replaced.
    if (!m_prompt.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, prompt = m_prompt] {
                if (m_prompt == prompt)
                    promptTimedOut();
            },
            Qt::QueuedConnection);
        return;
    }
    // Otherwise the current step fails with NoReply; with no step under way this does nothing.
    failStepLater(QDBusError(QDBusError::NoReply, QString()));
}

// Returns at once when nothing runs. Otherwise a local event loop runs until idle(), which comes
// only once the queue has drained, so requests enqueued meanwhile are waited for too.
void AsyncKeychain::finishPending()
{
    if (!m_running)
        return;
    QEventLoop loop;
    connect(this, &AsyncKeychain::idle, &loop, &QEventLoop::quit);
    loop.exec();
}
