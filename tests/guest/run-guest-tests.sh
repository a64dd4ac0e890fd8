#!/bin/sh
# Runs guest_kernel_tests inside a qemu guest with Debian's own kernel, which has uhid, uinput
# and evdev: the HID backend, the two driver daemons and the device console tool against a
# real kernel. Fails when the guest's tests fail, when any of them skips itself or does not run
# at all (the list of tests that ran must be the binary's own list), or when the guest does not
# finish in time.
#
#   tests/guest/run-guest-tests.sh <build dir> [cache dir]
#
# The kernel comes from guest-kernel.sh, kept in the cache folder, and so does interception-tools,
# the peer the latency figure is set beside.
set -eu

build=$(realpath "${1:?usage: $0 <build dir> [cache dir]}")
cache=${2:-${XDG_CACHE_HOME:-$HOME/.cache}/vhidkey-guest}
test_binary="$build/tests/guest_kernel_tests"
program_dir="$build/bin"
[ -x "$test_binary" ] || { echo "build guest_kernel_tests first" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
. "$here/guest-kernel.sh"
install_host_packages qemu-system-x86 busybox-static cpio xz-utils

mkdir -p "$cache"
cd "$cache"

fetch_guest_kernel

# Debian's interception-tools and those of its libraries the host lacks (ldd finds the rest on
# the host), unpacked here with apt-get download: nothing is installed on the host.
if [ ! -d interception-tools ]; then
    rm -rf interception-tools.tmp
    mkdir interception-tools.tmp
    packages="interception-tools"
    for package in $(apt-cache depends interception-tools | sed -n 's/^ *Depends: //p'); do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            packages="$packages $package"
    done
    (
        cd interception-tools.tmp
        # shellcheck disable=SC2086
        apt-get download $packages
        for deb in *.deb; do dpkg-deb -x "$deb" .; done
        rm ./*.deb
    )
    mv interception-tools.tmp interception-tools
fi
peer=$PWD/interception-tools
peer_libraries=$(find "$peer" -name 'lib*.so*' -exec dirname {} \; | sort -u | paste -sd: -)

rm -rf root
mkdir -p root/bin root/modules root/tests root/dev root/proc root/sys root/run root/tmp \
         root/etc root/usr/lib/vhidkey
cp "$(command -v busybox)" root/bin/busybox
for applet in sh mount insmod poweroff sleep cat; do ln -s busybox "root/bin/$applet"; done
# The USB ones give a real USB keyboard: a configfs gadget on the dummy host controller.
kernel="kernel-$version/lib/modules/$version/kernel"
for module in drivers/hid/hid.ko drivers/hid/hid-generic.ko drivers/hid/uhid.ko \
              drivers/input/evdev.ko drivers/input/misc/uinput.ko fs/configfs/configfs.ko \
              drivers/usb/common/usb-common.ko drivers/usb/core/usbcore.ko \
              drivers/usb/gadget/udc/udc-core.ko drivers/usb/gadget/libcomposite.ko \
              drivers/usb/gadget/function/usb_f_hid.ko drivers/usb/gadget/udc/dummy_hcd.ko \
              drivers/hid/usbhid/usbhid.ko; do
    cp "$kernel/$module" root/modules/
done

# The program directory as the program sees it: the configuration and the driver folder.
cp "$program_dir/config.xml" root/usr/lib/vhidkey/
cp -r "$program_dir/driver" root/usr/lib/vhidkey/
cp "$test_binary" "$build/tests/guest_interception_a_to_b" root/tests/
mkdir -p root/usr/bin
cp "$peer/usr/bin/interception" "$peer/usr/bin/uinput" root/usr/bin/
for binary in root/tests/* "$program_dir"/driver/*/* root/usr/bin/*; do
    [ -x "$binary" ] && [ -f "$binary" ] || continue
    libraries=$(LD_LIBRARY_PATH=$peer_libraries ldd "$binary" 2>/dev/null | grep -o '/[^ ]*')
    for library in $libraries; do
        target=${library#"$peer"}
        mkdir -p "root$(dirname "$target")"
        cp -L "$library" "root$target"
    done
done

# The filter socket's group, and an unprivileged user to be turned away.
printf 'root:x:0:0:root:/:/bin/sh\nnobody:x:65534:65534:nobody:/:/bin/sh\n' > root/etc/passwd
printf 'root:x:0:\nvhid:x:990:\nnogroup:x:65534:\n' > root/etc/group

cat > root/init <<'INIT'
#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in hid hid-generic uhid evdev uinput configfs usb-common usbcore udc-core libcomposite \
              usb_f_hid dummy_hcd usbhid; do
    insmod /modules/$module.ko
done
mount -t configfs configfs /sys/kernel/config
TMPDIR=/tmp VHK_PROGRAM_DIR=/usr/lib/vhidkey /tests/guest_kernel_tests
echo "guest result: $?"
poweroff -f
INIT
chmod +x root/init
(cd root && find . | cpio -o -H newc --quiet | gzip -1) > initramfs.cpio.gz

# all_ran <log> [gtest filter]: true when the tests named as run in the log are exactly the
# tests the binary lists for the filter.
all_ran() {
    GTEST_FILTER=${2:-*} "$test_binary" --gtest_list_tests |
        awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' | sort > expected-tests.txt
    tr -d '\r' < "$1" | sed -n 's/.*guest test ran: //p' | sort > ran-tests.txt
    [ -s expected-tests.txt ] && cmp -s expected-tests.txt ran-tests.txt && return 0
    echo "guest tests that did not run (<) or were not expected (>):" >&2
    diff expected-tests.txt ran-tests.txt | grep '^[<>]' >&2
    return 1
}

# no_timer_check: on a loaded host TCG can miss the IO-APIC timer check, which panics.
# boot <log> [qemu option ...] [-- kernel parameter ...]: runs the guest once; true when its
# tests passed. Kernel parameters of the form NAME=value reach the tests as environment.
boot() {
    log=$1
    shift
    options=""
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options="$options $1"; shift; done
    [ $# -gt 0 ] && shift
    rm -f "$log"
    # shellcheck disable=SC2086
    timeout 170 qemu-system-x86_64 $options -kernel "vmlinux-$version" -initrd initramfs.cpio.gz \
        -append "console=ttyS0 quiet panic=-1 no_timer_check $*" -nographic -no-reboot -m 512 \
        -nic none < /dev/null | tee "$log" || true
    grep -q 'guest result: 0' "$log"
}

# Every test on wall time, then the latency figure alone on instruction-counted time (one
# instruction a nanosecond), where it counts the work on each path and repeats exactly.
status=0
boot guest.log || status=1
all_ran guest.log || status=1
boot guest-icount.log -icount shift=0 -- GTEST_FILTER='LatencyGuestTest.*' \
    VHK_GUEST_CLOCK=instruction-counted || status=1
all_ran guest-icount.log 'LatencyGuestTest.*' || status=1
cat guest.log guest-icount.log | grep -a 'latency figure' | tr -d '\r' > "$build/guest-latency.txt" || true
if [ "$status" -ne 0 ]; then
    echo "guest tests FAILED (logs: $cache/guest.log, $cache/guest-icount.log)" >&2
    exit 1
fi
echo "guest tests passed"
cat "$build/guest-latency.txt"
