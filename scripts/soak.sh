#!/usr/bin/env bash
# Soak run: the simulator and the program (build/bin) together for MINUTES (default 60) while
# random keys are tapped and held (some assigned in record.xml, most not), the keyboard is
# unplugged and plugged again, the filter driver drops its clients, and the simulator is
# restarted. Once a minute the factory reset is given as a user gives it: the program shows its
# window on a virtual display (Xvfb), the driver clicks "Restore factory settings", first
# cancels the question with Escape, then asks again and clicks OK; the keyboard must take the
# reset report exactly once, leave, come back and be opened again by the program, which stays up.
# Once a minute comes an overload: the program is paused (SIGSTOP) or the virtual device stalls
# for 6 s while diverted keys are typed at about 25 a second and a re-mapped key is held across
# it; once it is over and the key is up, nothing may stay held.
# Every minute and at the end it checks that no key is left held on the virtual device or the
# system, that resident memory and open descriptors stay flat, and that the data files parse.
# Prints one line per minute; fails on the first broken check.
# The program ends when its keyboard leaves (as it is made to): after each unplug it must
# have ended by itself with code 1, holding nothing, and it is started again once the keyboard
# is back, as a user would.
# With --plot PNG, the program's and the simulator's resident memory and open descriptors are
# also kept every minute (PNG with .csv in place of .png) and drawn into PNG at the end.
# Usage: scripts/soak.sh [--plot PNG] [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
plot=
if [ "${1:-}" = --plot ]; then
    plot=$(realpath -m "$2")
    shift 2
fi
minutes=${1:-60}
bin=$PWD/build/bin

. scripts/packages.sh
install_packages python3 xvfb xdotool
[ -z "$plot" ] || install_packages --no-install-recommends gnuplot-nox
samples=${plot%.png}.csv
[ -x "$bin/vhidsim" ] || scripts/setup.sh build

work=$(mktemp -d /tmp/vhk-soak.XXXXXX)
export VHID_ROOT=$work/root XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -p "$VHID_ROOT" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The program keeps its data files in the user's data folder, here a private one.
data=$XDG_CONFIG_HOME/vhidkey
mkdir -p "$data"
sim_pid= app_pid= xvfb_pid=

cleanup() {
    for pid in $app_pid $sim_pid $xvfb_pid; do
        kill -CONT "$pid" 2>/dev/null || true  # a paused one would never end
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "soak: $*" >&2
    exit 1
}

ctl() { "$bin/vhidsim-ctl" --root "$VHID_ROOT" "$@"; }

start_sim() {
    "$bin/vhidsim" --root "$VHID_ROOT" --config "$bin/config.xml" >>"$work/sim.log" 2>&1 &
    sim_pid=$!
    for _ in $(seq 200); do [ -S "$VHID_ROOT/control" ] && return 0; sleep 0.05; done
    echo "soak: the simulator did not start" >&2
    exit 1
}

stop_sim() {
    kill "$sim_pid" && wait "$sim_pid" || true
    sim_pid=
}

# A virtual display of its own (Xvfb picks a free number), so that the window can be clicked.
start_display() {
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" \
        >>"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

# The records are written while the program is down (a factory reset empties them).
starts=0
start_program() {
    starts=$((starts + 1))
    local log=$work/program-$starts.log
    write_records
    QT_QPA_PLATFORM=xcb "$bin/vhidkey" >"$log" 2>&1 &
    app_pid=$!
    for _ in $(seq 200); do grep -qs "vhidkey: running" "$log" && break; sleep 0.05; done
    sleep 0.5
    if ! kill -0 "$app_pid" 2>/dev/null || ! grep -qs "vhidkey: running" "$log"; then
        echo "soak: the program did not start (start $starts); its output:" >&2
        cat "$log" >&2
        exit 1
    fi
}

# Keys: the first three get a record (re-assigned; F7 is re-mapped to X), the others are left
# as they are.
KEYS=(F5 F6 F7 A S D Space Left\ Shift Volume\ Up Enter Escape)
write_records() {
    cat >"$data/record.xml" <<'XML'
<?xml version="1.0"?>
<record code="70040" play="1" type="1" repeat="1" name="F7" group="X">
	<item code="7001b" state="1" delay="10" name="X" />
</record>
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
random_of() {
    local keys=("$@")
    echo "${keys[RANDOM % ${#keys[@]}]}"
}
random_key() { random_of "${KEYS[@]}"; }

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
    start_program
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
    python3 - "$data" <<'PY'
import pathlib, re, sys, xml.etree.ElementTree as ET
for path in pathlib.Path(sys.argv[1]).glob("*.xml"):
    text = re.sub(r"^\s*<\?xml[^>]*\?>", "", path.read_text(encoding="utf-8"))
    try:
        ET.fromstring("<soak>" + text + "</soak>")
    except ET.ParseError as error:
        sys.exit(f"soak: {path.name} does not parse: {error}")
PY
}

# The centre of the control NAME in the layout uires/layout/LAYOUT.xml, from its "pos"
# (left,top,width,height in the window's coordinates).
control_centre() {
    python3 - "uires/layout/$1.xml" "$2" <<'PY'
import sys, xml.etree.ElementTree as ET
layout, name = sys.argv[1:]
for element in ET.parse(layout).iter():
    if element.get("name") == name:
        left, top, width, height = (int(part) for part in element.get("pos").split(","))
        print(left + width // 2, top + height // 2)
        break
else:
    sys.exit(f"soak: no control {name} in {layout}")
PY
}
centre=$(control_centre main btn_restore_factory)
read -r -a restore_button <<<"$centre"
centre=$(control_centre msgbox button1st)
read -r -a ok_button <<<"$centre"

# Runs the command until it succeeds, for up to $1 seconds (of wall time: the machine may be
# loaded, and each try costs a few processes).
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The program's visible top-level windows titled exactly $1. (xdotool's search takes any one
# condition unless told --all.)
windows_titled() {
    xdotool search --all --onlyvisible --pid "$app_pid" --name "^$1\$" 2>/dev/null
}
shown() { windows_titled "$1" | head -n 1 | grep .; }
not_shown() { ! windows_titled "$1" >/dev/null; }

# The program's question before a factory reset, asked by clicking the window's button.
ask_factory_reset() {
    local window
    window=$(within 10 shown vhidkey) || fail "the program's main window is not shown"
    xdotool mousemove --window "$window" "${restore_button[@]}" click 1
    within 10 shown Warning || fail "clicking \"Restore factory settings\" showed no question"
}

# What the keyboard took after sequence number $1: "reset SEQ" for the reset report and
# "opened SEQ" for the version query the program sends each time it opens the keyboard.
keyboard_events() {
    ctl read keyboard "$1" | python3 -c '
import json, sys
for line in sys.stdin:
    record = json.loads(line)
    data = record.get("bytes", "")
    if record.get("accepted") and data.startswith("07 f0 aa"):
        print("reset", record["seq"])
    elif record.get("accepted") and data.startswith("07 f1"):
        print("opened", record["seq"])'
}

last_keyboard_seq() {
    ctl read keyboard | tail -n 1 | python3 -c '
import json, sys
line = sys.stdin.read().strip()
print(json.loads(line)["seq"] if line else 0)'
}

reopened_after_reset() {
    keyboard_events "$1" |
        awk '$1 == "reset" {reset = $2} $1 == "opened" && reset && $2 > reset {found = 1}
             END {exit !found}'
}

# The factory reset as a user gives it. The question is cancelled once (Escape) and then
# confirmed (OK); only the confirmed one may reach the keyboard, which then leaves and comes
# back, and the program, which must stay up, opens it again.
resets=0
factory_reset() {
    local mark box events count
    mark=$(last_keyboard_seq)
    box=$(ask_factory_reset)
    xdotool windowfocus "$box" key Escape
    within 10 not_shown Warning || fail "Escape did not close the factory reset question"
    # The question shows again only once the program is done with the cancelled one.
    box=$(ask_factory_reset)
    if grep -q "^reset" <<<"$(keyboard_events "$mark")"; then
        fail "the cancelled factory reset reached the keyboard"
    fi
    xdotool mousemove --window "$box" "${ok_button[@]}" click 1
    within 10 not_shown Warning || fail "OK did not close the factory reset question"
    within 15 reopened_after_reset "$mark" || true
    events=$(keyboard_events "$mark")
    count=$(grep -c "^reset" <<<"$events") || true
    ((count)) || fail "the confirmed factory reset did not reach the keyboard within 15 s"
    ((count == 1)) || fail "the keyboard took $count reset reports for one confirmation"
    reopened_after_reset "$mark" ||
        fail "the program did not open the keyboard again after its factory reset"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended after a factory reset"
    check_files
    resets=$((resets + 1))
}

nothing_held() {
    [ -z "$(held_on virtual)$(held_on system)" ]
}

# The overload: F7 (re-mapped) held, then the program paused or the virtual device stalled for
# 6 s while diverted keys come at about 25 a second, then F7 released once it is over.
overloads=0
overload() {
    local end how
    release_held
    ctl press F7 >/dev/null
    if ((RANDOM % 2)); then
        how=paused
        kill -STOP "$app_pid"
    else
        how=stalled
        ctl stall-virtual 6000 >/dev/null
    fi
    end=$((SECONDS + 6))
    while ((SECONDS < end)); do
        ctl tap "$(random_of F5 F6 A S)" >/dev/null
        sleep 0.04
    done
    [ "$how" = stalled ] || kill -CONT "$app_pid"
    ctl release F7 >/dev/null
    within 15 nothing_held ||
        fail "keys left held after the program was $how: virtual [$(held_on virtual)]" \
            "system [$(held_on system)]"
    overloads=$((overloads + 1))
}

rss_of() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
fds_of() { ls "/proc/$1/fd" | wc -l; }

sample() {  # sample MINUTE: one line of the --plot figures
    [ -s "$samples" ] || echo "minute,program_rss_kb,program_fds,simulator_rss_kb,simulator_fds" \
        >"$samples"
    echo "$1,$(rss_of "$app_pid"),$(fds_of "$app_pid"),$(rss_of "$sim_pid"),$(fds_of "$sim_pid")" \
        >>"$samples"
}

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

start_display
start_sim
start_program
ctl status >/dev/null
first_rss= first_fds=
for minute in $(seq "$minutes"); do
    end=$((SECONDS + 60)) reset_at=$((SECONDS + 30)) overload_at=$((SECONDS + 15))
    while ((SECONDS < end)); do
        if ((reset_at && SECONDS >= reset_at)); then
            factory_reset
            reset_at=0
        fi
        if ((overload_at && SECONDS >= overload_at)); then
            overload
            overload_at=0
        fi
        step
    done
    check
    rss=$(rss_of "$app_pid") fds=$(fds_of "$app_pid")
    : "${first_rss:=$rss}" "${first_fds:=$fds}"
    echo "minute $minute: rss ${rss} kB (first ${first_rss}), fds $fds (first $first_fds)," \
        "no key held, $resets factory reset(s), $overloads overload(s)"
    [ -z "$plot" ] || sample "$minute"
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
        start_program
    fi
done
ctl tap A >/dev/null
check
[ -z "$plot" ] || scripts/soak-plot.sh "$samples" "$plot"
echo "soak: $minutes minute(s) passed; the program was started $starts time(s)," \
    "$resets factory reset(s) given from its window, $overloads overload(s)"
