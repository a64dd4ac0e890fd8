#!/usr/bin/env bash
# The program's windows on a desktop: an X server (Xvfb) with a window manager (openbox) and,
# started after the program, a tray host (trayer). Checks what the window manager is told
# (no frame, fixed size), where the dialogs open, that the caption moves the window, that the
# tray icon docks late, minimising without and with a tray, and the message box of a program
# folder without its resources.
#   desktop_test.sh <build/bin folder>
# A missing tool fails the test: a run that checks nothing must not pass.
set -uo pipefail
bin=$(cd "$1" && pwd)
. "$(dirname "$0")/simulator.sh"
. "$(dirname "$0")/x11_desktop.sh"
begin_desktop_test vhk-desktop Xvfb openbox trayer xprop xwininfo xdotool

make_program_dir() {
    mkdir -p "$1"
    cp "$bin/vhidkey" "$bin/config.xml" "$1/"
    [ -d "$bin/driver" ] && ln -s "$bin/driver" "$1/driver"
}

# geometry <window>: "x y width height" on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# fixed_at <window> <width> <height>: its minimum and maximum size are both that size.
fixed_at() {
    local normal
    normal=$(xprop -id "$1" WM_NORMAL_HINTS)
    grep -q "minimum size: $2 by $3" <<<"$normal" && grep -q "maximum size: $2 by $3" <<<"$normal"
}

# check_window <what> <window> <width> <height>: no frame, fixed at the layout's size.
check_window() {
    local what=$1 id=$2 width=$3 height=$4
    local motif
    motif=$(xprop -id "$id" _MOTIF_WM_HINTS)
    # flags, functions, decorations, ...: the decorations field is in use and empty.
    echo "$motif" | grep -Eq '= 0x[0-9a-f]*[2367abef], 0x[0-9a-f]+, 0x0(,|$)' ||
        fail "$what carries a system frame: $motif"
    # Qt may set the size hints again after the window is mapped: wait for them to settle.
    until_true 10 fixed_at "$id" "$width" "$height" ||
        fail "$what is not fixed at ${width}x$height: $(xprop -id "$id" WM_NORMAL_HINTS | tr '\n' ' ')"
    xprop -id "$id" _NET_FRAME_EXTENTS | grep -q '= 0, 0, 0, 0' ||
        fail "$what has a frame of $(xprop -id "$id" _NET_FRAME_EXTENTS)"
    read -r _ _ w h <<<"$(geometry "$id")"
    [ "$w x $h" = "$width x $height" ] || fail "$what is ${w}x$h, not ${width}x$height"
}

# check_centred <what> <window> <owner>: their centres at most 2 pixels apart.
check_centred() {
    local x y w h ox oy ow oh
    read -r x y w h <<<"$(geometry "$2")"
    read -r ox oy ow oh <<<"$(geometry "$3")"
    local dx=$(((2 * x + w) - (2 * ox + ow))) dy=$(((2 * y + h) - (2 * oy + oh)))
    ((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4)) ||
        fail "$1 at $x,$y ${w}x$h is not centred on the main window at $ox,$oy ${ow}x$oh"
}

# click <window> <x> <y>: a left click at a point of the window.
click() {
    local x y
    read -r x y _ _ <<<"$(geometry "$1")"
    # No --sync: it waits for ever when the pointer is already there.
    xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.1 click 1
}

map_state() { xwininfo -id "$1" | awk '/Map State/ {print $NF}'; }
wm_state() { xprop -id "$1" WM_STATE | awk '/window state/ {print $NF}'; }
wm_state_is() { [ "$(wm_state "$1")" = "$2" ]; }
map_state_is() { [ "$(map_state "$1")" = "$2" ]; }

# The program's icon window that a tray host embedded (small, inside another window,
# viewable); nothing before.
docked_icon() {
    local id w
    for id in $(xdotool search --pid "$1" 2>/dev/null); do
        read -r _ _ w _ <<<"$(geometry "$id")"
        ((w <= 64)) || continue
        xprop -id "$id" _XEMBED_INFO 2>/dev/null | grep -q '=' || continue
        xwininfo -id "$id" -children | grep 'Parent window id' | grep -q 'root window' && continue
        [ "$(map_state "$id")" = IsViewable ] && { echo "$id"; return 0; }
    done
    return 1
}

start_display
start_sim

# 1. Without its resource folder the program says so in the system's message box, and ends
# with 1 once the box is closed.
bare=$work/bare
make_program_dir "$bare"
timeout 30 "$bare/vhidkey" >"$work/bare.log" 2>&1 &
bare_pid=$!
pids+=($bare_pid)
box=$(wait_window "" '^vhidkey$')
if [ -z "$box" ]; then
    fail "no message box without the resource folder"
    kill "$bare_pid"
else
    timeout 10 xdotool windowactivate --sync "$box" key --clearmodifiers Return
fi
wait "$bare_pid"
code=$?
[ "$code" = 1 ] || fail "without the resource folder the exit code was $code, not 1"
grep -q "resource folder .*/bare/uires is missing" "$work/bare.log" ||
    fail "the trace does not name the missing folder"

# 2. The main window: no system frame, fixed size, moved through the window manager by its
# caption.
app=$work/app
make_program_dir "$app"
ln -s "$bin/uires" "$app/uires"
"$app/vhidkey" >"$work/app.log" 2>&1 &
pid=$!
pids+=($pid)
main=$(wait_window "$pid" '^vhidkey$')
[ -n "$main" ] || { fail "the main window did not show"; keep_logs=1; exit 1; }
until_true 10 grep -q "vhidkey: running" "$work/app.log"
check_window "the main window" "$main" 1200 680
read -r x0 y0 _ _ <<<"$(geometry "$main")"
xdotool mousemove $((x0 + 700)) $((y0 + 20)) sleep 0.1 mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((x0 + 700 - 10 * step)) $((y0 + 20 - 2 * step))
    sleep 0.05
done
xdotool mouseup 1
# moved_by <dx,dy>: the main window stands that far from where the drag began.
moved_by() {
    read -r x1 y1 _ _ <<<"$(geometry "$main")"
    [ "$((x1 - x0)),$((y1 - y0))" = "$1" ]
}
# Within the screen: openbox holds windows back at its edges. The window moves as the program
# and the window manager get through the motion, however late.
until_true 10 moved_by -60,-12 ||
    fail "dragging the caption by -60,-12 moved the window by $((x1 - x0)),$((y1 - y0))"

# 3. The key function dialog and the message box: no frame, fixed size, centred on the main
# window. Escape closes both without a change.
# check_dialog <what> <title> <click x> <click y> <width> <height>
check_dialog() {
    local what=$1 title=$2 dialog
    click "$main" "$3" "$4"
    dialog=$(wait_window "$pid" "$title")
    [ -n "$dialog" ] || { fail "no $what opened"; return; }
    check_window "the $what" "$dialog" "$5" "$6"
    check_centred "the $what" "$dialog" "$main"
    timeout 10 xdotool windowactivate --sync "$dialog" key Escape
    until_true 10 no_window "$pid" "$title" || fail "Escape did not close the $what"
}
check_dialog "key function dialog" '^Key function' 72 128 760 520
check_dialog "message box" '^Warning$' 1074 662 400 184

# 4. No tray: minimising iconifies the window (it does not vanish), and a second start
# brings it back.
docked_icon "$pid" >/dev/null && fail "a tray icon docked without a tray"
click "$main" 1134 20
until_true 10 wm_state_is "$main" Iconic ||
    fail "without a tray, minimise left the window $(wm_state "$main") ($(map_state "$main"))"
timeout 20 "$app/vhidkey" >"$work/second.log" 2>&1
until_true 10 wm_state_is "$main" Normal ||
    fail "a second start did not bring the minimised window back"

# 5. A tray that comes up after the program: the icon docks; minimising now hides the window
# into it.
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
pids+=($!)
until_true 10 docked_icon "$pid" >/dev/null ||
    fail "the tray icon did not dock in the tray that came up after the program"
click "$main" 1134 20
until_true 10 map_state_is "$main" IsUnMapped ||
    fail "with a tray, minimise left the window $(map_state "$main")"

kill -TERM "$pid"
wait "$pid"
code=$?
[ "$code" = 1 ] || fail "the program ended with $code, not 1"

if ((failures)); then
    echo "$failures failure(s); logs in $work"
    keep_logs=1
    exit 1
fi
echo "all desktop checks passed"
