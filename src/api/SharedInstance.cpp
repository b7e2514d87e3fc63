#include "api/SharedInstance.h"

#include <QList>
#include <QMutex>
#include <QPointer>

namespace {

QMutex registryMutex;
QList<QPointer<QObject>> registry;

void deleteRegistered()
{
    QList<QPointer<QObject>> objects;
    {
        const QMutexLocker lock(&registryMutex);
        objects.swap(registry);
    }
    // Newest first: a service may use an older one (the authorised session uses the account service).
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        delete object->data();
    }
}

} // namespace

namespace SharedInstance {

void deleteBeforeApplicationEnds(QObject *object)
{
    const QMutexLocker lock(&registryMutex);
    if (registry.isEmpty()) {
        qAddPostRoutine(deleteRegistered);
    }
    registry.append(object);
}

} // namespace SharedInstance
