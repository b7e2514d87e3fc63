#include "NotificationCenter.h"

#include "NotificationNames.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

NotificationCenter &NotificationCenter::instance()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter()
{
    // Whichever thread asks first, the observers live on the application's thread.
    if (const QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

bool NotificationCenter::post(const QString &name)
{
    using Emitter = void (NotificationCenter::*)();
    static const std::pair<QLatin1StringView, Emitter> routes[] = {
        {NotificationName::vpnStatus, &NotificationCenter::vpnStatus},
        {NotificationName::newServerList, &NotificationCenter::newServerList},
        {NotificationName::didLogout, &NotificationCenter::didLogout},
        {NotificationName::newLog, &NotificationCenter::newLog},
        {NotificationName::newPings, &NotificationCenter::newPings},
        {NotificationName::unauthorized, &NotificationCenter::unauthorized},
        {NotificationName::blockTrafficWhenOff, &NotificationCenter::blockTrafficWhenOff},
    };
    for (const auto &[routeName, emitter] : routes) {
        if (name != routeName)
            continue;
        if (QThread::currentThread() == thread()) {
            (this->*emitter)();
        } else {
            // Observers come and go on the centre's thread: a signal emitted on another thread
            // could reach one while it is being destroyed.
            QMetaObject::invokeMethod(
                this, [this, emitter = emitter] { (this->*emitter)(); }, Qt::QueuedConnection);
        }
        return true;
    }
    return false;
}
