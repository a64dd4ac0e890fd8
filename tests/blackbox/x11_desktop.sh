# Sourced by the black-box scripts on an X desktop: begin_desktop_test sets up $work, $pids,
# their clean-up and fail; start_display starts Xvfb with openbox as its EWMH window manager,
# exports DISPLAY and adds both to $pids; files go to $work.

# begin_desktop_test <work folder prefix> <tool...>: fails at once when a tool is missing (a
# run that checks nothing must not pass); otherwise a private $work, removed at exit unless
# keep_logs is set, and every process in $pids ended in reverse order.
begin_desktop_test() {
    local prefix=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
    done
    work=$(mktemp -d "/tmp/$prefix.XXXXXX")
    pids=()
    keep_logs=0
    failures=0
    trap cleanup EXIT
    # Qt finds no status notifier host on a bus and docks its icon the X11 way.
    export QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
    unset WAYLAND_DISPLAY
}

cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    ((keep_logs)) || rm -rf "$work"
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# until <seconds> <command...>: true once the command succeeds.
until_true() {
    local end=$((SECONDS + $1))
    shift
    while ((SECONDS < end)); do "$@" && return 0; sleep 0.1; done
    "$@"
}

# The visible top-level window of a process (any, for "") whose title matches, or nothing.
find_window() {
    xdotool search --all --onlyvisible ${1:+--pid "$1"} --name "$2" 2>/dev/null | head -1
}
has_window() { [ -n "$(find_window "$1" "$2")" ]; }
no_window() { ! has_window "$1" "$2"; }
# Looks again until the window shows; generous, since the machine may be loaded (a sanitizer
# build starts slowly) and nothing is measured here.
wait_window() { until_true 30 has_window "$1" "$2" && find_window "$1" "$2"; }

start_display() {
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids+=($!)
    # Generous: beside a sanitizer build's tests on two cores, starting takes seconds.
    until_true 30 test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=:$(cat "$work/display")
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    until_true 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        { echo "openbox did not start:"; cat "$work/openbox.log"; exit 1; }
}
