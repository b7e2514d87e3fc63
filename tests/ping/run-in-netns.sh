#!/bin/sh
# Runs a test inside a private network namespace in which ping sockets are allowed, so real ICMP
# echo never leaves the machine and the host's sysctls stay untouched. Inside, 192.0.2.0/24 (a
# documentation range) is routed to the loopback device, where nothing answers it.
# Without the rights to create the namespace the test runs as it is and skips what it cannot do.
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
    exec unshare --net sh -c '
        ip link set lo up &&
        sysctl -q -w net.ipv4.ping_group_range="0 2147483647" &&
        ip route add 192.0.2.0/24 dev lo &&
        ULVEX_PING_NETNS=1 exec "$@"' run-in-netns "$@"
fi
exec "$@"
