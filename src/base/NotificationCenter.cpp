#include "NotificationCenter.h"

#include "NotificationNames.h"

#include <QString>

NotificationCenter &NotificationCenter::instance()
{
    static NotificationCenter center;
    return center;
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
        if (name == routeName) {
            (this->*emitter)();
            return true;
        }
    }
    return false;
}
