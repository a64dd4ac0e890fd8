# Sourced by the scripts that need Debian packages: install_packages PACKAGE... installs those
# not yet installed (asking sudo when not root). VHK_PACKAGES is what every build needs;
# fonts-noto-cjk draws the Chinese translation (windows and screenshots), qt6-translations-l10n
# gives Qt's own texts in Chinese; ccache lets the
# build trees (normal, sanitizers, fuzz, a clean clone of the same sources) share objects;
# libxcb1-dev hears the active window on X11, libwayland-dev (wayland-client, and
# wayland-scanner through libwayland-bin; 0.3 MB) on a wlroots compositor, dbus-daemon is the
# session bus of the tests on Wayland desktops; libevdev-dev reads the keyboard and makes the
# filter driver's pass-through device. The desktop tests run the windows under a window
# manager and a late tray on X (openbox, trayer, driven by xdotool and read by x11-utils) and
# under a Wayland compositor (weston, with Qt's Wayland platform). The accessibility test walks
# the windows' AT-SPI tree: the accessibility bus (at-spi2-core) and its Python client
# (python3-pyatspi).
VHK_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libpugixml-dev libudev-dev
              fonts-noto-cjk libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-format
              libpng-dev ccache libxcb1-dev libevdev-dev openbox trayer xdotool x11-utils weston
              qt6-wayland qt6-translations-l10n libwayland-dev libwayland-bin dbus-daemon
              at-spi2-core python3-pyatspi)
# The Wayland desktops the switch-by-window tests run headless, without their recommendations
# (KWin's would be 600 MB): sway with waybar as its panel (about 4 MB to fetch, 23 MB
# installed, with grim for the README's picture), KWin (kwin-wayland: about 40 MB to fetch,
# 180 MB installed, 1.5 min to install on a busy machine), GNOME Shell (gnome-shell: about
# 100 MB to fetch, 1.5 min to install; it runs --headless).
VHK_DESKTOP_PACKAGES=(sway waybar grim kwin-wayland gnome-shell)
# The package check (scripts/package.sh): dpkg-deb, lintian, systemd-analyze, and the validators
# of the desktop entry (desktop-file-utils) and of the AppStream metainfo (appstream).
VHK_PACKAGE_CHECK_PACKAGES=(dpkg-dev lintian systemd appstream desktop-file-utils)
# The fuzz targets: clang and its libFuzzer and sanitizer runtimes.
VHK_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# install_packages [--no-install-recommends] PACKAGE...
install_packages() {
    local missing=() package options=()
    [ "${1:-}" = --no-install-recommends ] && { options=("$1"); shift; }
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${options[@]}" \
        "${missing[@]}"
}
