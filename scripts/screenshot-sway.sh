#!/usr/bin/env bash
# The program's window on sway (headless) with its tray icon in waybar, as the README shows it:
# docs/sway-waybar.png, taken with grim. Builds what it runs; runs sway as the test user.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/build/bin
if [ -z "${VHK_SHOT_DIR:-}" ]; then
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
    cmake --build build --target vhidkey vhidsim vhidsim-ctl vhk_uires >/dev/null || exit 1
    VHK_SHOT_DIR=$(mktemp -d)
    chmod 777 "$VHK_SHOT_DIR"
    VHK_SHOT_DIR=$VHK_SHOT_DIR bash "$0" "$@"
    status=$?
    [ -s "$VHK_SHOT_DIR/sway.png" ] && cp "$VHK_SHOT_DIR/sway.png" docs/sway-waybar.png &&
        echo "docs/sway-waybar.png"
    rm -rf "$VHK_SHOT_DIR"
    exit "$status"
fi
. tests/blackbox/simulator.sh
. tests/blackbox/x11_desktop.sh
. tests/blackbox/wayland_desktop.sh
run_as_desktop_user vhk-shot sway swaymsg waybar grim -- "$@"
begin_wayland_test
start_sway
start_waybar
start_sim
start_program
until_true 30 has_view "pid=$app_pid" || { echo "the window did not show"; exit 1; }
until_true 30 sh -c 'busctl --user get-property org.kde.StatusNotifierWatcher \
    /StatusNotifierWatcher org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
    grep -q "\""' || { echo "no tray item"; exit 1; }
# The panel draws the icon and the window its first frames in their own time.
sleep 2
grim "$VHK_SHOT_DIR/sway.png"
