#!/usr/bin/env bash
# Sets everything up and runs the program. By default against the simulated keyboard, in a
# fresh VHID_ROOT; with --real against the real keyboard and drivers (/run/vhid unless
# VHID_ROOT says otherwise). Other arguments go to the program (for example -hid).
set -euo pipefail
cd "$(dirname "$0")"

real=0
args=()
for arg in "$@"; do
    if [ "$arg" = "--real" ]; then real=1; else args+=("$arg"); fi
done

scripts/setup.sh build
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
sim_pid=
stop_sim() {
    [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
    [ -n "$made_root" ] && rm -rf "$made_root"
}
trap stop_sim EXIT
if [ -x "$bin/vhidsim" ]; then
    "$bin/vhidsim" --root "$VHID_ROOT" --config "$bin/config.xml" &
    sim_pid=$!
    for _ in $(seq 100); do [ -S "$VHID_ROOT/vhidflt" ] && break; sleep 0.05; done
    echo "Simulated keyboard in $VHID_ROOT (control it with $bin/vhidsim-ctl --root $VHID_ROOT)"
fi
"$bin/vhidkey" "${args[@]}"
