#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds one build tree (only the target VHK_TARGET names, when set).
# Usage: scripts/setup.sh <build-dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/packages.sh
install_packages "${VHK_PACKAGES[@]}"
install_packages --no-install-recommends "${VHK_DESKTOP_PACKAGES[@]}"

build_dir=${1:-build}
shift || true
# Paths below the source tree are hashed relative to it, and the build folder is left out of
# the hash of debug builds, so another checkout or build tree hits the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" ${VHK_TARGET:+--target "$VHK_TARGET"}
