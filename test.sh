#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test on Qt's offscreen platform; no display is needed.
set -euo pipefail
cd "$(dirname "$0")"

deps/install.sh build run test video

build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKIREVO_SANITIZE=ON -DKIREVO_TESTS=ON -DKIREVO_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
