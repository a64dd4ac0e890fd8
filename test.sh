#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, an AddressSanitizer + UBSan build,
# and a ThreadSanitizer build of the code without widgets that runs the threaded tests.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
ctest_args=(--output-on-failure -j "$jobs" --timeout 600)

echo "== normal build"
scripts/setup.sh build
ctest --test-dir build "${ctest_args[@]}"

echo "== real-kernel tests in a qemu guest (HID backend, driver daemons, device console tool)"
tests/guest/run-guest-tests.sh build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVHK_SANITIZER=address
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan "${ctest_args[@]}"

echo "== ThreadSanitizer build (threaded tests)"
scripts/setup.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DVHK_SANITIZER=thread -DVHK_BUILD_UI=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan -L threaded "${ctest_args[@]}" --no-tests=ignore
