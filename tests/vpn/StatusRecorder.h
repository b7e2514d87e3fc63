#pragma once

#include "vpn/VPNManagerDelegate.h"

#include <QList>
#include <QObject>

// The tunnel manager's delegate in the tests: keeps every status it reports, in order, and signals
// each one.
class StatusRecorder final : public QObject, public VPNManagerDelegate
{
    Q_OBJECT

public:
    void didReceiveStatus(VPNManagerStatus status) override
    {
        statuses.append(status);
        Q_EMIT received(status);
    }

    void didFailToConnect(const TunnelFailure &failure) override
    {
        failures.append(failure);
        Q_EMIT failed(failure);
    }

    QList<VPNManagerStatus> statuses;
    QList<TunnelFailure> failures;

Q_SIGNALS:
    void received(VPNManagerStatus status);
    void failed(const TunnelFailure &failure);
};
