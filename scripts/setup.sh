#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds one build tree. Usage: scripts/setup.sh <build-dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/packages.sh
install_packages "${VHK_PACKAGES[@]}"

build_dir=${1:-build}
shift || true
# Paths below the source tree are hashed relative to it, so another checkout hits the cache.
export CCACHE_BASEDIR=$PWD
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
