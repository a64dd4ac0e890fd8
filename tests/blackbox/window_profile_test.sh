#!/usr/bin/env bash
# Switching profiles by application on an X desktop (Xvfb, openbox): two profiles name the
# classes of two windows of their own; making each active switches to its profile, and a
# window that no profile names brings back the profile chosen by hand. While a modal window of
# the program is open nothing switches, and the next change of the active window decides again.
# The active profile is read from the running program with --list-profiles.
#   window_profile_test.sh <build/bin folder> <class_window tool>
# A missing tool fails the test: a run that checks nothing must not pass.
set -uo pipefail
bin=$(cd "$1" && pwd)
class_window=$2
. "$(dirname "$0")/simulator.sh"
. "$(dirname "$0")/x11_desktop.sh"
begin_desktop_test vhk-windows Xvfb openbox xprop xdotool

start_display
start_sim

# "Term" names the first window by its class, "Game" the second by its instance.
data=$XDG_CONFIG_HOME/vhidkey
mkdir -p "$data/profiles/Term" "$data/profiles/Game"
printf '<windows><window class="TermClass"/></windows>\n' >"$data/profiles/Term/windows.xml"
printf '<windows><window class="gameinst"/></windows>\n' >"$data/profiles/Game/windows.xml"

app=$work/app
mkdir -p "$app"
cp "$bin/vhidkey" "$bin/config.xml" "$app/"
ln -s "$bin/uires" "$app/uires"
[ -d "$bin/driver" ] && ln -s "$bin/driver" "$app/driver"
"$app/vhidkey" >"$work/app.log" 2>&1 &
pid=$!
pids+=($pid)
until_true 20 grep -q "vhidkey: running" "$work/app.log" ||
    { echo "the program did not start"; keep_logs=1; exit 1; }

active_profile() { "$app/vhidkey" --list-profiles | sed -n 's/^\* //p'; }
active_is() { [ "$(active_profile)" = "$1" ]; }
activate() { timeout 10 xdotool windowactivate --sync "$1"; }

# expect <what> <profile>: the profile becomes the active one soon.
expect() {
    until_true 10 active_is "$2" || fail "$1: \"$(active_profile)\" is active, not \"$2\""
}

main=$(wait_window "$pid" '^vhidkey$')
[ -n "$main" ] || {
    fail "the main window did not show: $(xdotool search --all --pid "$pid" "" 2>&1 | tr "\n" " ")"
    keep_logs=1
    exit 1
}
# open_window <variable> <instance> <class> <title>: a window of that class; its id in the
# variable once it shows, one after the other so that each is looked for alone.
open_window() {
    "$class_window" "$2" "$3" "$4" >/dev/null 2>>"$work/windows.log" &
    pids+=($!)
    printf -v "$1" '%s' "$(wait_window "" "^$4\$")"
}
open_window term terminst TermClass "Term window"
open_window game gameinst GameClass "Game window"
open_window other other Other "Other window"
[ -n "$term" ] && [ -n "$game" ] && [ -n "$other" ] || {
    fail "the test windows did not all show: term '$term' game '$game' other '$other'"
    xwininfo -root -tree | grep -i window >>"$work/windows.log"
    keep_logs=1
    exit 1
}

activate "$other"
expect "a window no profile names" "Profile 1"
activate "$term"
expect "the window of class TermClass" Term
activate "$game"
expect "the window of instance gameinst" Game
activate "$other"
expect "back from the named windows" "Profile 1"

# A choice by hand is what comes back.
"$app/vhidkey" --profile Game >/dev/null || fail "--profile Game failed"
activate "$term"
expect "the Term window after a choice by hand" Term
activate "$main"
expect "the program's own window after a choice by hand" Game

# The key function dialog is modal: a window change while it is open switches nothing; once
# it is closed, the next change decides again.
read -r x y _ _ <<<"$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x=$NF}
    /Absolute upper-left Y/ {y=$NF} END {print x, y}')"
xdotool mousemove $((x + 72)) $((y + 128)) sleep 0.1 click 1
dialog=$(wait_window "$pid" '^Key function')
if [ -z "$dialog" ]; then
    fail "the key function dialog did not open"
else
    activate "$term"
    until_true 10 grep -q 'asks for "Term".*waiting for an answer' "$work/app.log" ||
        fail "no refused switch traced while the dialog was open"
    active_is Game || fail "a switch happened under the modal dialog: \"$(active_profile)\""
    activate "$dialog"
    timeout 10 xdotool key Escape
    until_true 10 no_window "$pid" '^Key function' ||
        fail "Escape did not close the dialog"
    activate "$term"
    expect "the Term window after the dialog closed" Term
fi

grep -q 'profiles: window "gameinst" ("GameClass") asks for "Game": switched' "$work/app.log" ||
    fail "the switch by window is not traced"

kill -TERM "$pid"
wait "$pid"

if ((failures)); then
    echo "$failures failure(s); logs in $work"
    keep_logs=1
    exit 1
fi
echo "all window profile checks passed"
