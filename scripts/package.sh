#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it: lintian (an error
# fails, warnings are listed; the README names each one kept and why), the desktop entry
# (desktop-file-validate), the AppStream metainfo (appstreamcli validate), the GNOME Shell
# extension's folder (named by its uuid), the services and
# the user service with systemd-analyze verify, and each service's exposure with
# systemd-analyze security.
#
#   scripts/package.sh [build dir]      (default: build) -> <build dir>/vhidkey_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

. scripts/packages.sh
install_packages "${VHK_PACKAGE_CHECK_PACKAGES[@]}"

cmake --build "$build" -j "$(nproc)"
rm -f "$build"/vhidkey_*.deb
(cd "$build" && cpack -G DEB > cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(find "$build" -maxdepth 1 -name 'vhidkey_*.deb')
echo "package: $deb, $(du -k "$deb" | cut -f1) KiB"

echo "-- lintian"
lintian --fail-on error --display-info "$deb" | tee "$build/lintian.log"
echo "lintian: $(grep -c '^E:' "$build/lintian.log") errors," \
    "$(grep -c '^W:' "$build/lintian.log") warnings, $(grep -c '^I:' "$build/lintian.log") infos"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

echo "-- the desktop entry and the metainfo"
desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "desktop-file-validate: clean"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml

echo "-- the GNOME Shell extension"
# The Shell loads an extension only from a folder named by the uuid its metadata gives.
for metadata in "$root"/usr/share/gnome-shell/extensions/*/metadata.json; do
    folder=$(basename "$(dirname "$metadata")")
    grep -q "\"uuid\": \"$folder\"" "$metadata" ||
        { echo "the extension in $folder names another uuid" >&2; exit 1; }
    echo "extension: $folder"
done

echo "-- the services"
units=(vhidev.service vhidflt.service)
grep -rn '/opt' "$root/usr/lib/systemd/system" && { echo "a service names /opt" >&2; exit 1; }
# Verified as the host would load them, pointed at the daemons unpacked here (the host has
# neither the program nor its manual page installed).
mkdir "$root/verify"
for unit in "${units[@]}"; do
    sed "s|/usr/lib/vhidkey/|$root/usr/lib/vhidkey/|g" "$root/usr/lib/systemd/system/$unit" \
        > "$root/verify/$unit"
done
(cd "$root/verify" && systemd-analyze verify --man=no "${units[@]}")
# The user service and its target, against the user manager's units.
mkdir "$root/verify-user"
sed "s|/usr/lib/vhidkey/|$root/usr/lib/vhidkey/|g" "$root/usr/lib/systemd/user/vhidkey.service" \
    > "$root/verify-user/vhidkey.service"
cp "$root/usr/lib/systemd/user/vhidkey-keyboard.target" "$root/verify-user/"
# A user manager needs a runtime folder; a private one here.
mkdir -m 700 "$root/runtime"
(cd "$root/verify-user" && XDG_RUNTIME_DIR="$root/runtime" \
    systemd-analyze verify --user --man=no vhidkey.service vhidkey-keyboard.target)
echo "user units: verified"
for unit in "${units[@]}"; do
    echo "$unit: exposure $(systemd-analyze security --offline=yes --root="$root" "$unit" |
        sed -n 's/.*Overall exposure level for [^:]*: //p')"
done
