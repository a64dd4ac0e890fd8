#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds one build tree. Usage: scripts/setup.sh <build-dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

# fonts-noto-cjk: the Chinese translation is drawn with it (windows and screenshots).
PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libpugixml-dev libudev-dev fonts-noto-cjk
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-format)

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
