#!/usr/bin/env bash
# Runs the uires test that the main window fits the screen on an X server of the given size
# and Qt scale: <width>x<height> is the space a panel leaves on the screen.
#   screen_fit_test.sh <uires_tests executable> <width>x<height> <scale factor>
set -uo pipefail
tests=$1 size=$2 scale=$3
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is not installed"; exit 1; }
work=$(mktemp -d /tmp/vhk-screenfit.XXXXXX)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
DISPLAY=:$(cat "$work/display") QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale VHK_SMALL_SCREEN=1 \
    "$tests" theMainWindowFitsTheScreen
