#pragma once

#include "api/models/ServerConfigModel.h"
#include "api/models/ServerModel.h"

// A server and its tunnel credentials, handed from the orchestrator to the tunnel manager.
class VPNSettings final
{
public:
    ServerModel server;
    ServerConfigModel config;
};
