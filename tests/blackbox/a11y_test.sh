#!/usr/bin/env bash
# The program's windows as a screen reader reads them: the program on an X server (Xvfb, with
# openbox) against the simulator, on a session bus of its own with the accessibility bus
# (at-spi2-core) started on demand, and its AT-SPI tree walked by a11y_tree.py. F1 carries a
# macro of "Group 0", so the keyboard picture has an assigned key to tell.
#   a11y_test.sh <build/bin folder>
# A missing tool fails the test: a run that checks nothing must not pass.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${VHK_A11Y_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is not installed"; exit 1; }
    VHK_A11Y_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
bin=$(cd "$1" && pwd)
shift
. "$here/simulator.sh"
. "$here/x11_desktop.sh"
bus=$DBUS_SESSION_BUS_ADDRESS
# Debian's Python, which has the packaged pyatspi, whatever python3 comes first on the PATH.
python=/usr/bin/python3
begin_desktop_test vhk-a11y Xvfb openbox xdotool xprop "$python"
export DBUS_SESSION_BUS_ADDRESS=$bus
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "FAIL: at-spi2-core is not installed"; exit 1; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "FAIL: python3-pyatspi is not installed"; exit 1; }

start_display
start_sim
app=$work/app
mkdir -p "$app" "$XDG_CONFIG_HOME/vhidkey"
cp "$bin/vhidkey" "$bin/config.xml" "$app/"
ln -s "$bin/uires" "$app/uires"
cat >"$XDG_CONFIG_HOME/vhidkey/record.xml" <<'EOF'
<?xml version="1.0"?>
<record code="7003a" play="2" type="0" repeat="1" name="F1" group="Group 0">
	<item code="70005" state="1" delay="10" name="B" />
	<item code="70005" state="0" delay="10" name="B" />
</record>
EOF

# Qt's bridge otherwise waits for a screen reader to say it runs.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app/vhidkey" >"$work/program.log" 2>&1 &
program=$!
pids+=($program)
"$python" "$here/a11y_tree.py" "$program" "$@"
checks=$?
((checks == 0)) || { echo "program log:"; tail -20 "$work/program.log"; }
exit $((checks + failures))
