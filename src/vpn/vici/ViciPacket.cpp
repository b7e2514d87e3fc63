/*
 * Answers, per packet type, whether a name and whether a message belong to it; cmdUnknown,
 * eventConfirm and eventUnknown have neither.
 */
#include "vpn/vici/ViciPacket.h"

bool ViciPacket::hasName(ViciPacketType type)
{
    return type == ViciPacketType::cmdRequest || type == ViciPacketType::eventRegister ||
           type == ViciPacketType::eventUnregister || type == ViciPacketType::event;
}

bool ViciPacket::hasMessage(ViciPacketType type)
{
    return type == ViciPacketType::cmdRequest || type == ViciPacketType::cmdResponse ||
           type == ViciPacketType::event;
}
