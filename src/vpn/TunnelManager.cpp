#include "vpn/TunnelManager.h"

#include "api/ServiceAddresses.h"

// A kill switch still lets the user sign in and fetch what a connect needs: the Ulvex service
// passes too. It passes also while the tunnel is wanted, so the block never changes between a
// disconnect and the next connect (a change takes it down for a moment); while the tunnel is up,
// its own policies carry that traffic anyway.
QStringList TunnelManager::blockExemptions(const std::optional<QString> &serverAddress, bool blockWhenOff)
{
    QStringList addresses;
    if (serverAddress)
        addresses.append(*serverAddress);
    if (blockWhenOff)
        addresses += ServiceAddresses::shared().addresses();
    return addresses;
}
