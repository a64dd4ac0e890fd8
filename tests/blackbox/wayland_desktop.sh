# Sourced by the black-box scripts on a Wayland desktop: sway (headless, with waybar as its
# panel), KWin (--virtual) or GNOME Shell (--headless), each with a session bus of its own. Sway refuses to run as root
# and KWin's binary carries file capabilities, so a script started as root runs itself again
# as an unprivileged user made for the tests (vhkdesk), with everything in a private $work
# owned by that user.
#   run_as_desktop_user <work prefix> <tool>... -- "$@"   at the top: comes back only in the
#                                                         user's run
#   begin_wayland_test                                    $work, $pids, fail, until_true
#   start_sway / start_waybar / start_kwin / start_gnome_shell   the compositor and the panel
#   start_program <args...>                               the program; $app, $app_pid
# x11_desktop.sh gives fail, until_true and the clean-up.

desktop_user=vhkdesk

# run_as_desktop_user <work prefix> <tool>... -- <script arguments...>: the script again, under
# dbus-run-session, as $desktop_user when root (made when missing) or as the caller; exits
# with its status, removing the work folder unless the run kept it. A missing tool fails at
# once: a run that checks nothing must not pass.
run_as_desktop_user() {
    local prefix=$1 tool
    shift
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
        command -v "$1" >/dev/null || { echo "FAIL: $1 is not installed"; exit 1; }
        shift
    done
    shift
    [ -n "${VHK_DESKTOP_WORK:-}" ] && return 0
    for tool in dbus-run-session busctl setpriv; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
    done
    local as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        id "$desktop_user" >/dev/null 2>&1 ||
            useradd --system --no-create-home --shell /usr/sbin/nologin "$desktop_user" ||
            { echo "FAIL: cannot make the test user $desktop_user"; exit 1; }
        as_user=(setpriv --reuid="$desktop_user" --regid="$desktop_user" --clear-groups)
    fi
    local work
    work=$(mktemp -d "/tmp/$prefix.XXXXXX")
    [ ${#as_user[@]} -eq 0 ] || chown "$desktop_user:" "$work"
    local status=0
    "${as_user[@]}" env VHK_DESKTOP_WORK="$work" HOME="$work/home" \
        dbus-run-session -- bash "$0" "$@" || status=$?
    [ -e "$work/keep-logs" ] && echo "logs in $work" || rm -rf "$work"
    exit "$status"
}

# Like begin_desktop_test, in the folder the first run made; the user's own runtime, data and
# simulator folders under it.
begin_wayland_test() {
    work=$VHK_DESKTOP_WORK
    pids=()
    keep_logs=0
    failures=0
    trap wayland_cleanup EXIT
    mkdir -p "$HOME"
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP
    export QT_QPA_PLATFORM=wayland
}

wayland_cleanup() {
    cleanup
    ((keep_logs)) && touch "$work/keep-logs"
}

runtime_folder() {
    export XDG_RUNTIME_DIR=$work/run
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

start_sway() {
    runtime_folder
    cat >"$work/sway.conf" <<'CONF'
xwayland disable
output * resolution 1280x800 bg #1d2b3a solid_color
default_border none
CONF
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
    pids+=($!)
    until_true 30 sh -c 'ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1 &&
                         ls "$XDG_RUNTIME_DIR"/wayland-* >/dev/null 2>&1' ||
        { echo "sway did not start:"; cat "$work/sway.log"; exit 1; }
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
    WAYLAND_DISPLAY=$(basename "$(ls "$XDG_RUNTIME_DIR"/wayland-* | grep -v '\.lock$' | head -1)")
    export SWAYSOCK WAYLAND_DISPLAY
}

# waybar with a tray; it is the bus's StatusNotifierWatcher once its tray is up.
start_waybar() {
    cat >"$work/waybar.json" <<'CONF'
{ "layer": "top", "position": "top", "height": 30,
  "modules-left": ["sway/workspaces"], "modules-right": ["tray"],
  "tray": { "icon-size": 22, "spacing": 8 } }
CONF
    waybar -c "$work/waybar.json" >"$work/waybar.log" 2>&1 &
    pids+=($!)
    until_true 30 busctl --user status org.kde.StatusNotifierWatcher >/dev/null 2>&1 ||
        { echo "waybar's tray did not register a watcher:"; cat "$work/waybar.log"; exit 1; }
}

# KWin with a virtual output; a copy of its binary, since the file capabilities it carries
# fail in a container (a copy drops them). A new window takes the focus there.
start_kwin() {
    runtime_folder
    cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
    QT_QPA_PLATFORM=offscreen "$work/kwin_wayland" --virtual --no-lockscreen --socket wayland-vhk \
        --width 1280 --height 800 >"$work/kwin.log" 2>&1 &
    pids+=($!)
    until_true 60 sh -c '[ -S "$XDG_RUNTIME_DIR/wayland-vhk" ] &&
                         busctl --user status org.kde.KWin >/dev/null 2>&1' ||
        { echo "kwin_wayland did not start:"; tail -20 "$work/kwin.log"; exit 1; }
    export WAYLAND_DISPLAY=wayland-vhk
}

# GNOME Shell, headless, with a virtual monitor and no Xwayland. There is no system bus in a
# container: the Shell's calls to logind go to the session bus, where nothing answers them.
# Waits until its extensions interface answers (the Shell's UI has started).
start_gnome_shell() {
    runtime_folder
    DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS gnome-shell --headless --wayland --no-x11 \
        --virtual-monitor 1280x800 --wayland-display wayland-vhk >"$work/gnome-shell.log" 2>&1 &
    pids+=($!)
    until_true 60 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Extensions.ListExtensions >/dev/null 2>&1 ||
        { echo "gnome-shell did not start:"; tail -20 "$work/gnome-shell.log"; exit 1; }
    export WAYLAND_DISPLAY=wayland-vhk XDG_CURRENT_DESKTOP=GNOME
}

# has_view <criteria>: sway shows a window that matches, e.g. 'app_id="foot"' or 'pid=12'.
has_view() { swaymsg -q "[$1] nop" >/dev/null 2>&1; }
# focus <criteria>: the window that matches gets the focus.
focus() { swaymsg -q "[$1] focus" || fail "swaymsg could not focus [$1]"; }

# start_program <args...>: a copy of the program (its folder of its own: data files of the
# test's) against the simulator; waits until it runs.
start_program() {
    app=$work/app
    mkdir -p "$app"
    cp "$bin/vhidkey" "$bin/config.xml" "$app/"
    ln -sfn "$bin/uires" "$app/uires"
    [ -d "$bin/driver" ] && ln -sfn "$bin/driver" "$app/driver"
    "$app/vhidkey" "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    until_true 30 grep -q "vhidkey: running" "$work/app.log" ||
        { echo "the program did not start:"; cat "$work/app.log"; keep_logs=1; exit 1; }
}
