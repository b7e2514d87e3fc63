#pragma once

#include "api/models/ServerModel.h"

#include <QList>
#include <QtGlobal>

class GlobalVPNServiceDelegate;

// What the orchestrator and its server list manager reach through their owner, the coordinator.
class VPNHelperDelegate
{
public:
    // The main screen; null when it is gone or was never set.
    virtual GlobalVPNServiceDelegate *delegate() const = 0;

    // The cached servers in the order the screens show them.
    virtual QList<ServerModel> servers() const = 0;

    // Brings the tunnel to the newly selected server.
    virtual void applySelectedServer() = 0;

protected:
    VPNHelperDelegate() = default;
    ~VPNHelperDelegate() = default;
    Q_DISABLE_COPY_MOVE(VPNHelperDelegate)
};
