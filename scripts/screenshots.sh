#!/usr/bin/env bash
# Takes the pictures of docs/ again as a desktop shows the windows: under Xvfb with a window
# manager (openbox), read from the screen, so that a frame the manager drew would show. The
# main window's four effect pages (lighting-page-*.png) and the key function dialog's pages in
# both languages (keydlg-*.png).
#   scripts/screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target mainwindow_sim_tests ui_keydlg_layout_tests vhidkey vhk_uires \
    vhidsim vhidsim-ctl
work=$(mktemp -d /tmp/vhk-screenshots.XXXXXX)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
export VHK_SCREENSHOT_DIR=$PWD/docs XDG_CONFIG_HOME=$work/config
"$build/tests/mainwindow_sim_tests" effectPagePictures
"$build/tests/ui_keydlg_layout_tests" everyPageInBothLanguages
echo "Pictures in $VHK_SCREENSHOT_DIR"
