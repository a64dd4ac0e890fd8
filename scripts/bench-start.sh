#!/usr/bin/env bash
# Start-up and idle benchmark of the program against the simulator, offscreen:
#  - cold start to the main window shown (median of 5 runs after one warm-up run), beside a
#    bare Qt Widgets window of the same size timed alike in the same run (goal: at most 1.5x),
#  - the longest stall of the window's event loop while a slider is dragged quickly through
#    its values and the effect list is stepped through, then while the side light's level is
#    dragged; every change saves a data file (goal: at most 16 ms),
#  - resident memory once the window shows,
#  - CPU time and wake-ups (context switches of all its threads) per second over 60 s
#    (BENCH_IDLE_SECONDS) with the window hidden (-hid) and no key activity.
# Goals: < 300 ms, < 60 MB, < 0.5 % of a core, < 50 wake-ups/s.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-sim.sh
bench_sim_setup vhk-bench vhidkey vhidsim vhk_uires bare_window ui_stall_bench
bench=$PWD/build/bench
idle_seconds=${BENCH_IDLE_SECONDS:-60}
"$bin/vhidsim" --root "$VHID_ROOT" --config "$bin/config.xml" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do [ -S "$VHID_ROOT/control" ] && break; sleep 0.05; done

now_ns() { date +%s%N; }

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

# start_program <args>: starts it with its trace read line by line; sets $pid and $shown_ms
# (milliseconds from the start to "main window: shown", or to "vhidkey: running" when hidden).
# The program is $program: the program itself, or the bare window it is measured against.
program=$bin/vhidkey
start_program() {
    local fifo=$work/trace.$RANDOM mark=$work/mark.$RANDOM
    mkfifo "$fifo"
    local wanted="main window: shown"
    [ "${1:-}" = "-hid" ] && wanted="vhidkey: running"
    (while IFS= read -r line; do
        [[ $line == *"$wanted"* ]] && now_ns >"$mark"
    done <"$fifo") &
    pids+=($!)
    local start
    start=$(now_ns)
    "$program" "$@" 2>"$fifo" >/dev/null &
    pid=$!
    pids+=($pid)
    for _ in $(seq 400); do [ -s "$mark" ] && break; sleep 0.025; done
    shown_ms=$(( ($(cat "$mark") - start) / 1000000 ))
}

stop_program() {
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}

# CPU ticks and context switches of every thread of $pid.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
switches() {
    cat /proc/"$pid"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches/ {sum += $2} END {print sum}'
}

start_program && stop_program  # warm-up: caches, fonts
program=$bench/bare_window
start_program && stop_program
times=()
bare_times=()
for _ in 1 2 3 4 5; do
    # Side by side, one of each in turn, so that both see the same load.
    program=$bench/bare_window
    start_program
    bare_times+=("$shown_ms")
    stop_program
    program=$bin/vhidkey
    start_program
    times+=("$shown_ms")
    rss_kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    stop_program
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
bare=$(printf '%s\n' "${bare_times[@]}" | sort -n | sed -n 3p)
echo "cold start to window shown: median ${median} ms (runs: ${times[*]} ms; goal < 300)"
echo "bare Qt Widgets window of the same size: median ${bare} ms (runs: ${bare_times[*]} ms)"
awk -v p="$median" -v b="$bare" 'BEGIN {printf "start-up ratio to the bare window: %.2fx (goal <= 1.5)\n", p / (b > 0 ? b : 1)}'
echo "resident memory after start: $((rss_kb / 1024)) MB (goal < 60)"

# The event-loop stall probe: the main window in the probe's own process, over the same
# simulator, in a program folder of its own (it rewrites the data files).
app=$work/app
mkdir -p "$app"
cp "$bin/config.xml" "$app/"
ln -s "$bin/uires" "$app/uires"
"$bench/ui_stall_bench" "$app" 2>/dev/null

start_program -hid
sleep 2
ticks0=$(cpu_ticks)
switches0=$(switches)
sleep "$idle_seconds"
ticks1=$(cpu_ticks)
switches1=$(switches)
stop_program
hz=$(getconf CLK_TCK)
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v t=$((ticks1 - ticks0)) -v hz="$hz" -v s="$idle_seconds" -v w=$((switches1 - switches0)) \
    'BEGIN {printf "idle, hidden, %d s: %.2f %% of a core (goal < 0.5), %.1f wake-ups/s (goal < 50)\n", s, 100 * t / hz / s, w / s}'
