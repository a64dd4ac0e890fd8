#!/bin/sh
# The installed-package test, run by vhk-install-test.service inside the stock Debian guest
# that run-install-test.sh boots. Installs /vhk/vhidkey.deb with dpkg and checks, as root and
# as the users alice (logged in on tty1, put in the group vhid) and bob (not in it), what an
# ordinary user of the package meets; then removes and purges the package. Writes its log and
# result to the host's share (9p, tag hostshare) and to the console.
share=/share
mkdir -p "$share"
modprobe -a 9pnet_virtio 9p
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 hostshare "$share"

failures=0
check() {
    what=$1
    shift
    if "$@"; then
        echo "ok - $what"
    else
        echo "FAIL - $what"
        failures=$((failures + 1))
    fi
}
# The helpers keep their variables local: main's own (the keyboard's vid and pid among them)
# must survive every call.
# waits SECONDS COMMAND...: true once the command holds, polled every 0.2 s.
waits() {
    local limit=$(($1 * 5))
    shift
    while [ "$limit" -gt 0 ]; do
        "$@" && return 0
        sleep 0.2
        limit=$((limit - 1))
    done
    return 1
}
now() { date +%s.%N; }
took() { echo "$1: $(echo "$(now) $2" | awk '{printf "%.1f s", $1 - $2}')"; }
as() {
    user=$1
    shift
    runuser -u "$user" -- "$@"
}
not() { ! "$@"; }
can_open() { runuser -u "$1" -- sh -c "exec 3<>$2" 2>/dev/null; }
can_read() { runuser -u "$1" -- sh -c "exec 3<$2" 2>/dev/null; }

# hidraw_node NAME [INTERFACE]: the hidraw node of the HID device NAME (0003:VVVV:PPPP), on
# that USB interface when one is given.
hidraw_node() {
    local entry device
    for entry in /sys/class/hidraw/hidraw*; do
        device=$(readlink -f "$entry/device")
        case ${device##*/} in "$1".*) ;; *) continue ;; esac
        if [ -z "${2:-}" ] || [ "$(cat "$device/../bInterfaceNumber" 2>/dev/null)" = "$2" ]; then
            echo "/dev/${entry##*/}"
        fi
    done
}
# hidraw_named NAME: the hidraw node of the HID device called NAME.
hidraw_named() {
    local entry
    for entry in /sys/class/hidraw/hidraw*; do
        grep -qx "HID_NAME=$1" "$entry/device/uevent" && echo "/dev/${entry##*/}"
    done
}
# event_nodes PATTERN: the event nodes whose device path matches PATTERN (grep -E).
event_nodes() {
    local entry
    for entry in /sys/class/input/event*; do
        readlink -f "$entry/device" | grep -Eq "$1" && echo "/dev/input/${entry##*/}"
    done
}
keyboard_nodes() {
    [ -n "$(hidraw_node "0003:$1:$2" "$3")" ] && [ -n "$(hidraw_node "0003:$1:$2" 00)" ]
}
has_acl() { getfacl -p "$1" 2>/dev/null | grep -q "^user:$2:rw-"; }
no_user_acl() { ! getfacl -p "$1" 2>/dev/null | grep -q '^user:[a-z]'; }
# The listening socket and at least one accepted connection. The filter listens under a
# temporary name and renames the socket into place; the kernel shows the name it was bound to.
filter_connected() { [ "$(grep -c ' /run/vhid/vhidflt' /proc/net/unix)" -ge 2 ]; }
# watch_events LOG NODE...: evtest on each node, line-buffered into LOG.NODE.
watch_events() {
    log=$1
    shift
    for node in "$@"; do
        stdbuf -oL evtest "$node" > "$log.${node##*/}" 2>&1 &
    done
}
events_seen() { cat "$1".* 2>/dev/null | grep -q "$2"; }
# all_watching LOG: every evtest of watch_events LOG has opened its node and listens.
all_watching() {
    for file in "$1".*; do
        grep -q '^Testing ' "$file" 2>/dev/null || return 1
    done
}
# nothing_held LOG: every key evtest saw go down in LOG.* went up again.
nothing_held() {
    cat "$1".* 2>/dev/null | awk '/\(EV_KEY\), code/ { state[$8] = $NF } \
        END { for (key in state) if (state[key] != 0) { print "held: " key; held = 1 }; exit held }'
}

# alice's user service manager, as her desktop session reaches it.
alice_systemctl() { runuser -u alice -- env XDG_RUNTIME_DIR=/run/user/1001 systemctl --user "$@"; }
service_value() { alice_systemctl show -p "$1" --value vhidkey.service; }
service_is() { [ "$(service_value "$1")" = "$2" ]; }
service_runs() { service_is ActiveState active; }
service_ended() { service_is ActiveState inactive; }
# node_unheld NODE: no process has NODE open.
# The last time alice's manager considered the service, its conditions did not hold.
skipped_by_condition() {
    [ "$(service_value ConditionTimestampMonotonic)" != 0 ] && service_is ConditionResult no
}
node_unheld() {
    for fd in /proc/[0-9]*/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" != "$1" ] || return 1
    done
}
manager_pid() { systemctl show -p MainPID --value user@1001.service; }
# A new manager of alice's that has reached default.target (her test desktop session in it).
new_manager_up() {
    local manager
    manager=$(manager_pid)
    [ "$manager" != 0 ] && [ "$manager" != "$1" ] &&
        alice_systemctl is-active --quiet default.target 2>/dev/null
}
# relogin: alice's session ends and tty1's autologin starts a new one with a new manager.
relogin() {
    local old
    old=$(manager_pid)
    loginctl terminate-user alice
    waits 120 new_manager_up "$old"
}
# The lighting reports the keyboard took: report 7 but the version query (07 f1).
lighting_reports() { grep '^07' /tmp/gadget.reports | grep -vc '^07 f1'; }
more_lighting_since() { [ "$(lighting_reports)" -gt "$1" ]; }
# plug WHAT: plugs the gadget keyboard in and waits for the program the service starts; prints
# the time from plugging in to the start-up lighting reaching the keyboard.
plug() {
    local reports start
    reports=$(lighting_reports)
    start=$(now)
    echo plug > /tmp/gadget.commands
    check "$1: the start-up lighting reaches the keyboard" waits 60 more_lighting_since "$reports"
    took "$1: plugging in to the start-up lighting" "$start"
    check "$1: the service runs the program" service_runs
}
# unplug WHAT: unplugs the keyboard; the program ends and the unit is inactive, not failed.
unplug() {
    echo unplug > /tmp/gadget.commands
    check "$1: the program ends" waits 60 service_ended
    check "$1: the unit's result is success, not failed" service_is Result success
    waits 20 not test -e /dev/vhidkey-keyboard
}

main() {
    echo "== install"
    systemctl is-system-running --wait > /dev/null
    start=$(now)
    check "dpkg installs the package" dpkg -i /vhk/vhidkey.deb
    took "dpkg -i" "$start"
    for unit in vhidev vhidflt; do
        check "$unit is enabled" systemctl is-enabled --quiet "$unit.service"
        check "$unit is active" systemctl is-active --quiet "$unit.service"
    done
    waits 10 test -S /run/vhid/vhidflt
    check "the filter socket is root:vhid 0660" \
        test "$(stat -c '%U:%G %a' /run/vhid/vhidflt)" = "root:vhid 660"
    systemd-analyze security vhidev.service vhidflt.service 2>/dev/null | grep -i overall
    check "the program directory holds no data file" \
        test -z "$(ls /usr/lib/vhidkey/*.xml | grep -v /config.xml)"
    usermod -aG vhid alice

    echo "== the keyboard and the virtual device"
    identity=$(grep -o '<usb [^>]*>' /usr/lib/vhidkey/config.xml)
    vid=$(echo "$identity" | sed 's/.*vid="\([0-9a-fA-F]*\)".*/\1/' | tr a-f A-F)
    pid=$(echo "$identity" | sed 's/.*pid="\([0-9a-fA-F]*\)".*/\1/' | tr a-f A-F)
    control=$(printf '%02d' "$(echo "$identity" | sed 's/.*interface="\([0-9]*\)".*/\1/')")
    modprobe -a dummy_hcd libcomposite usb_f_hid
    mkfifo /tmp/gadget.commands
    /vhk/guest_gadget_keyboard keyboard "$vid" "$pid" /tmp/gadget.commands /tmp/gadget.reports \
        > /tmp/gadget.out 2>&1 &
    check "the gadget keyboard $vid:$pid is plugged" waits 20 grep -q plugged /tmp/gadget.out
    # The gadget is plugged before the host side has bound its interfaces.
    check "both its interfaces have a hidraw node" waits 20 keyboard_nodes "$vid" "$pid" "$control"
    udevadm settle
    control_node=$(hidraw_node "0003:$vid:$pid" "$control")
    keys_node=$(hidraw_node "0003:$vid:$pid" 00)
    virtual_node=$(hidraw_named vhidev)
    virtual_input_node=$(hidraw_named 'vhidev input')
    echo "control interface $control_node, keys $keys_node, virtual device $virtual_node" \
        "and its input half $virtual_input_node"
    getfacl -p "$control_node" "$keys_node" "$virtual_node" "$virtual_input_node" 2>&1 |
        grep -E 'file|user:'
    check "alice (the active seat) has the control interface" has_acl "$control_node" alice
    check "alice has the virtual device" has_acl "$virtual_node" alice
    check "nobody has an ACL on the interface that carries keys" no_user_acl "$keys_node"
    check "nobody has an ACL on the virtual device's input half" no_user_acl "$virtual_input_node"
    check "alice opens the control interface" can_open alice "$control_node"
    check "bob (no seat) cannot open the control interface" not can_open bob "$control_node"
    keyboard_events=$(event_nodes "0003:$vid:$pid")
    for user in alice bob; do
        check "$user cannot read the key node" not can_read "$user" "$keys_node"
        check "$user cannot write the key node" not can_open "$user" "$keys_node"
        for node in $keyboard_events; do
            check "$user cannot read the keyboard's event node $node" not can_read "$user" "$node"
        done
    done
    check "bob (not in vhid) is refused by the filter socket" \
        not as bob /vhk/guest_gadget_keyboard connect /run/vhid/vhidflt
    check "alice (in vhid) is taken by the filter socket" \
        as alice /vhk/guest_gadget_keyboard connect /run/vhid/vhidflt

    echo "== alice runs the program"
    settings=/home/alice/.config/vhidkey
    install -d -o alice -g alice -m 700 /home/alice/.config "$settings"
    # A re-assigned to B, as the program writes a single-key assignment: play mode 1 turns
    # each press and release of A into one of B (play mode 0 would only withhold A).
    cat > "$settings/record.xml" <<'XML'
<?xml version="1.0"?>
<record code="70004" play="1" type="1" repeat="1" name="A" group="B">
	<item code="70005" state="0" delay="0" name="" />
</record>
XML
    chown alice:alice "$settings/record.xml"
    start=$(now)
    runuser -u alice -- env HOME=/home/alice XDG_RUNTIME_DIR=/run/user/1001 \
        QT_QPA_PLATFORM=offscreen /usr/bin/vhidkey -hid > /tmp/vhidkey.log 2>&1 &
    program=$!
    check "the start-up lighting reaches the keyboard" waits 60 grep -q '^07' /tmp/gadget.reports
    took "program start to the first lighting report" "$start"
    check "the settings land in alice's ~/.config/vhidkey" waits 20 test -s "$settings/ledeffect.xml"
    check "alice owns them" test "$(stat -c %U "$settings/ledeffect.xml")" = alice
    check "the program directory still holds no data file" \
        test -z "$(ls /usr/lib/vhidkey/*.xml | grep -v /config.xml)"
    check "the program connects to the filter" waits 30 filter_connected
    # Every event node but the keyboard's own (grabbed by the filter): the virtual device's,
    # the filter's pass-through device and any other.
    virtual_events=$(event_nodes "0003:DEED:FEED")
    watch_events /tmp/virtual $virtual_events
    watch_events /tmp/others $(event_nodes '.' | grep -vxF "$keyboard_events" |
        grep -vxF "$virtual_events")
    waits 30 all_watching /tmp/virtual
    waits 30 all_watching /tmp/others
    echo "tap 04" > /tmp/gadget.commands
    check "A pressed on the keyboard reaches the system as B (evtest on the virtual device)" \
        waits 15 events_seen /tmp/virtual 'KEY_B), value 1'
    check "and B is released" waits 5 events_seen /tmp/virtual 'KEY_B), value 0'
    check "and A itself reaches nobody" not events_seen /tmp/others 'KEY_A), value 1'
    kill "$program"
    wait "$program"

    echo "== the user service: there exactly while the keyboard is"
    service_checks=$(now)
    check "the control interface has its link" test -e /dev/vhidkey-keyboard
    waits 60 test -S /run/user/1001/systemd/private
    # A desktop session: its display in the manager's environment and graphical-session.target
    # reached at each login; the program draws offscreen.
    config=/home/alice/.config
    install -d -o alice -g alice "$config/environment.d" "$config/systemd/user/vhidkey.service.d" \
        "$config/systemd/user/default.target.wants"
    echo WAYLAND_DISPLAY=vhk-test > "$config/environment.d/60-vhk-test.conf"
    printf '[Service]\nEnvironment=QT_QPA_PLATFORM=offscreen\n' \
        > "$config/systemd/user/vhidkey.service.d/offscreen.conf"
    printf '[Unit]\nDescription=test desktop session\nBindsTo=graphical-session.target\nBefore=graphical-session.target\n' \
        > "$config/systemd/user/vhk-test-desktop.target"
    ln -sf ../vhk-test-desktop.target "$config/systemd/user/default.target.wants/"
    chown -R alice:alice "$config"
    # What "Start with the desktop" does.
    check "alice enables the service" alice_systemctl --quiet enable vhidkey.service
    check "for the keyboard and the graphical session" test -L \
        "$config/systemd/user/vhidkey-keyboard.target.wants/vhidkey.service" -a -L \
        "$config/systemd/user/graphical-session.target.wants/vhidkey.service"
    start=$(now)
    reports=$(lighting_reports)
    check "alice logs in again with the keyboard plugged in" relogin
    check "login with the keyboard: the program runs" waits 60 service_runs
    check "and its start-up lighting reaches the keyboard" waits 60 more_lighting_since "$reports"
    took "login with the keyboard: login to the start-up lighting" "$start"
    check "the program connects to the filter" waits 30 filter_connected
    watch_events /tmp/held $virtual_events
    waits 30 all_watching /tmp/held
    echo "press 04" > /tmp/gadget.commands
    check "A held on the keyboard is B held on the virtual device" \
        waits 15 events_seen /tmp/held 'KEY_B), value 1'
    unplug "unplugged with A held"
    check "B is let go on the virtual device" waits 10 events_seen /tmp/held 'KEY_B), value 0'
    check "nothing is held on the virtual device" nothing_held /tmp/held
    check "no process holds the virtual device's control node" node_unheld "$virtual_node"
    plug "plugged in again"
    # The keyboard came back under new event nodes: the filter must have taken them.
    check "plugged in again: the program connects to the filter" waits 30 filter_connected
    watch_events /tmp/replugged $virtual_events
    check "evtest listens on the virtual device" waits 60 all_watching /tmp/replugged
    echo "tap 04" > /tmp/gadget.commands
    check "plugged in again: A reaches the system as B again" \
        waits 30 events_seen /tmp/replugged 'KEY_B), value 1'
    unplug "unplugged again"
    check "alice logs in again without the keyboard" relogin
    check "login without the keyboard: the service was considered and skipped" \
        waits 30 skipped_by_condition
    check "and the program does not run" not service_runs
    plug "plugged in after login"
    check "the unit logged no warning or error all along" test -z \
        "$(journalctl -b -q -p warning --no-pager USER_UNIT=vhidkey.service + _SYSTEMD_USER_UNIT=vhidkey.service)"
    alice_systemctl status --no-pager vhidkey.service | head -n 5

    echo "== start with the desktop off: plugging in starts nothing"
    check "alice disables the service" alice_systemctl --quiet disable vhidkey.service
    alice_systemctl stop vhidkey.service
    unplug "unplugged, the service off"
    started=$(service_value ExecMainStartTimestampMonotonic)
    echo plug > /tmp/gadget.commands
    check "the keyboard reaches alice's manager (vhidkey-keyboard.target active)" \
        waits 60 alice_systemctl is-active --quiet vhidkey-keyboard.target
    check "and the service did not start" service_is ExecMainStartTimestampMonotonic "$started"
    check "nor runs" not service_runs
    check "the keyboard's nodes are back" waits 60 keyboard_nodes "$vid" "$pid" "$control"
    udevadm settle
    keyboard_events=$(event_nodes "0003:$vid:$pid")
    echo "the keyboard's event nodes: $keyboard_events"
    took "the user service checks" "$service_checks"

    echo "== removal"
    start=$(now)
    check "dpkg removes the package" dpkg -r vhidkey
    took "dpkg -r" "$start"
    check "vhidev is stopped" not systemctl is-active --quiet vhidev.service
    check "vhidflt is stopped" not systemctl is-active --quiet vhidflt.service
    watch_events /tmp/returned $keyboard_events
    check "evtest listens on the keyboard's event nodes" waits 60 all_watching /tmp/returned
    echo "tap 04" > /tmp/gadget.commands
    check "the keyboard's A reaches the system again" \
        waits 30 events_seen /tmp/returned 'KEY_A), value 1'
    check "and is released" waits 10 events_seen /tmp/returned 'KEY_A), value 0'
    if [ "$failures" -ne 0 ]; then
        ls -l /dev/input /tmp/returned.*
        tail -n 5 /tmp/returned.*
    fi
    check "dpkg purges the package" dpkg -P vhidkey
    check "the group vhid is gone" not getent group vhid
    check "the program directory is gone" test ! -e /usr/lib/vhidkey
    echo quit > /tmp/gadget.commands

    echo "== logs"
    echo "-- the gadget keyboard's output"
    cat /tmp/gadget.out
    echo "-- the program's output"
    cat /tmp/vhidkey.log
    echo "-- the services' journal"
    journalctl -b --no-pager -o short-monotonic -u vhidev.service -u vhidflt.service
    echo "-- the user service's journal"
    journalctl -b --no-pager -o short-monotonic USER_UNIT=vhidkey.service + \
        _SYSTEMD_USER_UNIT=vhidkey.service + USER_UNIT=vhidkey-keyboard.target
    systemctl --failed --no-pager
    if [ "$failures" -ne 0 ]; then
        echo "-- the whole journal"
        journalctl -b --no-pager -o short-monotonic | tail -n 300
        echo "-- the processes"
        ps -eo pid,stat,etime,time,args
    fi
    echo "$failures" > /tmp/failures
}

main 2>&1 | tee "$share/install-test.log" > /dev/console
echo "install test result: $(cat /tmp/failures 2>/dev/null || echo 99)" | tee "$share/result" > /dev/console
sync
umount "$share"
