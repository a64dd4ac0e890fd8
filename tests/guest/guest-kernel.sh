# Sourced by the guest scripts, in the cache folder: as_root, the host's packages for a qemu
# guest, and fetch_guest_kernel, which sets `version` to Debian's current kernel and leaves
# its unpacked package (kernel-$version) and its bare ELF image (vmlinux-$version) here.
# The kernel package is fetched with apt-get download (no root needed) and kept.

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# install_host_packages PACKAGE...: those not yet installed.
install_host_packages() {
    missing=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing="$missing $package"
    done
    [ -n "$missing" ] || return 0
    as_root apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq $missing
}

# The kernel of the day: the security archive moves the version on.
kernel_version() {
    apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/.*Depends: linux-image-//p' | head -n 1
}

fetch_guest_kernel() {
    install_host_packages qemu-system-x86 xz-utils
    version=$(kernel_version)
    if [ -z "$version" ]; then
        as_root apt-get update -qq
        version=$(kernel_version)
    fi
    [ -n "$version" ] || { echo "cannot find Debian's kernel package" >&2; exit 2; }
    if [ ! -d "kernel-$version" ]; then
        apt-get download "linux-image-$version" 2>/dev/null || {
            as_root apt-get update -qq
            apt-get download "linux-image-$version"
        }
        dpkg-deb -x linux-image-"$version"_*.deb "kernel-$version.tmp"
        mv "kernel-$version.tmp" "kernel-$version"
        rm -f linux-image-"$version"_*.deb
    fi

    # Booting the bare ELF kernel skips firmware and decompression, which TCG makes slow.
    if [ ! -s "vmlinux-$version" ]; then
        vmlinuz="kernel-$version/boot/vmlinuz-$version"
        offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$vmlinuz" | head -n 1 | cut -d: -f1)
        tail -c +"$((offset + 1))" "$vmlinuz" | xz -dc --single-stream > "vmlinux-$version.tmp" || true
        mv "vmlinux-$version.tmp" "vmlinux-$version"
    fi
}
