#!/usr/bin/env bash
# Switch-by-window benchmark on sway (headless, as tests/blackbox/sway_profile_test.sh runs
# it), over 10 focus changes (BENCH_SWITCHES) between a window whose app_id a profile names
# (F6 re-mapped) and one that none names (the hand-chosen profile, F5 re-mapped):
#  - from `swaymsg focus` started to the filter driver holding the new list of diverted keys
#    (polled with vhidsim-ctl, so each figure includes up to one poll and swaymsg's own start).
#    Goal: < 50 ms on an idle machine;
#  - in the running program, from the switch request to the new list sent (its own trace).
set -uo pipefail
cd "$(dirname "$0")/.."
if [ -z "${VHK_DESKTOP_WORK:-}" ]; then
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
    [ -f build/build.ninja ] ||
        cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build build -j "$(nproc)" --target vhidkey vhidsim vhidsim-ctl vhk_uires \
        app_id_window >/dev/null || exit 1
fi
bin=$PWD/build/bin
app_id_window=$bin/app_id_window
. tests/blackbox/simulator.sh
. tests/blackbox/x11_desktop.sh
. tests/blackbox/wayland_desktop.sh
. scripts/bench-lib.sh
run_as_desktop_user vhk-bench-window sway swaymsg -- "$@"
begin_wayland_test
switches=${BENCH_SWITCHES:-10}

start_sway
start_sim
record() {  # record <hex usage>: a record.xml re-mapping that key to B
    printf '<?xml version="1.0"?>\n<record code="%s" play="1" type="1" repeat="1" name="K" group="B">\n\t<item code="70005" state="1" delay="10" name="B" />\n</record>\n' "$1"
}
data=$XDG_CONFIG_HOME/vhidkey
mkdir -p "$data/profiles/Edit"
record 7003e >"$data/record.xml"                 # F5 in the hand-chosen profile
record 7003f >"$data/profiles/Edit/record.xml"   # F6 in "Edit"
printf '<windows><window class="vhk-editor"/></windows>\n' >"$data/profiles/Edit/windows.xml"
start_program
"$app_id_window" vhk-editor "Editor window" >/dev/null 2>&1 &
pids+=($!)
"$app_id_window" vhk-other "Other window" >/dev/null 2>&1 &
pids+=($!)
until_true 30 has_view 'app_id="vhk-editor"' && until_true 30 has_view 'app_id="vhk-other"' ||
    { echo "the windows did not show"; exit 1; }

diverted() { "$bin/vhidsim-ctl" --root "$VHID_ROOT" diverted; }
figures=()
for i in $(seq "$switches"); do
    if ((i % 2)); then target=vhk-editor code=0x7003f; else target=vhk-other code=0x7003e; fi
    start=$(now_ns)
    swaymsg -q "[app_id=\"$target\"] focus"
    until diverted | grep -q "\"$code\""; do :; done
    figures+=($((($(now_ns) - start) / 1000000)))
done
inside=($(switch_times_in_log "$work/app.log"))
echo "switch by window on sway, swaymsg focus to the new list at the filter: $(summary "${figures[@]}") over $switches focus changes (goal < 50 ms)"
echo "switch by window on sway, in the program, request to the new list sent: $(summary "${inside[@]}")"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
