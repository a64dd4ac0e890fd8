#!/usr/bin/env bash
# Soak run: the simulator and, once it runs, the program (build/bin) together for MINUTES
# (default 60) while random keys are tapped and held (some assigned in record.xml, most not),
# the keyboard is unplugged and plugged again, the filter driver drops its clients, and the
# simulator is restarted. Every minute and at the end it checks that no key is left held on the virtual
# device or the system, that resident memory and open descriptors stay flat, and that the data
# files parse. Prints one line per minute; fails on the first broken check.
# The program ends when its keyboard leaves (as it is made to): after each unplug it must
# have ended by itself with code 1, holding nothing, and it is started again once the keyboard
# is back, as a user would. Not driven: the factory reset, which only the program's window sends.
# Usage: scripts/soak.sh [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
bin=$PWD/build/bin

. scripts/packages.sh
install_packages python3
[ -x "$bin/vhidsim" ] || scripts/setup.sh build

work=$(mktemp -d /tmp/vhk-soak.XXXXXX)
export VHID_ROOT=$work/root XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$VHID_ROOT" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The program keeps its data files beside itself: it runs from a copy of the program folder.
cp -r "$bin" "$work/program"
program=$work/program
sim_pid= app_pid=

cleanup() {
    for pid in $app_pid $sim_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

ctl() { "$bin/vhidsim-ctl" --root "$VHID_ROOT" "$@"; }

start_sim() {
    "$bin/vhidsim" --root "$VHID_ROOT" --config "$program/config.xml" >>"$work/sim.log" 2>&1 &
    sim_pid=$!
    for _ in $(seq 200); do [ -S "$VHID_ROOT/control" ] && return 0; sleep 0.05; done
    echo "soak: the simulator did not start" >&2
    exit 1
}

stop_sim() {
    kill "$sim_pid" && wait "$sim_pid" || true
    sim_pid=
}

# The program runs only when it stays up; the placeholder entry point exits at once.
program_runs= starts=0
start_program() {
    starts=$((starts + 1))
    local log=$work/program-$starts.log
    QT_QPA_PLATFORM=offscreen "$program/vhidkey" >"$log" 2>&1 &
    app_pid=$!
    for _ in $(seq 200); do grep -q "vhidkey: running" "$log" && break; sleep 0.05; done
    sleep 0.5
    if kill -0 "$app_pid" 2>/dev/null; then
        program_runs=1
    elif [ -n "$program_runs" ]; then
        echo "soak: the program did not start again" >&2
        exit 1
    else
        echo "soak: the program did not stay up; soaking the simulator alone"
        app_pid=
    fi
}

# Keys: the first two get a record (re-assigned), the others are left as they are.
KEYS=(F5 F6 A S D Space Left\ Shift Volume\ Up Enter Escape)
write_records() {
    cat >"$program/record.xml" <<'XML'
<?xml version="1.0"?>
<record code="7003e" play="0" type="1" repeat="1" name="F5" group="B">
	<item code="70005" state="1" delay="10" name="B" />
	<item code="70005" state="0" delay="10" name="B" />
</record>
<record code="7003f" play="0" type="2" repeat="1" name="F6" group="Volume Up">
	<item code="c00e9" state="1" delay="10" name="Volume Up" />
	<item code="c00e9" state="0" delay="10" name="Volume Up" />
</record>
XML
}

held=()
random_key() { echo "${KEYS[RANDOM % ${#KEYS[@]}]}"; }

# After the keyboard left: the program must end by itself with code 1.
await_program_end() {
    [ -n "$app_pid" ] || return 0
    local code=0
    for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
    wait "$app_pid" || code=$?
    if [ "$code" != 1 ]; then
        echo "soak: the program did not end with 1 when its keyboard left (code $code)" >&2
        exit 1
    fi
    app_pid=
}

replug() {
    ctl unplug >/dev/null
    await_program_end
    ctl plug >/dev/null
    if [ -n "$program_runs" ]; then start_program; fi
}

# One random step of the driver.
step() {
    case $((RANDOM % 20)) in
        0) replug ;;
        3) ctl drop-filter >/dev/null ;;  # the filter driver restarts its clients' connections
        1) if ((${#held[@]} == 0)); then
               held=("$(random_key)")
               ctl press "${held[0]}" >/dev/null
           fi ;;
        2) release_held ;;
        *) ctl tap "$(random_key)" >/dev/null ;;
    esac
}

release_held() {
    local key
    for key in "${held[@]}"; do ctl release "$key" >/dev/null; done
    held=()
}

# Keys down minus keys up, per channel, from the JSON lines of `read CHANNEL`.
held_on() {
    ctl read "$1" | python3 -c '
import json, sys
down = {}
for line in sys.stdin:
    record = json.loads(line)
    if "down" in record:
        key = record.get("code", record.get("usage", record.get("button")))
        down[(record.get("kind"), key)] = record["down"]
print(" ".join(str(key[1]) for key, is_down in down.items() if is_down))'
}

# The data files are XML fragments (several top-level elements); each must parse.
check_files() {
    python3 - "$program" <<'PY'
import pathlib, re, sys, xml.etree.ElementTree as ET
for path in pathlib.Path(sys.argv[1]).glob("*.xml"):
    text = re.sub(r"^\s*<\?xml[^>]*\?>", "", path.read_text(encoding="utf-8"))
    try:
        ET.fromstring("<soak>" + text + "</soak>")
    except ET.ParseError as error:
        sys.exit(f"soak: {path.name} does not parse: {error}")
PY
}

rss_of() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
fds_of() { ls "/proc/$1/fd" | wc -l; }

check() {
    release_held
    sleep 0.5
    local virtual system
    virtual=$(held_on virtual)
    system=$(held_on system)
    if [ -n "$virtual$system" ]; then
        echo "soak: keys left held: virtual [$virtual] system [$system]" >&2
        exit 1
    fi
    check_files
}

write_records
start_sim
start_program
watched() { echo "${app_pid:-$sim_pid}"; }
ctl status >/dev/null
first_rss= first_fds=
for minute in $(seq "$minutes"); do
    end=$((SECONDS + 60))
    while ((SECONDS < end)); do
        step
    done
    check
    rss=$(rss_of "$(watched)") fds=$(fds_of "$(watched)")
    : "${first_rss:=$rss}" "${first_fds:=$fds}"
    echo "minute $minute: rss ${rss} kB (first ${first_rss}), fds $fds (first $first_fds), no key held"
    if ((rss > first_rss + first_rss / 4 + 4096)) || ((fds > first_fds + 4)); then
        echo "soak: memory or descriptors grow" >&2
        exit 1
    fi
    if ((minute % 5 == 1)); then
        # The filter driver restarts with the simulator (a fresh simulator starts smaller,
        # so the first figures stay the reference).
        stop_sim
        await_program_end
        start_sim
        if [ -n "$program_runs" ]; then start_program; fi
    fi
done
ctl tap A >/dev/null
check
echo "soak: $minutes minute(s) passed; the program was started $starts time(s)"
