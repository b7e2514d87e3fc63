#pragma once

#include "vpn/vici/ViciMessage.h"

#include <QByteArray>

#include <cstdint>

// The packet kinds of the daemon's control protocol. Requests, event (un)registrations and events
// carry a name; requests, responses and events carry a message.
enum class ViciPacketType : std::uint8_t {
    cmdRequest = 0,
    cmdResponse = 1,
    cmdUnknown = 2,
    eventRegister = 3,
    eventUnregister = 4,
    eventConfirm = 5,
    eventUnknown = 6,
    event = 7,
};

struct ViciPacket
{
    ViciPacketType type = ViciPacketType::cmdRequest;
    QByteArray name;
    ViciMessage message;

    static bool hasName(ViciPacketType type);
    static bool hasMessage(ViciPacketType type);
};
