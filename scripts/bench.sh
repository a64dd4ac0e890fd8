#!/usr/bin/env bash
# Builds the normal tree and runs every benchmark (speed goals are measured here, never in
# tests). Extra arguments go to each benchmark, e.g. --benchmark_filter=Save.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
# Nothing measured here may touch the user's settings.
XDG_CONFIG_HOME=$(mktemp -d /tmp/vhk-bench-config.XXXXXX)
export XDG_CONFIG_HOME
busy=
cleanup() {
    [ -n "$busy" ] && kill "$busy" 2>/dev/null
    rm -rf "$XDG_CONFIG_HOME"
}
trap cleanup EXIT
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goals: RemapLatency p99 <= 50 us on an idle machine; MacroStepTiming error p99 <= 1 ms"
echo "idle and <= 2 ms beside one busy core (the last run below)"
for bench in build/bench/*_bench; do
    # The stall probe needs the simulator and a program folder: scripts/bench-start.sh runs it.
    [ "$(basename "$bench")" = ui_stall_bench ] && continue
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
echo "== profile switch"
scripts/bench-profile.sh
echo "== engine_bench MacroStepTiming beside one busy core"
(while :; do :; done) &
busy=$!
build/bench/engine_bench --benchmark_filter=MacroStepTiming "$@"
kill "$busy"
busy=
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
