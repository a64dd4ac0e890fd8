#!/bin/sh
# Runs platform_hidraw_kernel_tests inside a qemu guest with Debian's own kernel, which has
# uhid and hidraw: the hidraw half of the HID backend against a real kernel. Needs the
# Debian packages qemu-system-x86 and busybox-static, and network access for the kernel
# package. Not part of ./test.sh: it is slow under software emulation and needs root for apt.
#
#   tests/platform/guest/run-hidraw-kernel-test.sh <build dir> [work dir]
set -eu

build=$(realpath "${1:?usage: $0 <build dir> [work dir]}")
work=${2:-/tmp/vhk-hidraw-guest}
test_binary="$build/tests/platform_hidraw_kernel_tests"
[ -x "$test_binary" ] || { echo "build platform_hidraw_kernel_tests first" >&2; exit 2; }

mkdir -p "$work"
cd "$work"

# The kernel of the day: the security archive moves the version on.
version=$(apt-cache depends linux-image-amd64 | sed -n 's/.*Depends: linux-image-//p' | head -n 1)
if [ ! -d "kernel-$version" ]; then
    apt-get download "linux-image-$version"
    dpkg-deb -x linux-image-"$version"_*.deb "kernel-$version"
fi

# Booting the bare ELF kernel skips firmware and decompression, which TCG makes slow.
if [ ! -s "vmlinux-$version" ]; then
    vmlinuz="kernel-$version/boot/vmlinuz-$version"
    offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$vmlinuz" | head -n 1 | cut -d: -f1)
    tail -c +"$((offset + 1))" "$vmlinuz" | xz -dc --single-stream > "vmlinux-$version" || true
fi

rm -rf root
mkdir -p root/bin root/modules root/tests root/dev root/proc root/sys root/run root/tmp
cp "$(command -v busybox)" root/bin/busybox
for applet in sh mount insmod poweroff; do ln -s busybox "root/bin/$applet"; done
modules="kernel-$version/lib/modules/$version/kernel/drivers/hid"
cp "$modules/hid.ko" "$modules/hid-generic.ko" "$modules/uhid.ko" root/modules/
cp "$test_binary" root/tests/
for library in $(ldd "$test_binary" | grep -o '/[^ ]*'); do
    mkdir -p "root$(dirname "$library")"
    cp -L "$library" "root$library"
done
cat > root/init <<'INIT'
#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in hid hid-generic uhid; do insmod /modules/$module.ko; done
TMPDIR=/tmp /tests/platform_hidraw_kernel_tests
echo "guest result: $?"
poweroff -f
INIT
chmod +x root/init
(cd root && find . | busybox cpio -o -H newc 2>/dev/null | gzip) > initramfs.cpio.gz

timeout 600 qemu-system-x86_64 -kernel "vmlinux-$version" -initrd initramfs.cpio.gz \
    -append 'console=ttyS0 quiet panic=-1' -nographic -no-reboot -m 512 -nic none \
    | tee guest.log
grep -q 'guest result: 0' guest.log
