#!/usr/bin/env bash
# Switching profiles by application on GNOME Shell (headless, a virtual monitor), run by an
# unprivileged user with its own runtime, data and simulator folders and a session bus of its
# own; the program hears the focused window from our Shell extension, installed in the user's
# extensions folder. Started while the extension is off, the program says how to enable it;
# enabled over the Shell's extensions interface, the extension finds the program on the bus
# and reports. Two
# profiles name the app_ids of two windows of their own, by id and by desktop file name in
# another letter case; a new window takes the focus, so each step opens one. A window no
# profile names brings back the profile chosen by hand; a switch while a re-mapped key is held
# leaves nothing held on the virtual device.
#   gnome_profile_test.sh <build/bin folder> <app_id_window tool> <extension folder>
# A missing tool fails the test: a run that checks nothing must not pass.
set -uo pipefail
bin=$(cd "$1" && pwd)
app_id_window=$2
extension_source=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/simulator.sh"
. "$here/x11_desktop.sh"
. "$here/wayland_desktop.sh"
. "$here/window_switch_checks.sh"
run_as_desktop_user vhk-gnome gnome-shell gdbus -- "$@"
begin_wayland_test

uuid=$(sed -n 's/.*"uuid": *"\([^"]*\)".*/\1/p' "$extension_source/metadata.json")
# Where the Shell finds a user's extensions when it starts.
mkdir -p "$HOME/.local/share/gnome-shell/extensions"
cp -r "$extension_source" "$HOME/.local/share/gnome-shell/extensions/$uuid"

start_gnome_shell
start_sim
write_switch_profiles
# Hidden (there is no tray here): a window of its own showing late would take the focus.
start_program -hid

grep -q "windows: following windows on GNOME" "$work/app.log" ||
    fail "the program does not say it follows windows on GNOME"
grep -q "GNOME's extension is off.*gnome-extensions enable $uuid" "$work/app.log" ||
    fail "the program does not say how to enable the extension"

# As `gnome-extensions enable` and the Extensions app ask it (their own service is not
# installed here, so the Shell's interface is called as they call it).
extensions() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method "org.gnome.Shell.Extensions.$1" "$uuid" 2>&1
}
extension_on() { extensions GetExtensionInfo | grep -q "'state': <1.0>"; }
extension_on && fail "the extension is on before it is enabled"
extensions EnableExtension | grep -q true || fail "the Shell did not enable $uuid"
until_true 30 extension_on || { fail "the extension is not on: $(extensions GetExtensionInfo)"; exit 1; }

check_switches_by_new_windows
end_switch_test
