# The Debian package, built with `cpack -G DEB` in the build folder. Library dependencies come from
# dpkg-shlibdeps. Named here as well: libqt6svg6, whose plugins draw the SVG images and icons;
# qt6-wayland, Qt's Wayland platform plugin, so that the client runs natively on a Wayland desktop;
# libsecret-1-0 and libqrencode4, which the client needs whatever the linker kept; and the IKE daemon
# with its plugins, which nothing links:
#   strongswan-charon, strongswan-swanctl  charon and its VICI socket (the vici plugin)
#   libcharon-extra-plugins                eap-identity, kernel-libipsec (machines without kernel ESP)
#   libcharon-extauth-plugins              eap-mschapv2
#   libstrongswan-standard-plugins         openssl (MD4 for MSCHAPv2), gcm
#   libstrongswan-extra-plugins            curve25519
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ulvex-vpn)
set(CPACK_PACKAGE_VENDOR Ulvex)
set(CPACK_PACKAGE_CONTACT "Ulvex <support@ulvex.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ulvex VPN desktop client (IKEv2)")
# Lines of the extended description stay under 80 columns, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Connects this computer to a server of the Ulvex VPN service as an IKEv2"
    "tunnel run by strongSwan's charon, driven over its VICI socket. Activated"
    "with an access code from the service; shows the servers with their"
    "round-trip times, the tunnel's state, the public address and the time left"
    "on the code. Runs on Wayland and X11, with or without a tray, and can be"
    "scripted from the command line or over D-Bus.")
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, qt6-wayland, libsecret-1-0, libqrencode4, strongswan-charon, strongswan-swanctl, libcharon-extra-plugins, libcharon-extauth-plugins, libstrongswan-standard-plugins, libstrongswan-extra-plugins")
# A session bus (the launcher and the client meet there) and a Secret Service provider for the VPN
# password; desktops bring both, so they are recommended rather than required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "default-dbus-session-bus | dbus-session-bus, gnome-keyring | keepassxc")

include(CPack)
