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
run_as_desktop_user vhk-gnome gnome-shell gdbus gsettings -- "$@"
begin_wayland_test

uuid_of() { sed -n 's/.*"uuid": *"\([^"]*\)".*/\1/p' "$1/metadata.json"; }
uuid=$(uuid_of "$extension_source")
# The test's own extension, which leaves the overview the Shell starts in and activates each
# new window.
desktop_extension=$here/gnome-test-extension
# Where the Shell finds a user's extensions when it starts.
mkdir -p "$HOME/.local/share/gnome-shell/extensions"
cp -r "$extension_source" "$HOME/.local/share/gnome-shell/extensions/$uuid"
cp -r "$desktop_extension" "$HOME/.local/share/gnome-shell/extensions/$(uuid_of "$desktop_extension")"

# extensions <method> [uuid]: as `gnome-extensions` and the Extensions app ask it (their own
# service is not installed here, so the Shell's interface is called as they call it).
extensions() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method "org.gnome.Shell.Extensions.$1" "${2:-$uuid}" 2>&1
}

# extension_on [uuid]: the Shell runs it (enabling waits for the end of the Shell's start).
extension_on() { extensions GetExtensionInfo "${1:-}" | grep -q "'state': <1.0>"; }

# The test's extension is on from the start (enabled later, the Shell turned it off again when
# the next was enabled).
desktop_uuid=$(uuid_of "$desktop_extension")
gsettings set org.gnome.shell enabled-extensions "['$desktop_uuid']" ||
    { echo "cannot enable the test's extension"; exit 1; }
start_gnome_shell
until_true 60 extension_on "$desktop_uuid" ||
    { echo "the test's extension is not on: $(extensions GetExtensionInfo "$desktop_uuid")"; exit 1; }
start_sim
write_switch_profiles
# Hidden (there is no tray here): a window of its own showing late would take the focus.
start_program -hid

grep -q "windows: following windows on GNOME" "$work/app.log" ||
    fail "the program does not say it follows windows on GNOME"
grep -q "GNOME's extension is off.*gnome-extensions enable $uuid" "$work/app.log" ||
    fail "the program does not say how to enable the extension"

extension_on && fail "the extension is on before it is enabled"
extensions EnableExtension | grep -q true || fail "the Shell did not enable $uuid"
until_true 30 extension_on || { fail "the extension is not on: $(extensions GetExtensionInfo)"; exit 1; }

check_switches_by_new_windows
end_switch_test
