#!/usr/bin/env bash
# Runs the Wayland window tests (wayland_window_tests) under weston. Weston runs on its X11
# backend inside Xvfb rather than headless: its headless backend has no seat, so no pointer
# could press the caption. --debug lets weston-screenshooter take the screenshots the tests
# look at.
#   wayland_test.sh <wayland_window_tests executable>
# A missing tool fails the test: a run that checks nothing must not pass.
set -uo pipefail
tests=$1
for tool in Xvfb weston weston-screenshooter xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' -print -quit)" ] ||
    { echo "FAIL: Qt's Wayland platform (qt6-wayland) is not installed"; exit 1; }
work=$(mktemp -d /tmp/vhk-wayland.XXXXXX)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# until <seconds> <command...>: true once the command succeeds.
until_true() {
    local end=$((SECONDS + $1))
    shift
    while ((SECONDS < end)); do "$@" && return 0; sleep 0.1; done
    "$@"
}

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
until_true 10 test -s "$work/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$work/display")

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No animations and no idle sleep: the screenshots show windows as they are, not fading in or
# out, and an idle output still repaints for them.
cat >"$work/weston.ini" <<'END'
[shell]
startup-animation=none
animation=none
close-animation=none
focus-animation=none
END
weston --backend=x11-backend.so --use-pixman --width=1600 --height=1000 --debug --idle-time=0 \
    --config="$work/weston.ini" --socket=wayland-vhk --log="$work/weston.log" &
pids+=($!)
until_true 10 test -S "$XDG_RUNTIME_DIR/wayland-vhk" ||
    { echo "FAIL: weston did not start"; cat "$work/weston.log"; exit 1; }
# A full path: the tests give the program a runtime folder of its own.
export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-vhk QT_QPA_PLATFORM=wayland
# No status notifier host on a bus: weston has no tray.
export DBUS_SESSION_BUS_ADDRESS=disabled:
"$tests"
