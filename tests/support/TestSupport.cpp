/*
 * Thin helpers for tests over QFile, libsecret, the session store's load signal and the client's
 * log. None of them keeps state between calls.
 */
#include "TestSupport.h"

#include "diagnostics/LogService.h"
#include "storage/UserDataManager.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringList>

#include <algorithm>
#include <libsecret/secret.h>

namespace TestSupport {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool lockDefaultKeyring()
{
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    if (!service)
        return false;
    SecretCollection *collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, nullptr);
    GList *objects = g_list_append(nullptr, collection);
    // The call returns how many objects it locked, so 1 means the single default collection was
    // locked.
    const int locked = secret_service_lock_sync(service, objects, nullptr, nullptr, nullptr);
    g_list_free(objects);
    if (collection)
        g_object_unref(collection);
    g_object_unref(service);
    return locked == 1;
}

bool waitUntilLoaded(UserDataManager &session)
{
    // A load that finished before the spy existed has already emitted its signal, so it is checked
    // first.
    if (session.isLoaded())
        return true;
    // Waits three times the count of the store's load bound, in milliseconds: a count of 5000
    // gives 15000 ms. The final isLoaded() still counts a load that completed when the wait ran
    // out.
    QSignalSpy loaded(&session, &UserDataManager::loaded);
    // The store ends the load itself within its bound; the margin is for a busy machine.
    return loaded.wait(static_cast<int>(UserDataManager::defaultLoadBound.count()) * 3) || session.isLoaded();
}

bool logsContain(const QString &text)
{
    const QStringList lines = LogService::instance().logs();
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString &line) { return line.contains(text); });
}

} // namespace TestSupport
