#!/usr/bin/env bash
# Switching profiles by application on KDE Plasma's compositor: a copy of kwin_wayland with a
# virtual output, run by an unprivileged user with its own runtime, data and simulator folders
# and a session bus of its own; the program hears the active window from a KWin script it
# loads over the bus. Two profiles name the app_ids of two windows of their own, by id and by
# desktop file name in another letter case; a new window takes the focus on KWin, so each
# step opens one. A window no profile names brings back the profile chosen by hand; a switch
# while a re-mapped key is held leaves nothing held on the virtual device.
#   kwin_profile_test.sh <build/bin folder> <app_id_window tool>
# A missing tool fails the test: a run that checks nothing must not pass.
set -uo pipefail
bin=$(cd "$1" && pwd)
app_id_window=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/simulator.sh"
. "$here/x11_desktop.sh"
. "$here/wayland_desktop.sh"
. "$here/window_switch_checks.sh"
run_as_desktop_user vhk-kwin kwin_wayland -- "$@"
begin_wayland_test

start_kwin
start_sim
write_switch_profiles
# Hidden (there is no tray here): a window of its own showing late would take the focus.
start_program -hid

check_switches_by_new_windows
grep -q "windows: following windows on KDE Plasma" "$work/app.log" ||
    fail "the program does not say it follows windows on KDE Plasma"

end_switch_test
