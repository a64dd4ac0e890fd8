#!/usr/bin/env bash
# Profile switch benchmark against the simulator, offscreen, over 10 switches between two
# profiles (BENCH_SWITCHES):
#  - in the running program, from the switch request to the new list of diverted keys sent to
#    the filter driver (its own trace). Goal: < 300 ms;
#  - end to end, from starting `vhidkey --profile` to the filter driver holding the new list
#    (polled with vhidsim-ctl, so each figure includes up to one poll), which also counts the
#    start of the command's own process.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-sim.sh
. scripts/bench-lib.sh
bench_sim_setup vhk-bench-profile vhidkey vhidsim vhidsim-ctl vhk_uires
switches=${BENCH_SWITCHES:-10}
mkdir -p "$work/program"
# A program folder of its own, so the data files and profiles are the benchmark's.
cp "$bin/vhidkey" "$bin/config.xml" "$work/program/"
ln -s "$bin/uires" "$work/program/uires"
ln -s "$bin/driver" "$work/program/driver"
program=$work/program/vhidkey
"$bin/vhidsim" --root "$VHID_ROOT" --config "$bin/config.xml" 2>/dev/null &
pids+=($!)
for _ in $(seq 200); do [ -S "$VHID_ROOT/control" ] && break; sleep 0.05; done

record() {  # record <hex code>: a record.xml re-mapping that key to B
    printf '<?xml version="1.0"?>\n<record code="%s" play="1" type="1" repeat="1" name="K" group="B">\n\t<item code="70005" state="1" delay="10" name="B" />\n</record>\n' "$1"
}
"$program" 2>"$work/program.log" >/dev/null &
pids+=($!)
for _ in $(seq 400); do grep -q "vhidkey: running" "$work/program.log" && break; sleep 0.05; done
data=$XDG_CONFIG_HOME/vhidkey
[ -d "$data/profiles" ] || data=$work/program
for name in One Two; do mkdir -p "$data/profiles/$name"; done
record 7003e >"$data/profiles/One/record.xml"   # F5
record 7003f >"$data/profiles/Two/record.xml"   # F6

figures=()
for i in $(seq "$switches"); do
    if ((i % 2)); then name=One code=0x7003e; else name=Two code=0x7003f; fi
    start=$(now_ns)
    "$program" --profile "$name" >/dev/null &
    cli=$!
    until "$bin/vhidsim-ctl" --root "$VHID_ROOT" diverted | grep -q "\"$code\""; do :; done
    figures+=($(( ($(now_ns) - start) / 1000000 )))
    wait "$cli"
done
inside=($(switch_times_in_log "$work/program.log"))
echo "profile switch, request to the new list sent to the filter: $(summary "${inside[@]}") over ${#inside[@]} switches (goal < 300 ms)"
echo "profile switch, vhidkey --profile started to the new list at the filter: $(summary "${figures[@]}")"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
