#!/usr/bin/env bash
# Builds what it runs and runs the program. By default against the simulated keyboard, in a
# fresh VHID_ROOT, on the user's display; without a display under Xvfb, where it saves a
# screenshot of the main window and says where. Such a run keeps its settings in
# build/run-config (its XDG_CONFIG_HOME) from one run to the next and has a runtime folder of
# its own, so it never touches the user's settings nor talks to an installed instance. With
# --real against the real keyboard and drivers (/run/vhid unless VHID_ROOT says otherwise), as
# the user, with the user's own settings. Other arguments go to the program (for example
# -hid).
set -euo pipefail
cd "$(dirname "$0")"

real=0
args=()
for arg in "$@"; do
    if [ "$arg" = "--real" ]; then real=1; else args+=("$arg"); fi
done

. scripts/packages.sh
install_packages "${VHK_PACKAGES[@]}" imagemagick x11-utils
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build -j "$(nproc)" --target vhidkey vhidsim vhidsim-ctl vhk_uires
bin=build/bin

if ((real)); then
    exec "$bin/vhidkey" "${args[@]}"
fi

made_root=
if [ -z "${VHID_ROOT:-}" ]; then
    VHID_ROOT=$(mktemp -d /tmp/vhid.XXXXXX)
    made_root=$VHID_ROOT
fi
export VHID_ROOT
# The session's sockets that are found through the user's runtime folder keep being found.
user_runtime=${XDG_RUNTIME_DIR:-}
if [ -n "$user_runtime" ]; then
    case ${WAYLAND_DISPLAY:-/} in
        /*) ;;
        *) export WAYLAND_DISPLAY=$user_runtime/$WAYLAND_DISPLAY ;;
    esac
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "$user_runtime/bus" ]; then
        export DBUS_SESSION_BUS_ADDRESS=unix:path=$user_runtime/bus
    fi
fi
XDG_CONFIG_HOME=$PWD/build/run-config
XDG_RUNTIME_DIR=$(mktemp -d /tmp/vhidkey-runtime.XXXXXX)
export XDG_CONFIG_HOME XDG_RUNTIME_DIR
sim_pid=
xvfb_pid=
stop_all() {
    [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
    [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
    [ -n "$made_root" ] && rm -rf "$made_root"
    rm -rf "$XDG_RUNTIME_DIR"
    return 0
}
trap stop_all EXIT
"$bin/vhidsim" --root "$VHID_ROOT" --config "$bin/config.xml" &
sim_pid=$!
for _ in $(seq 100); do [ -S "$VHID_ROOT/vhidflt" ] && break; sleep 0.05; done
echo "Simulated keyboard in $VHID_ROOT (control it with $bin/vhidsim-ctl --root $VHID_ROOT)"
echo "Settings in $XDG_CONFIG_HOME/vhidkey"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$bin/vhidkey" "${args[@]}"
    exit 0
fi

# No display: a virtual one, a screenshot once the window shows, then the program ends.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
log=$(mktemp /tmp/vhidkey-run.XXXXXX.log)
"$bin/vhidkey" "${args[@]}" >"$log" 2>&1 &
app_pid=$!
for _ in $(seq 200); do grep -q "main window: shown" "$log" && break; sleep 0.05; done
sleep 1
shot=${VHK_SCREENSHOT:-$PWD/build/vhidkey-screenshot.png}
if import -window root "$shot" 2>/dev/null; then
    echo "No display here: ran under Xvfb; screenshot of the main window in $shot"
else
    echo "No display here: ran under Xvfb, but no screenshot tool (imagemagick) is installed"
fi
kill -TERM "$app_pid"
wait "$app_pid" || true
echo "Program log: $log"
