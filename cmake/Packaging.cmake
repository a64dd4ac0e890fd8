# The Debian package, made by CPack's DEB generator from the same install rules as
# `cmake --install`: `cpack -G DEB` in the build folder (scripts/package.sh). Its library
# dependencies come from what the binaries link (dpkg-shlibdeps); the maintainer scripts
# make the group, apply the udev rules and run the services.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vhidkey)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "vhidkey maintainers <maintainers@users.noreply.c-seed-5259c732.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for a USB gaming keyboard")
set(CPACK_PACKAGE_DESCRIPTION
    "A tray application that sets the keyboard's lighting, re-assigns keys\n\
in software (macros, single keys, media keys, key combinations), records\n\
and edits macros, reads the firmware version and restores factory settings.\n\
Two services come with it: vhidev, a virtual HID device through uhid, and\n\
vhidflt, a keyboard filter through evdev and uinput.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the maintainer scripts call: systemd-sysusers and systemctl, udevadm, deb-systemd-*.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd, udev, init-system-helpers (>= 1.54)")
# Qt's own texts (stock buttons, file dialogs) in Chinese; without them they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(VHK_DEBIAN_DIR ${CMAKE_CURRENT_SOURCE_DIR}/driver/package/debian)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${VHK_DEBIAN_DIR}/postinst ${VHK_DEBIAN_DIR}/prerm ${VHK_DEBIAN_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
