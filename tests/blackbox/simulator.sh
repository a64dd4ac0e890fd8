# Sourced by the black-box scripts: start_sim starts the simulator in $work/root, with a
# private runtime and data folder, and adds it to $pids.
start_sim() {
    export VHID_ROOT=$work/root XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
    mkdir -p "$VHID_ROOT" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    "$bin/vhidsim" --root "$VHID_ROOT" --config "$bin/config.xml" 2>"$work/sim.log" &
    pids+=($!)
    for _ in $(seq 200); do [ -S "$VHID_ROOT/control" ] && return; sleep 0.05; done
    echo "simulator did not start"
    exit 1
}
