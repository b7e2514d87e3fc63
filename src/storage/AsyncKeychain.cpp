#include "storage/AsyncKeychain.h"

#include "diagnostics/LogService.h"
#include "storage/KeychainItemAccessibility.h"
#include "storage/LibsecretSupport.h"

#include <QEventLoop>
#include <QPointer>

using namespace LibsecretSupport;

namespace {

using Finish = std::function<void(GObject *source, GAsyncResult *result)>;

void onReady(GObject *source, GAsyncResult *result, gpointer data)
{
    const std::unique_ptr<Finish> finish(static_cast<Finish *>(data));
    (*finish)(source, result);
}

// GIO calls the ready callback exactly once, also after a cancellation, and the callback takes
// the continuation back into a unique_ptr there.
gpointer continuation(Finish finish)
{
    return std::make_unique<Finish>(std::move(finish)).release();
}

struct ItemListDeleter
{
    void operator()(GList *items) const { g_list_free_full(items, g_object_unref); }
};
using ItemListPointer = std::unique_ptr<GList, ItemListDeleter>;

} // namespace

AsyncKeychain::AsyncKeychain(QString serviceName, std::optional<QString> accessGroup, QObject *parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
    , m_accessGroup(std::move(accessGroup))
{
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        if (m_cancellable)
            g_cancellable_cancel(m_cancellable);
    });
}

AsyncKeychain::~AsyncKeychain()
{
    // A pending call still completes, as cancelled, and finds this object gone.
    if (m_cancellable) {
        g_cancellable_cancel(m_cancellable);
        g_object_unref(m_cancellable);
    }
}

void AsyncKeychain::setBounds(std::chrono::milliseconds step, std::chrono::milliseconds prompt)
{
    m_stepBound = step;
    m_promptBound = prompt;
}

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

QMap<QString, QString> AsyncKeychain::serviceQuery() const
{
    QMap<QString, QString> query{{QStringLiteral("service"), m_serviceName}};
    if (m_accessGroup)
        query.insert(QStringLiteral("access_group"), *m_accessGroup);
    return query;
}

QMap<QString, QString> AsyncKeychain::keyQuery(const QString &key) const
{
    QMap<QString, QString> query = serviceQuery();
    query.insert(QStringLiteral("account"), key);
    query.insert(QStringLiteral("synchronizable"), QStringLiteral("false"));
    return query;
}

void AsyncKeychain::enqueue(std::function<void()> start)
{
    m_queue.push_back(std::move(start));
    if (m_running)
        return;
    m_running = true;
    const std::function<void()> next = std::move(m_queue.front());
    m_queue.pop_front();
    next();
}

void AsyncKeychain::finishRequest()
{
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

GCancellable *AsyncKeychain::beginStep(std::chrono::milliseconds bound)
{
    m_cancellable = g_cancellable_new();
    m_stepTimer.start(bound);
    return m_cancellable;
}

void AsyncKeychain::endStep()
{
    m_stepTimer.stop();
    g_clear_object(&m_cancellable);
}

void AsyncKeychain::withService(std::function<void(const Service &service)> next, Failed failed)
{
    const QPointer<AsyncKeychain> self(this);
    secret_service_get(SECRET_SERVICE_OPEN_SESSION, beginStep(m_stepBound), onReady,
                       continuation([self, next, failed](GObject *, GAsyncResult *result) {
                           GError *rawError = nullptr;
                           const Service service = adoptObject(secret_service_get_finish(result, &rawError));
                           const ErrorPointer error(rawError);
                           if (!self)
                               return;
                           self->endStep();
                           if (!service) {
                               logFailure("Secret Service unavailable", error.get());
                               failed(Status::missing);
                               return;
                           }
                           next(service);
                       }));
}

void AsyncKeychain::withUnlockedDefaultCollection(const Service &service, Unlocking unlocking, Then next,
                                                  Failed failed)
{
    const QPointer<AsyncKeychain> self(this);
    secret_collection_for_alias(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, beginStep(m_stepBound), onReady,
        continuation([self, service, unlocking, next, failed](GObject *, GAsyncResult *result) {
            GError *rawError = nullptr;
            const auto collection = adoptObject(secret_collection_for_alias_finish(result, &rawError));
            const ErrorPointer error(rawError);
            if (!self)
                return;
            self->endStep();
            if (error) {
                logFailure("Secret Service default collection unavailable", error.get());
                failed(Status::failed);
                return;
            }
            if (!collection) {
                log(QStringLiteral(
                    "Secret Service default collection unavailable - there is no default collection"));
                failed(Status::missing);
                return;
            }
            if (!secret_collection_get_locked(collection.get())) {
                next();
                return;
            }
            if (unlocking == Unlocking::never) {
                log(QStringLiteral(
                    "Secret Service default collection unavailable - the collection is locked"));
                failed(Status::locked);
                return;
            }
            self->unlock(service, collection.get(), next, failed);
        }));
}

void AsyncKeychain::unlock(const Service &service, void *object, Then next, Failed failed)
{
    log(QStringLiteral("Secret Service collection is locked - asking the user to unlock it"));
    const QPointer<AsyncKeychain> self(this);
    GList *const objects = g_list_append(nullptr, object);
    // Held until the answer: the call refers to the object while the prompt is open.
    const auto held = adoptObject(static_cast<GObject *>(g_object_ref(object)));
    // The user may take a while to answer the service's prompt.
    secret_service_unlock(
        service.get(), objects, beginStep(m_promptBound), onReady,
        continuation([self, service, held, next, failed](GObject *, GAsyncResult *result) {
            GError *rawError = nullptr;
            GList *unlocked = nullptr;
            const gint count = secret_service_unlock_finish(service.get(), result, &unlocked, &rawError);
            const ItemListPointer unlockedObjects(unlocked);
            const ErrorPointer error(rawError);
            if (!self)
                return;
            self->endStep();
            if (count > 0) {
                log(QStringLiteral("Secret Service collection unlocked"));
                next();
                return;
            }
            if (error)
                logFailure("Secret Service collection stayed locked", error.get());
            else
                log(QStringLiteral("Secret Service collection stayed locked - the prompt was dismissed"));
            failed(Status::locked);
        }));
    g_list_free(objects);
}

void AsyncKeychain::store(const QString &key, const QByteArray &value, StoreDone done)
{
    const QPointer<AsyncKeychain> self(this);
    const StoreDone finished = [self, done](Status status, const QByteArray &reference) {
        done(status, reference);
        if (self)
            self->finishRequest();
    };
    enqueue([this, key, value, finished] {
        const Failed failed = [finished](Status status) {
            finished(status, QByteArray());
        };
        withService(
            [this, key, value, finished, failed](const Service &service) {
                withUnlockedDefaultCollection(
                    service, Unlocking::prompt,
                    [this, service, key, value, finished] { replaceItem(service, key, value, finished); },
                    failed);
            },
            failed);
    });
}

// The item of a key is unique whatever its accessibility: every earlier one goes first.
void AsyncKeychain::replaceItem(const Service &service, const QString &key, const QByteArray &value,
                                StoreDone done)
{
    const QPointer<AsyncKeychain> self(this);
    secret_service_clear(
        service.get(), &applicationSchema(), toHashTable(keyQuery(key)).get(), beginStep(m_stepBound),
        onReady, continuation([self, service, key, value, done](GObject *, GAsyncResult *result) {
            GError *rawError = nullptr;
            secret_service_clear_finish(service.get(), result, &rawError); // false also when none matched
            const ErrorPointer error(rawError);
            if (!self)
                return;
            self->endStep();
            if (error) {
                logFailure("Secret Service could not delete an item", error.get());
                done(Status::failed, QByteArray());
                return;
            }
            QMap<QString, QString> attributes = self->keyQuery(key);
            attributes.insert(QStringLiteral("accessibility"), KeychainItemAccessibilities::attributeValue(
                                                                   KeychainItemAccessibility::whenUnlocked));
            const QString label = self->m_serviceName + QStringLiteral(" (") + key + QLatin1Char(')');
            const QPointer<AsyncKeychain> keychain = self;
            secret_service_store(
                service.get(), &applicationSchema(), toHashTable(attributes).get(), SECRET_COLLECTION_DEFAULT,
                label.toUtf8().constData(), toSecretValue(value).get(), self->beginStep(self->m_stepBound),
                onReady, continuation([keychain, service, key, done](GObject *, GAsyncResult *stored) {
                    GError *rawStoreError = nullptr;
                    const bool ok = secret_service_store_finish(service.get(), stored, &rawStoreError);
                    const ErrorPointer storeError(rawStoreError);
                    if (!keychain)
                        return;
                    keychain->endStep();
                    if (!ok) {
                        logFailure("Secret Service could not store an item", storeError.get());
                        done(Status::failed, QByteArray());
                        return;
                    }
                    keychain->findReference(service, key, done);
                }));
        }));
}

void AsyncKeychain::findReference(const Service &service, const QString &key, StoreDone done)
{
    const QPointer<AsyncKeychain> self(this);
    secret_service_search(
        service.get(), &applicationSchema(), toHashTable(keyQuery(key)).get(), SECRET_SEARCH_ALL,
        beginStep(m_stepBound), onReady, continuation([self, service, done](GObject *, GAsyncResult *result) {
            GError *rawError = nullptr;
            const ItemListPointer items(secret_service_search_finish(service.get(), result, &rawError));
            const ErrorPointer error(rawError);
            if (!self)
                return;
            self->endStep();
            if (error || !items) {
                logFailure("Secret Service search failed", error.get());
                done(Status::failed, QByteArray());
                return;
            }
            done(Status::ok, QByteArray(g_dbus_proxy_get_object_path(G_DBUS_PROXY(items->data))));
        }));
}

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
        withService(
            [this, reference, finished, failed](const Service &service) {
                const QPointer<AsyncKeychain> keychain(this);
                // Only items of this keychain's service are candidates, so a forged reference reads
                // nothing else.
                const auto flags =
                    static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
                secret_service_search(
                    service.get(), &applicationSchema(), toHashTable(serviceQuery()).get(), flags,
                    beginStep(m_stepBound), onReady,
                    continuation(
                        [keychain, service, reference, finished, failed](GObject *, GAsyncResult *result) {
                            GError *rawError = nullptr;
                            const ItemListPointer items(
                                secret_service_search_finish(service.get(), result, &rawError));
                            const ErrorPointer error(rawError);
                            if (!keychain)
                                return;
                            keychain->endStep();
                            if (error) {
                                logFailure("Secret Service search failed", error.get());
                                failed(Status::failed);
                                return;
                            }
                            SecretItem *match = nullptr;
                            for (GList *node = items.get(); node && !match; node = node->next) {
                                if (reference == g_dbus_proxy_get_object_path(G_DBUS_PROXY(node->data)))
                                    match = static_cast<SecretItem *>(node->data);
                            }
                            if (!match) {
                                log(QStringLiteral("Secret Service has no item for the reference"));
                                failed(Status::failed);
                                return;
                            }
                            if (!secret_item_get_locked(match)) {
                                const ValuePointer secret(secret_item_get_secret(match));
                                finished(Status::ok, fromSecretValue(secret.get()));
                                return;
                            }
                            const auto item = adoptObject(static_cast<SecretItem *>(g_object_ref(match)));
                            keychain->unlock(
                                service, item.get(),
                                [keychain, item, finished, failed] {
                                    keychain->loadSecret(item, finished, failed);
                                },
                                failed);
                        }));
            },
            failed);
    });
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
        withService(
            [this, finished, failed](const Service &service) {
                withUnlockedDefaultCollection(
                    service, Unlocking::never,
                    [this, service, finished, failed] { searchAll(service, finished, failed); }, failed);
            },
            failed);
    });
}

void AsyncKeychain::searchAll(const Service &service, ReadAllDone done, Failed failed)
{
    QMap<QString, QString> query = serviceQuery();
    query.insert(QStringLiteral("synchronizable"), QStringLiteral("false"));
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
    const QPointer<AsyncKeychain> self(this);
    secret_service_search(
        service.get(), &applicationSchema(), toHashTable(query).get(), flags, beginStep(m_stepBound), onReady,
        continuation([self, service, done, failed](GObject *, GAsyncResult *result) {
            GError *rawError = nullptr;
            const ItemListPointer items(secret_service_search_finish(service.get(), result, &rawError));
            const ErrorPointer error(rawError);
            if (!self)
                return;
            self->endStep();
            if (error) {
                logFailure("Secret Service search failed", error.get());
                failed(Status::failed);
                return;
            }
            QMap<QString, QByteArray> values;
            for (GList *node = items.get(); node; node = node->next) {
                auto *const item = static_cast<SecretItem *>(node->data);
                const HashTablePointer attributes(secret_item_get_attributes(item));
                const QString key = fromHashTable(attributes.get()).value(QStringLiteral("account"));
                const ValuePointer secret(secret_item_get_secret(item));
                // A key written twice by an older client keeps its first item, as a lookup by key does.
                if (const std::optional<QByteArray> data = fromSecretValue(secret.get());
                    data && !key.isEmpty() && !values.contains(key))
                    values.insert(key, *data);
            }
            done(Status::ok, values);
        }));
}

void AsyncKeychain::loadSecret(const std::shared_ptr<SecretItemObject> &item, ReadDone done, Failed failed)
{
    const QPointer<AsyncKeychain> self(this);
    secret_item_load_secret(item.get(), beginStep(m_stepBound), onReady,
                            continuation([self, item, done, failed](GObject *, GAsyncResult *result) {
                                GError *rawError = nullptr;
                                const bool loaded =
                                    secret_item_load_secret_finish(item.get(), result, &rawError);
                                const ErrorPointer error(rawError);
                                if (!self)
                                    return;
                                self->endStep();
                                if (!loaded) {
                                    logFailure("Secret Service could not read an item", error.get());
                                    failed(Status::failed);
                                    return;
                                }
                                const ValuePointer secret(secret_item_get_secret(item.get()));
                                done(Status::ok, fromSecretValue(secret.get()));
                            }));
}

void AsyncKeychain::write(const QString &key, const std::optional<QByteArray> &value)
{
    const QPointer<AsyncKeychain> self(this);
    const bool removed = !value.has_value();
    const auto finished = [self, key, removed](Status status) {
        if (!self)
            return;
        Q_EMIT self->written(key, removed, status);
        if (self)
            self->finishRequest();
    };
    if (value) {
        // A store() of its own would wait in the queue behind this request: the same steps, inline.
        enqueue([this, key, value, finished] {
            withService(
                [this, key, value, finished](const Service &service) {
                    withUnlockedDefaultCollection(
                        service, Unlocking::prompt,
                        [this, service, key, value, finished] {
                            replaceItem(service, key, *value,
                                        [finished](Status status, const QByteArray &) { finished(status); });
                        },
                        finished);
                },
                finished);
        });
        return;
    }
    enqueue([this, key, finished] {
        withService(
            [this, key, finished](const Service &service) {
                const QPointer<AsyncKeychain> keychain(this);
                secret_service_clear(
                    service.get(), &applicationSchema(), toHashTable(keyQuery(key)).get(),
                    beginStep(m_stepBound), onReady,
                    continuation([keychain, service, finished](GObject *, GAsyncResult *result) {
                        GError *rawError = nullptr;
                        // False also when no item matched.
                        secret_service_clear_finish(service.get(), result, &rawError);
                        const ErrorPointer error(rawError);
                        if (!keychain)
                            return;
                        keychain->endStep();
                        if (error)
                            logFailure("Secret Service could not delete an item", error.get());
                        finished(error ? Status::failed : Status::ok);
                    }));
            },
            finished);
    });
}

void AsyncKeychain::abandonPending()
{
    m_queue.clear();
    if (m_cancellable)
        g_cancellable_cancel(m_cancellable);
}

void AsyncKeychain::finishPending()
{
    if (!m_running)
        return;
    QEventLoop loop;
    connect(this, &AsyncKeychain::idle, &loop, &QEventLoop::quit);
    loop.exec();
}
