#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds one build tree. Usage: scripts/setup.sh <build-dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/packages.sh
install_packages "${VHK_PACKAGES[@]}"

build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
