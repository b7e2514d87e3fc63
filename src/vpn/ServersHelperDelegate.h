#pragma once

#include <QtGlobal>

class ServersHelper;
class VPNHelperDelegate;

// What the server list manager asks of its owner, the orchestrator.
class ServersHelperDelegate
{
public:
    // A fetch has ended with a list to show (the fresh one or the cached one).
    virtual void didFetchServers() = 0;

    // The orchestrator's current server list manager (the one that fetches again).
    virtual ServersHelper *serversHelper() const = 0;

    // The coordinator; null when it is gone.
    virtual VPNHelperDelegate *delegate() const = 0;

protected:
    ServersHelperDelegate() = default;
    ~ServersHelperDelegate() = default;
    Q_DISABLE_COPY_MOVE(ServersHelperDelegate)
};
