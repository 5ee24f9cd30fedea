#!/usr/bin/env bash
# Builds the simulator and starts it on the bundled demo route.
set -euo pipefail
cd "$(dirname "$0")"

deps/install.sh build run

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKIREVO_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

# The demo folder is the working folder, so that the empty fare folder of
# a first run finds the demo route there.
cd demo
exec ../build/KirevoVoz4 "$@"
