# The Debian package, built with `cpack -G DEB` in the build folder. Library dependencies come from
# dpkg-shlibdeps. Named here as well: libqt6svg6, whose plugins draw the SVG images and icons;
# qt6-wayland, Qt's Wayland platform plugin, so that the client runs natively on a Wayland desktop;
# libqrencode4, which the client needs whatever the linker kept; and the tunnel's
# daemons with their plugins, which nothing links. A desktop user connects through NetworkManager,
# so that is what the package depends on:
#   network-manager-strongswan             NetworkManager's strongSwan plugin; brings strongswan-nm
#                                          (charon-nm) and network-manager
#   libcharon-extauth-plugins              eap-mschapv2
#   libcharon-extra-plugins                eap-identity (kernel-libipsec too, for kernels without ESP)
#   libstrongswan-standard-plugins         openssl (MD4 for MSCHAPv2), gcm
# The IKE daemon with its VICI socket serves root, servers and administrators only, so it is a
# suggestion: a desktop needs no root daemon listening on a root-equivalent socket.
#   strongswan-charon, strongswan-swanctl  charon and its VICI socket (the vici plugin)
#   libstrongswan-extra-plugins            curve25519 (the VICI profile's proposals)
# The package installs no polkit rule: NetworkManager's own policy lets an active local session
# create its own VPN connection and start it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ulvex-vpn)
set(CPACK_PACKAGE_VENDOR Ulvex)
set(CPACK_PACKAGE_CONTACT "Ulvex <support@ulvex.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ulvex VPN desktop client (IKEv2)")
# Lines of the extended description stay under 80 columns, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Connects this computer to a server of the Ulvex VPN service as an IKEv2"
    "tunnel, run by NetworkManager's strongSwan plugin for the desktop user (or,"
    "for root, by strongSwan's charon over its VICI socket). Activated with an"
    "access code from the service; shows the servers with their round-trip"
    "times, the tunnel's state, the public address and the time left on the"
    "code. Runs on Wayland and X11, with or without a tray, and can be scripted"
    "from the command line or over D-Bus.")
# Installed under /usr with DESTDIR so that paths computed while installing (the autostart template's
# Exec line) are the ones the package puts on the machine.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ULVEX_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libssl3 carries libcrypto, which the keyring loads at run time, out of sight of the library scan.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libssl3, libqt6svg6, qt6-wayland, libqrencode4, network-manager-strongswan, libcharon-extauth-plugins, libcharon-extra-plugins, libstrongswan-standard-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "strongswan-charon, strongswan-swanctl, libstrongswan-extra-plugins")
# A session bus (the launcher and the client meet there) and a Secret Service provider for the VPN
# password; desktops bring both, so they are recommended rather than required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "default-dbus-session-bus | dbus-session-bus, gnome-keyring | keepassxc")

include(CPack)
