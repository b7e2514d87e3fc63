/*
 * Translates the system-side connection status into the application's status with one switch.
 */
#include "vpn/VPNStatusMapping.h"

namespace VPNStatusMapping {

std::optional<VPNManagerStatus> managerStatus(VPNConnectionStatus status)
{
    switch (status) {
    case VPNConnectionStatus::invalid:
        return std::nullopt;
    case VPNConnectionStatus::disconnected:
        return VPNManagerStatus::disconnected;
    case VPNConnectionStatus::connected:
        return VPNManagerStatus::connected;
    case VPNConnectionStatus::disconnecting:
        return VPNManagerStatus::disconnecting;
    case VPNConnectionStatus::reasserting:
        return VPNManagerStatus::reconnecting;
    case VPNConnectionStatus::connecting:
        break;
    }
    // connecting breaks out of the switch to reach this return. Any value no case names ends here
    // too, so an out-of-range status reads as connecting.
    return VPNManagerStatus::connecting;
}

} // namespace VPNStatusMapping
