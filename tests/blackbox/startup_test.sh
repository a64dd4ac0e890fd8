#!/usr/bin/env bash
# Black-box start-up tests: the built program against the simulator, each in a private
# VHID_ROOT, XDG_RUNTIME_DIR, XDG_CONFIG_HOME and program folder, offscreen. The program is ended the way a
# session ends it (SIGTERM), which closes the main window like its Close command.
#   startup_test.sh <build/bin folder>
set -uo pipefail
bin=$(cd "$1" && pwd)
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d /tmp/vhk-blackbox.XXXXXX)
pids=()
keep_logs=0
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    ((keep_logs)) || rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/simulator.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A program folder of its own: the program, its resources, the driver folder, config.xml.
make_program_dir() {
    local dir=$1
    mkdir -p "$dir"
    cp "$bin/vhidkey" "$dir/"
    ln -s "$bin/uires" "$dir/uires"
    [ -d "$bin/driver" ] && ln -s "$bin/driver" "$dir/driver"
    cp "$bin/config.xml" "$dir/"
}

# wait_for <file> <text>: until the program's trace says it (10 s at most).
wait_for() {
    for _ in $(seq 200); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
    return 1
}

# run_until_closed <dir> <log> [args...]: starts the program, waits until its window is
# initialised, ends it with SIGTERM and answers its exit code in $code.
run_until_closed() {
    local dir=$1 log=$2
    shift 2
    "$dir/vhidkey" "$@" >"$log" 2>&1 &
    local pid=$!
    pids+=($pid)
    wait_for "$log" "vhidkey: running" || fail "no start in $log"
    kill -TERM "$pid"
    wait "$pid"
    code=$?
}

start_sim
app=$work/app
make_program_dir "$app"

# 1. It starts, shows its window, and exits 1 when the window is closed.
run_until_closed "$app" "$work/plain.log"
[ "$code" = 1 ] || fail "closing the window gave exit code $code, not 1"
grep -q "main window: shown" "$work/plain.log" || fail "the window was not shown"

# 2. "-hid" starts hidden; the other spellings start shown.
run_until_closed "$app" "$work/hid.log" -hid
grep -q "main window: shown" "$work/hid.log" && fail "-hid showed the window"
for spelling in " -hid" "-HID" "-hid x"; do
    # shellcheck disable=SC2086 (the last one is two arguments on purpose)
    if [ "$spelling" = "-hid x" ]; then set -- -hid x; else set -- "$spelling"; fi
    run_until_closed "$app" "$work/spell.log" "$@"
    grep -q "main window: shown" "$work/spell.log" || fail "'$spelling' did not show the window"
done

# 3. A second start exits 0 and shows the first instance's window again.
"$app/vhidkey" -hid >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
wait_for "$work/first.log" "vhidkey: running" || fail "the first instance did not start"
"$app/vhidkey" >"$work/second.log" 2>&1
[ $? = 0 ] || fail "the second start did not exit 0"
grep -q "main window: shown" "$work/second.log" && fail "the second start made a window"
wait_for "$work/first.log" "main window: shown" || fail "the first window was not shown again"
kill -TERM "$first"
wait "$first"
[ $? = 1 ] || fail "the first instance did not end with 1"

# 4. All four data files missing: the defaults, and the lighting files are written afresh in
# the user's data folder, none in the program folder.
data=$XDG_CONFIG_HOME/vhidkey
rm -f "$data"/macro.xml "$data"/record.xml "$data"/sidemodel.xml "$data"/ledeffect.xml
run_until_closed "$app" "$work/nodata.log"
[ "$code" = 1 ] || fail "without data files the exit code was $code"
grep -q "main window: shown" "$work/nodata.log" || fail "without data files no window"
for file in sidemodel.xml ledeffect.xml; do
    [ -s "$data/$file" ] || fail "$file was not written afresh in $data"
done
ls "$app"/*.xml | grep -qv '/config.xml$' && fail "a data file was written in the program folder"

# 5. Without config.xml it starts in English. No keyboard is named then, so it says so (in
# English) and ends by itself.
rm -f "$app/config.xml"
"$app/vhidkey" >"$work/noconfig.log" 2>&1
[ $? = 1 ] || fail "without config.xml the exit code was not 1"
grep -q "Warning: Please insert USB device!" "$work/noconfig.log" ||
    fail "without config.xml no English warning"
grep -q "translator:lang_cn" "$work/noconfig.log" && fail "without config.xml Chinese was asked for"
grep -q "no resource translator:lang_en" "$work/noconfig.log" && fail "no English translation"

# 6. Without its resource folder it says so and ends with 1, without a window (offscreen
# nobody could close the box, so it is only traced).
bare=$work/bare
mkdir -p "$bare"
cp "$bin/vhidkey" "$bin/config.xml" "$bare/"
timeout 30 "$bare/vhidkey" >"$work/bare.log" 2>&1
[ $? = 1 ] || fail "without the resource folder the exit code was not 1"
grep -q "resource folder .*/bare/uires is missing" "$work/bare.log" ||
    fail "without the resource folder nothing said so"
grep -q "main window: shown" "$work/bare.log" && fail "without the resource folder a window showed"

if ((failures)); then
    echo "$failures failure(s); logs in $work"
    keep_logs=1
    exit 1
fi
echo "all start-up checks passed"
