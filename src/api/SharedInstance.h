#pragma once

#include <QCoreApplication>
#include <QObject>

// Process-wide service objects: created on first use on the application's thread and deleted while
// the application object still exists, so their network managers shut down cleanly (deleting them
// as the application's children would run after the application is gone).
namespace SharedInstance {

void deleteBeforeApplicationEnds(QObject *object);

// Creates the object with `make`, moves it to the application's thread and registers its deletion.
template <typename T, typename Make>
T *create(Make make)
{
    T *object = make();
    object->moveToThread(QCoreApplication::instance()->thread());
    deleteBeforeApplicationEnds(object);
    return object;
}

} // namespace SharedInstance
