#pragma once

#include "vpn/VPNConnectionStatus.h"
#include "vpn/VPNManagerStatus.h"

#include <optional>

// The one mapping from the tunnel's status on the system side to the application's status, for
// every backend.
namespace VPNStatusMapping {

// Reasserting (a tunnel that was up, wanted, and down now) is reconnecting; every value outside the
// enumeration counts as connecting; `invalid` (there is no profile) maps to nothing: the orchestrator
// is not told.
std::optional<VPNManagerStatus> managerStatus(VPNConnectionStatus status);

} // namespace VPNStatusMapping
