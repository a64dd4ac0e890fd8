#!/bin/sh
# The Debian package installed on a stock Debian 12 with systemd, udev and logind, in a qemu
# guest with Debian's own kernel: install/install-test.sh runs there as a service after boot
# and checks the services, the udev rules, the filter socket, the program run by an ordinary
# user against a USB gadget keyboard, removal and purge. Fails when a check fails or the
# guest does not finish in time.
#
#   tests/guest/run-install-test.sh <build dir> [cache dir]
#
# The build folder holds the package (scripts/package.sh) and guest_gadget_keyboard. The
# guest's root file system is built once with mmdebstrap (the package's own Depends put in
# beforehand, since the guest has no network) and kept in the cache folder beside the kernel;
# it is built again only when its package list, the kernel or its customize hook change.
set -eu

build=$(realpath "${1:?usage: $0 <build dir> [cache dir]}")
cache=${2:-${XDG_CACHE_HOME:-$HOME/.cache}/vhidkey-guest}
here=$(cd "$(dirname "$0")" && pwd)
deb=$(find "$build" -maxdepth 1 -name 'vhidkey_*.deb' | sort | tail -n 1)
helper="$build/tests/guest_gadget_keyboard"
[ -n "$deb" ] || { echo "build the package first (scripts/package.sh)" >&2; exit 2; }
[ -x "$helper" ] || { echo "build guest_gadget_keyboard first" >&2; exit 2; }

. "$here/guest-kernel.sh"
install_host_packages qemu-system-x86 mmdebstrap cpio xz-utils
mkdir -p "$cache"
cd "$cache"
fetch_guest_kernel

# The package's Depends as plain names (first of each choice, versions left to the archive).
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g' |
    grep -v '^$' | sort -u | paste -sd, -)
packages="systemd-sysv,udev,dbus,kmod,libpam-systemd,acl,evtest,$depends"
# The guest draws nothing (Qt's offscreen platform): no Mesa drivers nor the compiler they
# load, a third of the size.
excludes="/usr/share/man/* /usr/share/doc/* /usr/share/locale/* /usr/share/info/*
          /usr/lib/x86_64-linux-gnu/dri/* /usr/lib/x86_64-linux-gnu/libLLVM* /usr/lib/x86_64-linux-gnu/libz3*"
key=$({ echo "$packages $version $excludes"; cat "$here/install/customize-rootfs.sh"; } | sha256sum |
    cut -c 1-16)
rootfs="stock-rootfs-$key.cpio"
if [ ! -s "$rootfs" ]; then
    start=$(date +%s)
    rm -rf stock-rootfs.tmp stock-rootfs-*.cpio
    set -f
    options=""
    for pattern in $excludes; do options="$options --dpkgopt=path-exclude=$pattern"; done
    # shellcheck disable=SC2086
    mmdebstrap --quiet --variant=minbase --include="$packages" $options \
        --customize-hook="'$here/install/customize-rootfs.sh' \"\$1\" '$cache/kernel-$version' '$version'" \
        bookworm stock-rootfs.tmp
    set +f
    (cd stock-rootfs.tmp && find . | cpio -o -H newc --quiet) > "$rootfs.tmp"
    mv "$rootfs.tmp" "$rootfs"
    rm -rf stock-rootfs.tmp
    echo "guest root file system built in $(($(date +%s) - start)) s ($(du -m "$rootfs" | cut -f1) MB)"
fi

# What changes with every build goes in a second archive after the root file system's; the
# kernel unpacks both into one tree.
rm -rf overlay share
mkdir -p overlay/vhk overlay/etc/systemd/system/multi-user.target.wants share
cp "$deb" overlay/vhk/vhidkey.deb
cp "$helper" "$here/install/install-test.sh" overlay/vhk/
cp "$here/install/vhk-install-test.service" overlay/etc/systemd/system/
echo 0123456789abcdef0123456789abcdef > overlay/etc/machine-id
ln -s ../vhk-install-test.service overlay/etc/systemd/system/multi-user.target.wants/
(cd overlay && find . | cpio -o -H newc --quiet) | cat "$rootfs" - > guest-install.cpio

# no_timer_check: on a loaded host TCG can miss the IO-APIC timer check, which panics.
start=$(date +%s)
timeout 1800 qemu-system-x86_64 -m 2048 -smp 2 -nographic -no-reboot -nic none \
    -kernel "vmlinux-$version" -initrd guest-install.cpio \
    -append 'console=ttyS0 panic=-1 no_timer_check quiet rdinit=/sbin/init' \
    -virtfs "local,path=$cache/share,mount_tag=hostshare,security_model=none,id=hs" \
    < /dev/null > install-guest.log 2>&1 || true
echo "guest boot and install test: $(($(date +%s) - start)) s"
rm -f guest-install.cpio

grep -E '^(ok|FAIL) - |^== |: [0-9.]+ s$|exposure' share/install-test.log 2>/dev/null || true
if ! grep -qx 'install test result: 0' share/result 2>/dev/null; then
    echo "installed-package test FAILED (logs: $cache/share/install-test.log," \
        "$cache/install-guest.log)" >&2
    exit 1
fi
echo "installed-package test passed"
