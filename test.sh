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
# The fuzz targets are built with clang whenever it is there, so that none
# of them stops compiling unnoticed; each then takes a short run from an
# empty corpus, which shows at once a target that crashes on its own.
if command -v clang++ >/dev/null; then
    fuzz=build-fuzz
    cmake -S . -B "$fuzz" -DKIREVO_FUZZ=ON -DKIREVO_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build "$fuzz" -j "$(nproc)" --target fuzz
    for target in "$fuzz"/*_fuzz; do
        "$target" -runs=500 -seed=1 -max_len=4096 >"$target.log" 2>&1 || {
            cat "$target.log" >&2
            echo "test.sh: $target failed its short run" >&2
            exit 1
        }
    done
fi

cd "$build"
ctest --output-on-failure -j "$(nproc)"
