# Sourced by the benchmarks that run the program against the simulator, from the source tree:
# bench_sim_setup PREFIX TARGET... builds the targets, sets bin, makes a private work folder
# with its own simulator root, runtime and data folders (removed on exit with the processes in
# $pids) and runs every window offscreen unless QT_QPA_PLATFORM says otherwise.
bench_sim_setup() {
    local prefix=$1
    shift
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
    [ -f build/build.ninja ] ||
        cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build build -j "$(nproc)" --target "$@" >/dev/null
    bin=$PWD/build/bin
    work=$(mktemp -d "/tmp/$prefix.XXXXXX")
    pids=()
    trap bench_sim_cleanup EXIT
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    export VHID_ROOT=$work/root XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
    mkdir -p "$VHID_ROOT" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

bench_sim_cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
