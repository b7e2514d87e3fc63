#pragma once

#include "ping/SignalLevelType.h"

#include <QtGlobal>

// The measured signal level of one server, looked up by the server's id.
struct ServerPingModel
{
    qint64 id = 0;
    SignalLevelType signalLevel = SignalLevelType::none;

    friend bool operator==(const ServerPingModel &, const ServerPingModel &) = default;
};
