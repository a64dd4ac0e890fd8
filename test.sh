#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, the real-kernel guest, the Debian
# package installed on a stock Debian 12 guest, an AddressSanitizer + UBSan build with
# LeakSanitizer on, a ThreadSanitizer build of the code without widgets that runs the threaded
# tests, the fuzz targets (corpus replay and a short run each) and a one-minute soak.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
ctest_args=(--output-on-failure -j "$jobs" --timeout 600)

echo "== normal build"
scripts/setup.sh build
ctest --test-dir build "${ctest_args[@]}"

echo "== real-kernel tests in a qemu guest (HID backend, driver daemons, device console tool)"
tests/guest/run-guest-tests.sh build

echo "== Debian package (lintian, the services' exposure)"
scripts/package.sh build

echo "== the package installed on a stock Debian 12 with systemd, in a qemu guest"
tests/guest/run-install-test.sh build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build, LeakSanitizer on"
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVHK_SANITIZER=address
# tests/lsan.supp names only leaks inside third-party libraries.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan "${ctest_args[@]}"

echo "== ThreadSanitizer build (threaded tests)"
VHK_TARGET=vhk_threaded_tests \
    scripts/setup.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DVHK_SANITIZER=thread -DVHK_BUILD_UI=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan -L threaded "${ctest_args[@]}" --no-tests=ignore

echo "== Fuzz targets: corpus replay and 20 s of fuzzing each"
scripts/fuzz.sh 20

echo "== Soak run, 1 minute"
scripts/soak.sh 1
