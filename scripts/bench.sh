#!/usr/bin/env bash
# Builds the normal tree and runs every benchmark (speed goals are measured here, never in
# tests). Extra arguments go to each benchmark, e.g. --benchmark_filter=Save.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
# Nothing measured here may touch the user's settings.
XDG_CONFIG_HOME=$(mktemp -d /tmp/vhk-bench-config.XXXXXX)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
for bench in build/bench/*_bench; do
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
echo "== profile switch"
scripts/bench-profile.sh
