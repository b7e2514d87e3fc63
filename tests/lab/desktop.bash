# The VPN lab's desktop: a third network namespace that stands for a Linux desktop, where
# NetworkManager with its strongSwan plugin (charon-nm) runs the tunnel for an unprivileged user.
# Sourced by tests/lab/lab, which provides prefix, lab_dir, say, die, wait_for, process_gone and
# the server namespace.
#
# The desktop has its own veth to the server namespace (10.251.1.2/24 and fd51:1::2/64, the server
# side 10.251.1.1/24 and fd51:1::1/64; fd51:2::1 beyond it), so nothing of it touches the VICI client namespace. Inside a private mount and UTS
# namespace it runs what a desktop has and the lab has not: a system bus of its own (no activation,
# nothing else starts), polkitd, udevd (without udev every device stays unmanaged) and
# NetworkManager, which starts charon-nm itself. /run, /dev, the NetworkManager and udev folders,
# /etc/passwd and /etc/group, /etc/strongswan.conf, /etc/resolv.conf and polkit's rules folder are
# the desktop's own: nothing of the host's daemons or devices can be reached from inside.
#
# Users, known inside only: "ulvex-lab" (in group netdev, which the lab's polkit rule grants what
# an active desktop session has) and "ulvex-guest" (not in netdev: NetworkManager refuses it).
# /run/ulvex-lab inside holds what the users may read of the lab: lab.env as a user sees it, the
# lab CA, the EAP password, and the control FIFO (see desktop_serve_control).

desktop_ns=${prefix}-desktop
desktop_dir=$lab_dir/desktop
desktop_ip=10.251.1.2
desktop_gateway=10.251.1.1
# IPv6 on the same link, so that what the desktop sends over IPv6 can be seen too, and an IPv6
# "internet" address beyond it on the server.
desktop_ip6=fd51:1::2
desktop_gateway6=fd51:1::1
desktop_internet6=fd51:2::1
desktop_link=veth-desktop
desktop_server_link=veth-to-desktop
# Where the users' view of the lab is mounted inside the desktop.
desktop_share=/run/ulvex-lab
lab_user=ulvex-lab
lab_uid=61234
guest_user=ulvex-guest
guest_uid=61235
# NetworkManager's base connection on the desktop's link: what a desktop's wired connection is.
desktop_base_uuid=4f6c1b9e-2d8a-4c53-9e1f-7a0b5c3d2e10

network_manager_binary=/usr/sbin/NetworkManager
charon_nm_binary=/usr/lib/ipsec/charon-nm
polkitd_binary=/usr/lib/polkit-1/polkitd
udevd_binary=/lib/systemd/systemd-udevd

desktop_require() {
    local tool
    for tool in "$network_manager_binary" "$charon_nm_binary" "$polkitd_binary" "$udevd_binary" \
        /usr/bin/dbus-daemon /usr/bin/nmcli /usr/bin/nsenter /usr/bin/setpriv; do
        [[ -x $tool ]] || die "$tool missing (see scripts/install-deps)"
    done
    [[ -f /usr/lib/NetworkManager/VPN/nm-strongswan-service.name ]] ||
        die "NetworkManager's strongSwan plugin missing (package network-manager-strongswan)"
}

# The process that holds the desktop's namespaces, when it is still the one we started.
desktop_holder_pid() {
    local pid
    [[ -f $desktop_dir/holder.pid ]] || return 1
    pid=$(<"$desktop_dir/holder.pid")
    [[ $pid =~ ^[0-9]+$ && -r /proc/$pid/cmdline ]] || return 1
    [[ $(ip netns identify "$pid" 2>/dev/null) == "$desktop_ns" ]] || return 1
    echo "$pid"
}

# Runs a command inside the desktop (its network, mount and UTS namespaces), as root.
in_desktop() {
    local holder
    holder=$(desktop_holder_pid) || die "the desktop is not up"
    nsenter --target "$holder" --mount --net --uts -- "$@"
}

desktop_users() {
    local netdev_line
    cp /etc/passwd "$desktop_dir/passwd"
    printf '%s:x:%d:%d:Ulvex lab user:/home/%s:/bin/sh\n' "$lab_user" "$lab_uid" "$lab_uid" "$lab_user" \
        >>"$desktop_dir/passwd"
    printf '%s:x:%d:%d:Ulvex lab guest:/home/%s:/bin/sh\n' "$guest_user" "$guest_uid" "$guest_uid" \
        "$guest_user" >>"$desktop_dir/passwd"
    netdev_line=$(grep '^netdev:' /etc/group || echo "netdev:x:61200:")
    grep -v '^netdev:' /etc/group >"$desktop_dir/group"
    # Members follow the last colon, comma-separated.
    if [[ $netdev_line == *: ]]; then
        echo "$netdev_line$lab_user" >>"$desktop_dir/group"
    else
        echo "$netdev_line,$lab_user" >>"$desktop_dir/group"
    fi
    printf '%s:x:%d:\n%s:x:%d:\n' "$lab_user" "$lab_uid" "$guest_user" "$guest_uid" >>"$desktop_dir/group"
}

# Debian's packaged system bus configuration, made to run in the foreground without activation
# (nothing but the lab's daemons may start) and without syslog.
desktop_bus_config() {
    sed -e '/<fork\/>/d' -e '/<standard_system_servicedirs\/>/d' -e '/<servicehelper>/d' \
        -e '/<pidfile>/d' -e '/<syslog\/>/d' \
        -e 's|<includedir>system.d</includedir>|<includedir>/usr/share/dbus-1/system.d</includedir>|' \
        /usr/share/dbus-1/system.conf >"$desktop_dir/dbus-system.conf"
    grep -q '<includedir>/usr/share/dbus-1/system.d</includedir>' "$desktop_dir/dbus-system.conf" ||
        die "unexpected /usr/share/dbus-1/system.conf"
}

desktop_network_manager_config() {
    mkdir -p "$desktop_dir/etc-nm/system-connections" "$desktop_dir/etc-nm/conf.d" "$desktop_dir/etc-nm/VPN" \
        "$desktop_dir/var-lib-nm"
    cat >"$desktop_dir/etc-nm/NetworkManager.conf" <<EOF
# NetworkManager of the Ulvex VPN lab's desktop (generated by tests/lab/lab)
[main]
plugins=keyfile
# The desktop shares the host's /etc/resolv.conf file system: never write it.
dns=none
rc-manager=unmanaged
hostname-mode=none
no-auto-default=*
auth-polkit=true

[connectivity]
enabled=false

[logging]
level=INFO
domains=DEFAULT,VPN:DEBUG,VPN_PLUGIN:DEBUG,AGENTS:DEBUG

# udev marks veth links unmanaged; the desktop's link stands for its wired network.
[device-lab-link]
match-device=interface-name:$desktop_link
managed=1
EOF
    umask 077
    cat >"$desktop_dir/etc-nm/system-connections/ulvex-lab-network.nmconnection" <<EOF
[connection]
id=ulvex-lab-network
uuid=$desktop_base_uuid
type=ethernet
interface-name=$desktop_link
autoconnect=true

[ethernet]

[ipv4]
method=manual
address1=$desktop_ip/24,$desktop_gateway

[ipv6]
method=manual
address1=$desktop_ip6/64,$desktop_gateway6
EOF
    umask 022
}

# Debian's packaged configuration, as every charon-nm on Debian reads it, plus what the lab needs:
#   - kernel-libipsec: the lab's kernel has no ESP, so ESP runs in user space over a TUN device.
#     charon-nm reads no modular plugin list, only charon-nm.load, whose default is the list built
#     into the binary: that list again with kernel-libipsec before kernel-netlink (the first
#     plugin that offers the IPsec interface serves it).
#   - shorter retransmissions: when the network goes, NetworkManager stops the tunnel and charon-nm
#     blocks (answering NetworkManager nothing) until its goodbye to the unreachable server has
#     run out of retransmissions, some 165 s with the defaults; here 22 s, which still outlasts
#     the client's 20 s activation bound, so a silent server remains NetworkManager's timeout.
#   - a log file of its own, for post-mortems.
desktop_strongswan_config() {
    local built_in
    built_in=$(strings "$charon_nm_binary" | grep -m 1 -E '(^| )kernel-netlink( |$)' || true)
    [[ $built_in == *eap-mschapv2* && $built_in == *kernel-netlink* ]] ||
        die "cannot read charon-nm's built-in plugin list"
    {
        cat /etc/strongswan.conf
        cat <<EOF

# The Ulvex VPN lab's additions (generated by tests/lab/lab)
charon-nm {
    load = ${built_in/kernel-netlink/kernel-libipsec kernel-netlink}
    retransmit_tries = 4
    retransmit_timeout = 2.0
    retransmit_base = 1.4
    filelog {
        lab {
            path = $lab_dir/charon-nm.log
            time_format = %H:%M:%S
            default = 1
            ike = 2
            cfg = 2
            flush_line = yes
        }
    }
}
EOF
    } >"$desktop_dir/strongswan.conf"
}

desktop_files() {
    rm -rf "$desktop_dir"
    mkdir -p "$desktop_dir"/{udev-rules,empty,polkit-rules,home/"$lab_user",home/"$guest_user",share}
    chown "$lab_uid:$lab_uid" "$desktop_dir/home/$lab_user"
    chown "$guest_uid:$guest_uid" "$desktop_dir/home/$guest_user"
    desktop_users
    desktop_bus_config
    desktop_network_manager_config
    desktop_strongswan_config
    # Only NetworkManager's own rules: udevd inside must not run the host's rules for anything.
    cp /usr/lib/udev/rules.d/84-nm-drivers.rules /usr/lib/udev/rules.d/85-nm-unmanaged.rules \
        "$desktop_dir/udev-rules/"
    cp "$lab_source_dir/networkmanager/49-ulvex-lab.rules" "$desktop_dir/polkit-rules/"
    : >"$desktop_dir/resolv.conf"
    # The users' view of the lab; the control FIFO only they (and root) may write.
    cp "$lab_dir/pki/ca.pem" "$desktop_dir/share/ca.pem"
    install -m 0640 -g "$lab_uid" "$lab_dir/eap-password" "$desktop_dir/share/eap-password"
    mkfifo -m 0620 "$desktop_dir/share/control"
    chgrp "$lab_uid" "$desktop_dir/share/control"
}

desktop_network() {
    ip netns add "$desktop_ns"
    ip -n "$server_ns" link add "$desktop_server_link" type veth peer name "$desktop_link" netns "$desktop_ns"
    ip -n "$server_ns" addr add "$desktop_gateway/24" dev "$desktop_server_link"
    ip -n "$server_ns" addr add "$desktop_gateway6/64" dev "$desktop_server_link" nodad
    ip -n "$server_ns" addr add "$desktop_internet6/128" dev lo
    ip -n "$server_ns" link set "$desktop_server_link" up
    ip -n "$desktop_ns" link set lo up
    # The link's address and route are NetworkManager's to set, as on a desktop.
    ip -n "$desktop_ns" link set "$desktop_link" up
    ip netns exec "$desktop_ns" sysctl -q -w net.ipv4.ping_group_range="0 2147483647"
}

# The desktop's namespaces and daemons. Runs as "lab desktop-inside" in the desktop's network
# namespace, in a fresh mount and UTS namespace; ends as the process that holds them.
desktop_inside() {
    mount -t tmpfs -o mode=0755 ulvex-desktop-run /run
    # A /dev of its own: udevd must never reach the host's devices.
    mount -t tmpfs -o mode=0755 ulvex-desktop-dev /dev
    mknod -m 666 /dev/null c 1 3
    mknod -m 666 /dev/zero c 1 5
    mknod -m 666 /dev/random c 1 8
    mknod -m 666 /dev/urandom c 1 9
    mknod -m 666 /dev/tty c 5 0
    mkdir /dev/net /dev/shm
    mknod -m 666 /dev/net/tun c 10 200
    mount -t tmpfs -o mode=1777 ulvex-desktop-shm /dev/shm
    ln -s /proc/self/fd /dev/fd
    ln -s /proc/self/fd/0 /dev/stdin
    ln -s /proc/self/fd/1 /dev/stdout
    ln -s /proc/self/fd/2 /dev/stderr
    mount --bind "$desktop_dir/etc-nm" /etc/NetworkManager
    mount --bind "$desktop_dir/var-lib-nm" /var/lib/NetworkManager
    mount --bind "$desktop_dir/udev-rules" /usr/lib/udev/rules.d
    mount --bind "$desktop_dir/empty" /etc/udev/rules.d
    mount --bind "$desktop_dir/polkit-rules" /etc/polkit-1/rules.d
    mount --bind "$desktop_dir/strongswan.conf" /etc/strongswan.conf
    mount --bind "$desktop_dir/resolv.conf" /etc/resolv.conf
    mount --bind "$desktop_dir/passwd" /etc/passwd
    mount --bind "$desktop_dir/group" /etc/group
    mount -t tmpfs -o mode=0755 ulvex-desktop-home /home
    mkdir "/home/$lab_user" "/home/$guest_user" "$desktop_share"
    mount --bind "$desktop_dir/home/$lab_user" "/home/$lab_user"
    mount --bind "$desktop_dir/home/$guest_user" "/home/$guest_user"
    mount --bind "$desktop_dir/share" "$desktop_share"
    # Shared with the mount namespaces of the programs run as a lab user, so that hiding the VPN
    # plugins (a desktop without network-manager-strongswan) reaches them as it reaches
    # NetworkManager.
    mount --bind /usr/lib/NetworkManager/VPN /usr/lib/NetworkManager/VPN
    mount --make-shared /usr/lib/NetworkManager/VPN
    hostname "$desktop_ns"

    mkdir -p /run/dbus
    dbus-daemon --config-file="$desktop_dir/dbus-system.conf" --nofork </dev/null >"$lab_dir/desktop-dbus.log" 2>&1 &
    echo $! >"$desktop_dir/dbus.pid"
    wait_for "the desktop's system bus" 100 test -S /run/dbus/system_bus_socket
    "$polkitd_binary" --no-debug </dev/null >"$lab_dir/desktop-polkitd.log" 2>&1 &
    echo $! >"$desktop_dir/polkitd.pid"
    "$udevd_binary" --resolve-names=never </dev/null >"$lab_dir/desktop-udevd.log" 2>&1 &
    echo $! >"$desktop_dir/udevd.pid"
    wait_for "udevd" 100 test -S /run/udev/control
    udevadm trigger --action=add --subsystem-match=net
    udevadm settle --timeout=10
    desktop_start_network_manager
    exec sleep infinity
}

desktop_start_network_manager() {
    setsid "$network_manager_binary" --debug </dev/null >>"$lab_dir/desktop-nm.log" 2>&1 &
    echo $! >"$desktop_dir/nm.pid"
}

nm_pid() {
    local pid
    [[ -f $desktop_dir/nm.pid ]] || return 1
    pid=$(<"$desktop_dir/nm.pid")
    [[ $pid =~ ^[0-9]+$ && $(readlink "/proc/$pid/exe" 2>/dev/null) == "$network_manager_binary" ]] || return 1
    echo "$pid"
}

# NetworkManager runs, answers, and the desktop's wired connection is up.
desktop_connected() {
    in_desktop nmcli -t -f STATE general 2>/dev/null | grep -q '^connected'
}

desktop_wait_connected() {
    wait_for "NetworkManager on the desktop" 300 desktop_connected || {
        tail -n 30 "$lab_dir/desktop-nm.log" >&2
        die "NetworkManager did not connect the desktop (see $lab_dir/desktop-nm.log)"
    }
}

desktop_up() {
    desktop_require
    desktop_files
    desktop_network
    setsid ip netns exec "$desktop_ns" unshare --mount --uts --propagation private \
        "$lab_source_dir/lab" desktop-inside </dev/null >>"$lab_dir/desktop-inside.log" 2>&1 &
    echo $! >"$desktop_dir/holder.pid"
    wait_for "the desktop's namespaces" 100 desktop_holder_pid >/dev/null
    desktop_wait_connected
}

# NetworkManager stops (and takes its VPN connections down with it, as at a shutdown) or starts.
desktop_stop_network_manager() {
    local pid
    pid=$(nm_pid) || return 0
    kill -TERM "$pid" 2>/dev/null || true
    wait_for "NetworkManager to stop" 100 process_gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
    rm -f "$desktop_dir/nm.pid"
}

desktop_restart_network_manager() {
    desktop_stop_network_manager
    in_desktop "$lab_source_dir/lab" desktop-start-nm
    desktop_wait_connected
}

# Every VPN connection of the desktop goes (they are all the client's): the next user starts afresh.
desktop_forget_vpn() {
    local uuid type
    while IFS=: read -r uuid type; do
        [[ $type == vpn ]] && in_desktop nmcli connection delete "$uuid" >/dev/null
    done < <(in_desktop nmcli -t -f UUID,TYPE connection show)
    return 0
}

# charon-nm ends without a word to NetworkManager or the server, as when it crashes.
desktop_kill_charon_nm() {
    local pid
    for pid in $(ip netns pids "$desktop_ns" 2>/dev/null); do
        [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$charon_nm_binary" ]] || continue
        kill -KILL "$pid" 2>/dev/null || true
        wait_for "charon-nm to die" 50 process_gone "$pid" || true
    done
}

# The desktop's cable is pulled (the server's end of its link goes down, so the desktop's end loses
# its carrier) and plugged in again; NetworkManager reacts as it does on a desktop.
desktop_cut() {
    ip -n "$server_ns" link set "$desktop_server_link" down
}

desktop_mend() {
    ip -n "$server_ns" link set "$desktop_server_link" up
    desktop_wait_connected
}

# What the desktop sends in clear, seen from the server's end of its link (tests/lab/count-clear):
# watch-clear starts counting afresh, clear-count prints the count and what was counted, and stops.
# A capture ends by itself after two minutes.
desktop_watch_clear() {
    desktop_stop_watching
    rm -f "$desktop_dir/clear"
    setsid ip netns exec "$server_ns" /usr/bin/python3 "$lab_source_dir/count-clear" "$desktop_server_link" \
        "$desktop_dir/clear" 120 </dev/null >>"$lab_dir/count-clear.log" 2>&1 &
    echo $! >"$desktop_dir/clear.pid"
    wait_for "the capture on the desktop's link" 100 test -s "$desktop_dir/clear"
}

desktop_stop_watching() {
    local pid
    [[ -f $desktop_dir/clear.pid ]] || return 0
    pid=$(<"$desktop_dir/clear.pid")
    rm -f "$desktop_dir/clear.pid"
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == */python3* ]] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    wait_for "the capture to stop" 50 process_gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
}

desktop_clear_count() {
    [[ -s $desktop_dir/clear ]] || die "no capture on the desktop's link (watch-clear)"
    desktop_stop_watching
    cat "$desktop_dir/clear"
    rm -f "$desktop_dir/clear"
}

desktop_down() {
    local pid
    [[ -d $desktop_dir ]] && desktop_stop_network_manager
    [[ -d $desktop_dir ]] && desktop_stop_watching
    if namespace_exists "$desktop_ns"; then
        # Everything in the desktop's namespace was started by the lab: its daemons, charon-nm, and
        # whatever ran there as a lab user.
        for pid in $(ip netns pids "$desktop_ns" 2>/dev/null); do
            kill -TERM "$pid" 2>/dev/null || true
        done
        for pid in $(ip netns pids "$desktop_ns" 2>/dev/null); do
            wait_for "process $pid to stop" 50 process_gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
        done
        ip netns delete "$desktop_ns"
    fi
    # The server's end of the desktop's link went with the namespace.
}

# lab.env as the desktop's users see it: their own namespace and address, the lab's files where
# they can read them, and no backend forced (the client chooses NetworkManager as on a desktop).
desktop_write_user_env() {
    sed -e "s|^ULVEX_LAB_DIR=.*|ULVEX_LAB_DIR=$desktop_share|" \
        -e "s|^ULVEX_LAB_CLIENT_NS=.*|ULVEX_LAB_CLIENT_NS=$desktop_ns|" \
        -e "s|^ULVEX_LAB_CLIENT_IP=.*|ULVEX_LAB_CLIENT_IP=$desktop_ip|" \
        -e "s|^ULVEX_LAB_EAP_PASSWORD_FILE=.*|ULVEX_LAB_EAP_PASSWORD_FILE=$desktop_share/eap-password|" \
        -e "s|^ULVEX_EXTRA_CA=.*|ULVEX_EXTRA_CA=$desktop_share/ca.pem|" \
        -e '/^ULVEX_VICI_SOCKET=/d' -e '/^ULVEX_LAB_SERVER_VICI=/d' -e '/^ULVEX_LAB_DESKTOP_/d' \
        -e 's|^ULVEX_TUNNEL_BACKEND=.*|ULVEX_TUNNEL_BACKEND=|' \
        "$lab_dir/lab.env" >"$desktop_dir/share/lab.env"
}

desktop_lab_env() {
    cat <<EOF
ULVEX_LAB_DESKTOP_NS=$desktop_ns
ULVEX_LAB_DESKTOP_IP=$desktop_ip
ULVEX_LAB_DESKTOP_DIR=$desktop_dir
ULVEX_LAB_USER=$lab_user
EOF
}

# A GetSecrets call to the agent at a bus name, for the connection of that UUID, from root.
desktop_ask_agent() {
    in_desktop gdbus call --system --dest "$1" --object-path /org/freedesktop/NetworkManager/SecretAgent \
        --method org.freedesktop.NetworkManager.SecretAgent.GetSecrets \
        "{'connection': {'uuid': <'$2'>}, 'vpn': {'service-type': <'org.freedesktop.NetworkManager.strongswan'>}}" \
        "'/org/freedesktop/NetworkManager/Settings/1'" "'vpn'" "@as []" "uint32 0"
}

# The commands a lab user's program may have run as root, one at a time, through the control FIFO:
# a line "ID COMMAND [ARGUMENTS]" asks, the file reply-ID beside the FIFO answers with the exit
# status on its first line and the command's output after it. Nothing of the line reaches a shell;
# a command outside this list is refused. "admin METHOD PATH BODY" reaches the sandbox backend's
# admin listener with the body in base64 ("-" for none); "ask-agent BUS-NAME UUID" asks the secret
# agent at that bus name, as root, for that connection's password.
desktop_serve_control() {
    local id command method path body status output
    exec 3<>"$desktop_dir/share/control"
    while read -r -u 3 id command method path body; do
        [[ $id =~ ^[0-9A-Za-z-]{1,32}$ ]] || continue
        output=$desktop_dir/control-output
        status=0
        case $command in
        restart-nm | stop-nm | start-nm | kill-charon-nm | hide-vpn-plugin | show-vpn-plugin | \
            stop-server | start-server | kill-server | cut-desktop | mend-desktop | watch-clear | clear-count)
            "$lab_source_dir/lab" "$command" >"$output" 2>>"$lab_dir/desktop-control.log" </dev/null || status=$?
            ;;
        ask-agent)
            # Root of the desktop, which the bus lets call any secret agent, but not NetworkManager.
            if [[ $method =~ ^:[0-9]+\.[0-9]+$ && $path =~ ^[0-9a-f-]{36}$ ]]; then
                desktop_ask_agent "$method" "$path" >"$output" 2>&1 || status=$?
            else
                echo "refused: ask-agent $method $path" >>"$lab_dir/desktop-control.log"
                : >"$output"
                status=126
            fi
            ;;
        admin)
            if [[ $method =~ ^(GET|POST|DELETE)$ && $path =~ ^/[A-Za-z0-9/_-]*$ && $body =~ ^(-|[A-Za-z0-9+/=]+)$ ]]; then
                [[ $body == - ]] && body= || body=$(base64 -d <<<"$body")
                "$lab_source_dir/lab" admin "$method" "$path" "$body" >"$output" 2>>"$lab_dir/desktop-control.log" \
                    </dev/null || status=$?
            else
                echo "refused: admin $method $path" >>"$lab_dir/desktop-control.log"
                : >"$output"
                status=126
            fi
            ;;
        *)
            echo "refused: $command" >>"$lab_dir/desktop-control.log"
            : >"$output"
            status=126
            ;;
        esac
        { echo "$status"; cat "$output"; } >"$desktop_dir/share/reply-$id.tmp"
        mv "$desktop_dir/share/reply-$id.tmp" "$desktop_dir/share/reply-$id"
    done
}

# lab as-user [--guest] [--keyring] [--control] PROGRAM [ARGS...]: PROGRAM as the lab user (the
# guest with --guest) inside the desktop, with a clean environment: the user's HOME, PATH, the lab's
# settings as the user sees them (lab.env above, ULVEX_LAB_DIR=/run/ulvex-lab) over the caller's
# ULVEX_*, QT_*, DISPLAY, XAUTHORITY and locale settings. PROGRAM's folder and tests/support are
# mounted where the user can reach them, whatever the modes of the folders above them. --keyring
# runs it in a private session bus with a keyring (tests/support/with-keyring), --control serves
# the control FIFO while it runs. Returns PROGRAM's exit status.
desktop_as_user() {
    local user=$lab_user keyring=0 control=0
    while (($#)); do
        case $1 in
        --guest) user=$guest_user ;;
        --keyring) keyring=1 ;;
        --control) control=1 ;;
        *) break ;;
        esac
        shift
    done
    (($#)) || die "usage: lab as-user [--guest] [--keyring] [--control] PROGRAM [ARGS...]"
    local program
    program=$(readlink -f "$1") || die "no program $1"
    [[ -f $program && -x $program ]] || die "$1 is not an executable file"
    shift
    desktop_holder_pid >/dev/null || die "the desktop is not up"

    local -a environment=()
    local name
    while IFS= read -r name; do
        [[ $name =~ ^(ULVEX_[A-Z0-9_]*|QT_[A-Z0-9_]*|DISPLAY|XAUTHORITY|LANG|LC_[A-Z]*)$ ]] &&
            environment+=("$name=${!name}")
    done < <(compgen -e)
    mapfile -t -O "${#environment[@]}" environment < <(grep '^[A-Z]' "$desktop_dir/share/lab.env")

    local server=
    if ((control)); then
        rm -f "$desktop_dir"/share/reply-*
        desktop_serve_control &
        server=$!
    fi
    local status=0
    in_desktop unshare --mount --propagation unchanged "$lab_source_dir/lab" desktop-run-as "$user" "$keyring" \
        "$program" "${#environment[@]}" "${environment[@]}" "$@" || status=$?
    if [[ -n $server ]]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    return "$status"
}

# Inside the desktop, in a mount namespace of its own: mounts the program's folder and
# tests/support under /run, then becomes the user.
desktop_run_as() {
    local user=$1 keyring=$2 program=$3 count=$4
    shift 4
    local -a environment=("${@:1:count}")
    shift "$count"
    local stage
    stage=$(mktemp -d /run/ulvex-run.XXXXXX)
    chmod 0755 "$stage"
    mkdir "$stage/program" "$stage/support"
    mount --bind -o ro "$(dirname "$program")" "$stage/program"
    mount --bind -o ro "$lab_source_dir/../support" "$stage/support"
    local -a launcher=()
    ((keyring)) && launcher=("$stage/support/with-keyring")
    local status=0
    setpriv --reuid="$user" --regid="$user" --init-groups --inh-caps=-all \
        env -i HOME="/home/$user" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
        "${environment[@]}" "${launcher[@]}" "$stage/program/$(basename "$program")" "$@" || status=$?
    umount "$stage/program" "$stage/support"
    rm -rf "$stage"
    return "$status"
}

# NetworkManager restarted without (or again with) the VPN plugins it finds: a desktop where
# network-manager-strongswan is not installed. Programs started afterwards see the same.
desktop_hide_vpn_plugins() {
    in_desktop mount --bind "$desktop_dir/empty" /usr/lib/NetworkManager/VPN
    desktop_restart_network_manager
}

desktop_show_vpn_plugins() {
    in_desktop umount /usr/lib/NetworkManager/VPN 2>/dev/null || true
    desktop_restart_network_manager
}
