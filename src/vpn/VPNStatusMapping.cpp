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
    case VPNConnectionStatus::connecting:
    case VPNConnectionStatus::reasserting:
        break;
    }
    return VPNManagerStatus::connecting;
}

} // namespace VPNStatusMapping
