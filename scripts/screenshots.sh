#!/usr/bin/env bash
# Takes the pictures of docs/ again as a desktop shows the windows: under Xvfb with a window
# manager (openbox), read from the screen, so that a frame the manager drew would show. The
# main window's four effect pages (lighting-page-*.png), the key function dialog's pages in
# both languages (keydlg-*.png), the profile menu and the menus and dialogs in the program's
# look (look-*.png), at 1x in docs/ and at 2x (QT_SCALE_FACTOR=2) in docs/2x/; the effect
# pages again on a 1280 x 720 screen in docs/1280x720/.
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
# shoot <screen> <Qt scale> <folder> <test function>...: the pictures on an X server of that
# size under openbox, into <folder>.
shoot() {
    local screen=$1 scale=$2 folder=$3 display
    shift 3
    mkdir -p "$folder"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
    local xvfb=$!
    pids+=($xvfb)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    display=:$(cat "$work/display")
    : >"$work/display"
    DISPLAY=$display openbox --sm-disable >/dev/null 2>&1 &
    local wm=$!
    pids+=($wm)
    for _ in $(seq 100); do
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
            break
        sleep 0.1
    done
    for test in "$@"; do
        DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale VHK_SCREENSHOT_DIR=$folder \
            XDG_CONFIG_HOME=$work/config DBUS_SESSION_BUS_ADDRESS=disabled: \
            "$build/tests/${test%% *}" ${test#* }
    done
    kill "$wm" "$xvfb"
    wait "$wm" "$xvfb" 2>/dev/null || true
}
pages=("mainwindow_sim_tests effectPagePictures" "ui_keydlg_layout_tests everyPageInBothLanguages")
menus=("mainwindow_sim_tests profileMenuPicture" "mainwindow_sim_tests menuAndDialogPictures")
shoot 1366x768 1 "$PWD/docs" "${pages[@]}" "${menus[@]}"
shoot 2732x1536 2 "$PWD/docs/2x" "${pages[@]}" "${menus[@]}"
shoot 1280x720 1 "$PWD/docs/1280x720" "mainwindow_sim_tests effectPagePictures"
echo "Pictures in docs/, docs/2x/ and docs/1280x720/"
