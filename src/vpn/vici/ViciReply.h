#pragma once

#include "vpn/vici/ViciMessage.h"

#include <QList>
#include <QString>

// The result of one command: the response message, or why there is none.
struct ViciReply
{
    bool ok = false;
    QString error;
    ViciMessage message;
    // Events the daemon streamed on the command connection while the command ran (list-sas).
    QList<ViciMessage> streamed;
};
