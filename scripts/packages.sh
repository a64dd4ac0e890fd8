# Sourced by the scripts that need Debian packages: install_packages PACKAGE... installs those
# not yet installed (asking sudo when not root). VHK_PACKAGES is what every build needs;
# fonts-noto-cjk draws the Chinese translation (windows and screenshots); ccache lets the
# build trees (normal, sanitizers, fuzz, a clean clone of the same sources) share objects;
# libxcb1-dev hears the active window. The desktop tests run the windows under a window manager
# and a late tray on X (openbox, trayer, driven by xdotool and read by x11-utils) and under a
# Wayland compositor (weston, with Qt's Wayland platform).
VHK_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libpugixml-dev libudev-dev
              fonts-noto-cjk libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-format
              libpng-dev ccache libxcb1-dev openbox trayer xdotool x11-utils weston qt6-wayland)
# The package check (scripts/package.sh): dpkg-deb, lintian, systemd-analyze, and the validators
# of the desktop entry (desktop-file-utils) and of the AppStream metainfo (appstream).
VHK_PACKAGE_CHECK_PACKAGES=(dpkg-dev lintian systemd appstream desktop-file-utils)
# The fuzz targets: clang and its libFuzzer and sanitizer runtimes.
VHK_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

install_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
}
