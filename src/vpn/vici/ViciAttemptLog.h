#pragma once

#include "vpn/TunnelFailure.h"

#include <QByteArray>

#include <optional>

// The IKE daemon tells why an attempt failed only in its log: its tunnel events say no more than
// that the SA went down while connecting. These are the log lines (level 1, which the daemon sends
// to every control-socket listener) that name the reason and which side refused.
class ViciAttemptLog final
{
public:
    ViciAttemptLog() = delete;

    // The failure a log line names; nothing for every other line.
    static std::optional<TunnelFailure> failureFrom(const QByteArray &line);
};
