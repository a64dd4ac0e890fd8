#!/usr/bin/env bash
# Switching profiles by application on a wlroots compositor: sway, headless, with waybar as its
# panel, run by an unprivileged user with its own runtime, data and simulator folders. Two
# profiles name the app_ids of two windows of their own, by id and by desktop file name in
# another letter case; focusing each (swaymsg) switches to its profile, and a window no
# profile names brings back the profile chosen by hand. A switch while a re-mapped key is held
# leaves nothing held on the virtual device, and the key's release presses nothing. The
# program starts hidden (-hid): its tray item is registered with waybar's watcher, and
# activating it over the session bus shows the window.
#   sway_profile_test.sh <build/bin folder> <app_id_window tool>
# A missing tool fails the test: a run that checks nothing must not pass.
set -uo pipefail
bin=$(cd "$1" && pwd)
app_id_window=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/simulator.sh"
. "$here/x11_desktop.sh"
. "$here/wayland_desktop.sh"
. "$here/window_switch_checks.sh"
run_as_desktop_user vhk-sway sway swaymsg waybar -- "$@"
begin_wayland_test

start_sway
start_waybar
start_sim

write_switch_profiles
start_program -hid

# The tray: the item is registered with waybar's watcher; activating it shows the window.
items() {
    busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null
}
registered() { items | grep -q '"'; }
until_true 30 registered ||
    fail "no tray item registered with the watcher: $(items)"
item=$(items | grep -o '"[^"]*"' | head -1 | tr -d '"')
service=${item%%/*}
path=/${item#*/}
[ "$path" = "/$item" ] && path=/StatusNotifierItem
has_view "pid=$app_pid" && fail "the window shows although started with -hid"
busctl --user call "$service" "$path" org.kde.StatusNotifierItem Activate ii 0 0 ||
    fail "the tray item did not take Activate"
until_true 30 has_view "pid=$app_pid" || fail "activating the tray item did not show the window"

# open_window <app id> <title>: a window of that app_id; waits until sway shows it.
open_window() {
    "$app_id_window" "$1" "$2" >>"$work/windows.log" 2>&1 &
    pids+=($!)
    until_true 30 has_view "app_id=\"$1\"" || { fail "the window $1 did not show"; keep_logs=1; }
}
open_window vhk-editor "Editor window"
open_window vhk-game "Game window"
open_window vhk-other "Other window"
((failures)) && exit 1

focus 'app_id="vhk-other"'
expect "a window no profile names" "Profile 1"
focus 'app_id="vhk-editor"'
expect "the window whose app_id Edit names" Edit
focus 'app_id="vhk-game"'
expect "the window whose desktop file Game names" Game
focus 'app_id="vhk-other"'
expect "back from the named windows" "Profile 1"

# A choice by hand is what comes back.
"$app/vhidkey" --profile Game >/dev/null || fail "--profile Game failed"
focus 'app_id="vhk-editor"'
expect "the Edit window after a choice by hand" Edit
focus "pid=$app_pid"
expect "the program's own window after a choice by hand" Game
"$app/vhidkey" --profile "Profile 1" >/dev/null || fail "--profile \"Profile 1\" failed"

focus 'app_id="vhk-other"'
expect "the unnamed window before the held key" "Profile 1"
check_held_key_switch "focus app_id=\"vhk-editor\""
grep -q 'windows: following windows on sway' "$work/app.log" ||
    fail "the program does not say it follows windows on sway"
end_switch_test
