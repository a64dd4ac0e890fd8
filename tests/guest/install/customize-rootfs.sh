#!/bin/sh
# mmdebstrap's customize hook for the stock Debian guest of run-install-test.sh:
#   customize-rootfs.sh ROOT KERNEL_DIR VERSION
# Adds the modules the test needs from the unpacked kernel package, and makes the system boot
# straight to a test: no timers, two users (alice, logged in on tty1 for a
# seat session; bob), and /init for booting the whole tree as an initramfs. The machine id
# comes with the test (mmdebstrap empties it after this hook), since an empty one makes
# systemd-firstboot ask on the console.
set -eu
root=$1
kernel=$2
version=$3

modules="lib/modules/$version"
mkdir -p "$root/$modules"
cp "$kernel/$modules"/modules.order "$kernel/$modules"/modules.builtin* "$root/$modules/"
for folder in drivers/hid drivers/input drivers/usb drivers/virtio fs/9p fs/configfs fs/netfs \
              fs/fscache net/9p; do
    [ -d "$kernel/$modules/kernel/$folder" ] || continue
    mkdir -p "$root/$modules/kernel/$folder"
    cp -r "$kernel/$modules/kernel/$folder/." "$root/$modules/kernel/$folder/"
done
chroot "$root" depmod "$version"

for timer in apt-daily apt-daily-upgrade e2scrub_all fstrim dpkg-db-backup; do
    ln -sf /dev/null "$root/etc/systemd/system/$timer.timer"
done
chroot "$root" useradd --create-home --uid 1001 --shell /bin/sh alice
chroot "$root" useradd --create-home --uid 1002 --shell /bin/sh bob

autologin="$root/etc/systemd/system/getty@tty1.service.d"
mkdir -p "$autologin"
cat > "$autologin/autologin.conf" <<'UNIT'
[Service]
ExecStart=
ExecStart=-/sbin/agetty --autologin alice --noclear %I linux
UNIT
ln -sf /sbin/init "$root/init"
