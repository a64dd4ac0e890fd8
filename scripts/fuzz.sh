#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz, clang, ASan + UBSan), replays each target's corpus
# in the tree (tests/fuzz/corpus/<target>), then fuzzes every target for SECONDS (default 300),
# as many at once as there are processors, and prints executions, coverage and findings.
# Fails when a corpus entry fails or the fuzzing found anything; findings are kept in
# build-fuzz/findings/<target>/. Usage: scripts/fuzz.sh [SECONDS]
# A campaign, `scripts/fuzz.sh --campaign MINUTES`, fuzzes each target to ten million
# executions, as many at once as there are processors, the slowest first, none longer than
# MINUTES: the fast targets are done in minutes and leave their processor to the slow ones.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
campaign_minutes=
if [ "${1:-}" = --campaign ]; then
    campaign_minutes=${2:?usage: scripts/fuzz.sh --campaign MINUTES}
fi
root=$PWD
build=build-fuzz
corpus=tests/fuzz/corpus

. scripts/packages.sh
install_packages "${VHK_PACKAGES[@]}" "${VHK_FUZZ_PACKAGES[@]}"

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
ui=${VHK_FUZZ_UI:-ON}
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_BUILD_TYPE=Debug -DVHK_FUZZ=ON -DVHK_BUILD_UI="$ui" >/dev/null
cmake --build "$build" --target vhk_fuzzers -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
runs=$build/fuzz-runs
rm -rf "$runs" "$build/findings"
# Targets that go through files keep them here; a crashed run leaves its folder behind.
export TMPDIR=$root/$runs/tmp
mkdir -p "$TMPDIR"

# One target: replay, then fuzz a copy of the corpus. Writes <runs>/<target>.{replay,log}.
fuzz_one() {
    local target=$1 bin=$build/fuzz/$1
    local work=$runs/$target.corpus findings=$build/findings/$target/
    mkdir -p "$work" "$findings"
    if "$bin" "$corpus/$target"/* >"$runs/$target.replay" 2>&1; then
        echo ok >>"$runs/$target.replay"
    fi
    cp "$corpus/$target"/* "$work"/
    "$bin" -max_total_time="$seconds" ${runs_goal:+-runs=$runs_goal} -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings" "$work" \
        >"$runs/$target.log" 2>&1 || true
}
export -f fuzz_one
# A target's executions a second in the last run; 0 before the first.
rates=$build/fuzz-rates
fuzz_rate() {
    [ -f "$rates" ] || { echo 0; return; }
    awk -v target="$1" '$1 == target { print $2 + 0; found = 1 } END { if (!found) print 0 }' \
        "$rates"
}

runs_goal=
targets=$(cd "$build/fuzz" && ls)
if [ -n "$campaign_minutes" ]; then
    seconds=$((campaign_minutes * 60)) runs_goal=10000000
    # The slowest first (executions a second in the tree's short runs), so that the fast
    # ones fill the end of the campaign.
    targets=$(for target in $targets; do
        echo "$(fuzz_rate "$target") $target"
    done | sort -n | cut -d' ' -f2)
    echo "Campaign: each target to $runs_goal executions, at most $campaign_minutes min each," \
        "$(nproc) at once"
fi
export build runs corpus seconds runs_goal
printf '%s\n' $targets | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one {}'

status=0
rm -f "$rates.new"
printf '%-24s %7s %12s %8s %8s %9s\n' target replay executions coverage corpus findings
for target in $targets; do
    log=$runs/$target.log
    replay=failed
    [ "$(tail -n1 "$runs/$target.replay")" = ok ] && replay=ok
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    if [ -z "$execs" ]; then  # a crash ends the run before the final statistics
        execs=$(grep -o '^#[0-9]*' "$log" | tail -n1 | tr -d '#' || true)
    fi
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
    [ -z "$rate" ] || echo "$target $rate" >>"$rates.new"
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2 || true)
    units=$(ls "$runs/$target.corpus" | wc -l)
    found=$(ls "$build/findings/$target" | wc -l)
    printf '%-24s %7s %12s %8s %8s %9s\n' "$target" "$replay" "${execs:-0}" "${cov:-0}" \
        "$units" "$found"
    if [ "$replay" != ok ] || [ "$found" -ne 0 ]; then
        status=1
    fi
done
# This run's rates replace the last run's, for the next campaign's order.
[ ! -f "$rates.new" ] || mv "$rates.new" "$rates"
if [ "$status" -ne 0 ]; then
    echo "Failures: see $build/fuzz-runs/<target>.replay and .log, inputs in $build/findings/"
fi
exit "$status"
