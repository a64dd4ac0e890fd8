# Sourced by the benchmark scripts that time a series of switches.
now_ns() { date +%s%N; }

summary() {  # summary <figures...>: median and max, in milliseconds
    local sorted
    sorted=$(printf '%s\n' "$@" | sort -n)
    echo "median $(echo "$sorted" | sed -n "$((($# + 1) / 2))p") ms, max $(echo "$sorted" | tail -1) ms"
}

# switch_times_in_log <log>: the program's own figures, request to the new list sent
switch_times_in_log() {
    sed -n 's/^profiles: switched to .*key list sent after \([0-9.]*\) ms$/\1/p' "$1"
}
