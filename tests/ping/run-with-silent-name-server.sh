#!/bin/sh
# run-with-silent-name-server.sh RESOLV_CONF COMMAND [ARGS...]
# Runs COMMAND in a network and mount namespace of its own whose resolver configuration is
# RESOLV_CONF, naming a server in 192.0.2.0/24: that range is routed to the loopback device, where
# nothing answers, so every DNS query waits for the resolver's timeout, as on a network that filters
# DNS. Ping sockets are allowed and the loopback range answers as usual. Needs root.
resolv_conf=$1
shift
exec unshare --net --mount sh -c '
    ip link set lo up &&
    sysctl -q -w net.ipv4.ping_group_range="0 2147483647" &&
    ip route add 192.0.2.0/24 dev lo &&
    mount --bind "$0" /etc/resolv.conf &&
    exec "$@"' "$resolv_conf" "$@"
