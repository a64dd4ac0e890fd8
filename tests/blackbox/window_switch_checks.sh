# Sourced by the switch-by-window tests on Wayland desktops: the profiles they switch between,
# the checks they share, read from the running program (--list-profiles) and the simulator.
#   write_switch_profiles         before the program starts: "Edit" names app_id vhk-editor,
#                                 "Game" the desktop file VHK-Game.desktop; F5 gives B in the
#                                 profile chosen by hand ("Profile 1"), D in "Edit"
#   expect <what> <profile>       the profile becomes the active one soon
#   check_held_key_switch <cmd>   F5 held, <cmd> focuses the Edit window: nothing stays held
#   check_switches_by_new_windows on a desktop where a new window takes the focus: windows of
#                                 $app_id_window shown in turn switch, a choice by hand comes
#                                 back, and the held-key check
#   end_switch_test               ends the program and reports

write_switch_profiles() {
    data=$XDG_CONFIG_HOME/vhidkey
    mkdir -p "$data/profiles/Edit" "$data/profiles/Game"
    f5_record B 70005 >"$data/record.xml"
    f5_record D 70007 >"$data/profiles/Edit/record.xml"
    printf '<windows><window class="vhk-editor"/></windows>\n' >"$data/profiles/Edit/windows.xml"
    printf '<windows><window class="VHK-Game.desktop"/></windows>\n' \
        >"$data/profiles/Game/windows.xml"
}

f5_record() {  # f5_record <key name> <usage>: F5 re-mapped to that key
    printf '<?xml version="1.0"?>\n<record code="7003e" play="1" type="1" repeat="1" name="F5" group="%s">\n\t<item code="%s" state="1" delay="10" name="%s" />\n</record>\n' "$1" "$2" "$1"
}

active_profile() { "$app/vhidkey" --list-profiles | sed -n 's/^\* //p'; }
active_is() { [ "$(active_profile)" = "$1" ]; }
expect() {
    until_true 20 active_is "$2" || fail "$1: \"$(active_profile)\" is active, not \"$2\""
}

ctl() { "$bin/vhidsim-ctl" --root "$VHID_ROOT" "$@"; }
# The keys the virtual device holds now, by name, one a line.
held_on_virtual() {
    ctl read virtual | sed -n 's/.*"name":"\([^"]*\)","down":\(true\|false\).*/\1 \2/p' |
        awk '{down[$1] = $2} END {for (k in down) if (down[k] == "true") print k}'
}
nothing_held() { [ -z "$(held_on_virtual)" ]; }
holds() { held_on_virtual | grep -qx "$1"; }
presses() { ctl read virtual | grep -c "\"name\":\"$1\",\"down\":true"; }
presses_are() { [ "$(presses "$1")" = "$2" ]; }

# check_held_key_switch <command>: with the profile chosen by hand active, F5 held gives B;
# <command> focuses the Edit window, whose switch lets B go; F5's release presses nothing and
# F5 gives D afterwards.
check_held_key_switch() {
    active_is "Profile 1" || fail "\"Profile 1\" is not active before the held key"
    ctl press F5 >/dev/null
    until_true 20 holds B || fail "F5 did not hold B: $(held_on_virtual | tr '\n' ' ')"
    $1
    expect "the Edit window while F5 is held" Edit
    until_true 20 nothing_held || fail "held after the switch: $(held_on_virtual | tr '\n' ' ')"
    ctl release F5 >/dev/null
    ctl tap F5 >/dev/null
    until_true 20 presses_are D 1 || fail "F5 did not give D once after the switch: $(presses D)"
    until_true 20 nothing_held || fail "held at the end: $(held_on_virtual | tr '\n' ' ')"
    presses_are B 1 || fail "B was pressed $(presses B) times, not once"
    grep -q 'profiles: window app_id "vhk-editor" asks for "Edit": switched' "$work/app.log" ||
        fail "the switch by window is not traced"
}

# show <app id>: a new window of that app_id, which takes the focus.
windows=0
show() {
    windows=$((windows + 1))
    "$app_id_window" "$1" "Window $windows" >>"$work/windows.log" 2>&1 &
    pids+=($!)
}

check_switches_by_new_windows() {
    show vhk-other
    expect "a window no profile names" "Profile 1"
    show vhk-editor
    expect "the window whose app_id Edit names" Edit
    show vhk-game
    expect "the window whose desktop file Game names" Game
    show vhk-other
    expect "back from the named windows" "Profile 1"

    "$app/vhidkey" --profile Game >/dev/null || fail "--profile Game failed"
    show vhk-editor
    expect "the Edit window after a choice by hand" Edit
    show vhk-other
    expect "another window after a choice by hand" Game
    "$app/vhidkey" --profile "Profile 1" >/dev/null || fail "--profile \"Profile 1\" failed"

    check_held_key_switch "show vhk-editor"
}

end_switch_test() {
    kill -TERM "$app_pid"
    wait "$app_pid"
    if ((failures)); then
        echo "$failures failure(s)"
        keep_logs=1
        exit 1
    fi
    echo "all window profile checks passed"
}
