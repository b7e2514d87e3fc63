#pragma once

#include "api/models/ServerModel.h"
#include "vpn/VPNManagerStatus.h"

#include <QtGlobal>

// What the coordinator and the orchestrator ask of the main screen. Held weakly: when the screen
// goes away (logout), nothing is called any more.
class GlobalVPNServiceDelegate
{
public:
    // The tunnel's status changed.
    virtual void vpnStatusDidChange(VPNManagerStatus status) = 0;

    // A server-list fetch has ended: show the current selected server and hide the progress overlay.
    virtual void serverListDidChange() = 0;

    // The server the location selector shows as selected.
    virtual void setSelectedLocationServer(const ServerModel &server) = 0;

    // A server-list fetch started while no server is cached: show the progress overlay (the core
    // never draws it itself).
    virtual void showServerListProgress() = 0;

    // No server list could be fetched and none is saved: say so (the fetch goes on retrying).
    virtual void serverListUnavailable() = 0;

protected:
    GlobalVPNServiceDelegate() = default;
    ~GlobalVPNServiceDelegate() = default;
    Q_DISABLE_COPY_MOVE(GlobalVPNServiceDelegate)
};
