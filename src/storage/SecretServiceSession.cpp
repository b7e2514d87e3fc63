#include "storage/SecretServiceSession.h"

#include "diagnostics/LogService.h"
#include "storage/LibsecretSupport.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace LibsecretSupport;

// Cancels the session's calls when the bound passes. A watchdog thread waits for either the end
// of the session or the deadline; GCancellable may be cancelled from any thread.
class SecretServiceSession::Deadline final
{
    Q_DISABLE_COPY_MOVE(Deadline)

public:
    explicit Deadline(std::chrono::milliseconds bound)
        : m_cancellable(g_cancellable_new())
        , m_watchdog([this, bound] { watch(bound); })
    {}

    ~Deadline()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_finishedChanged.notify_one();
        m_watchdog.join();
        g_object_unref(m_cancellable);
    }

    GCancellable *cancellable() const { return m_cancellable; }

private:
    void watch(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(m_mutex);
        if (!m_finishedChanged.wait_for(lock, bound, [this] { return m_finished; }))
            g_cancellable_cancel(m_cancellable);
    }

    GCancellable *const m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    bool m_finished = false;
    std::thread m_watchdog;
};

SecretServiceSession::SecretServiceSession(std::unique_ptr<Deadline> deadline,
                                           std::shared_ptr<SecretServiceObject> service)
    : m_deadline(std::move(deadline))
    , m_service(std::move(service))
{}

SecretServiceSession::~SecretServiceSession() = default;

std::unique_ptr<SecretServiceSession> SecretServiceSession::open(std::chrono::milliseconds bound)
{
    auto deadline = std::make_unique<Deadline>(bound);
    GError *rawError = nullptr;
    auto service =
        adoptObject(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline->cancellable(), &rawError));
    const ErrorPointer error(rawError);
    if (!service) {
        logFailure("Secret Service unavailable", error.get());
        return nullptr;
    }
    return std::unique_ptr<SecretServiceSession>(
        new SecretServiceSession(std::move(deadline), std::move(service)));
}

std::optional<QList<SecretServiceSession::Item>> SecretServiceSession::search(const Attributes &attributes,
                                                                              bool loadSecrets)
{
    const auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
    GError *rawError = nullptr;
    GList *found =
        secret_service_search_sync(m_service.get(), &applicationSchema(), toHashTable(attributes).get(),
                                   flags, m_deadline->cancellable(), &rawError);
    const ErrorPointer error(rawError);
    if (error) {
        logFailure("Secret Service search failed", error.get());
        g_list_free_full(found, g_object_unref);
        return std::nullopt;
    }
    QList<Item> items;
    for (GList *node = found; node; node = node->next) {
        auto *item = static_cast<SecretItem *>(node->data);
        const HashTablePointer itemAttributes(secret_item_get_attributes(item));
        const ValuePointer secret(secret_item_get_secret(item));
        items.append(Item{adoptObject(item),
                          QString::fromUtf8(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item))),
                          fromHashTable(itemAttributes.get()),
                          static_cast<bool>(secret_item_get_locked(item)), fromSecretValue(secret.get())});
    }
    g_list_free(found); // the references moved into the items
    return items;
}

bool SecretServiceSession::defaultCollectionUnlocked()
{
    GError *rawError = nullptr;
    const auto collection = adoptObject(
        secret_collection_for_alias_sync(m_service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                         m_deadline->cancellable(), &rawError));
    const ErrorPointer error(rawError);
    if (error) {
        logFailure("Secret Service default collection unavailable", error.get());
        return false;
    }
    if (!collection) {
        log(QStringLiteral("Secret Service default collection unavailable - there is no default collection"));
        return false;
    }
    if (secret_collection_get_locked(collection.get())) {
        log(QStringLiteral("Secret Service default collection unavailable - the collection is locked"));
        return false;
    }
    return true;
}

bool SecretServiceSession::create(const Attributes &attributes, const QString &label,
                                  const QByteArray &secret)
{
    if (!defaultCollectionUnlocked())
        return false;
    GError *rawError = nullptr;
    const bool stored = secret_service_store_sync(
        m_service.get(), &applicationSchema(), toHashTable(attributes).get(), SECRET_COLLECTION_DEFAULT,
        label.toUtf8().constData(), toSecretValue(secret).get(), m_deadline->cancellable(), &rawError);
    const ErrorPointer error(rawError);
    if (!stored)
        logFailure("Secret Service could not store an item", error.get());
    return stored;
}

bool SecretServiceSession::replaceSecret(const Item &item, const QByteArray &secret)
{
    if (item.locked) {
        log(QStringLiteral("Secret Service could not update an item - the item is locked"));
        return false;
    }
    GError *rawError = nullptr;
    const bool replaced = secret_item_set_secret_sync(item.handle.get(), toSecretValue(secret).get(),
                                                      m_deadline->cancellable(), &rawError);
    const ErrorPointer error(rawError);
    if (!replaced)
        logFailure("Secret Service could not update an item", error.get());
    return replaced;
}

bool SecretServiceSession::remove(const Item &item)
{
    GError *rawError = nullptr;
    const bool removed = secret_item_delete_sync(item.handle.get(), m_deadline->cancellable(), &rawError);
    const ErrorPointer error(rawError);
    if (!removed)
        logFailure("Secret Service could not delete an item", error.get());
    return removed;
}
