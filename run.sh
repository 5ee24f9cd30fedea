#!/usr/bin/env bash
# Builds the simulator and starts it on the bundled demo route.
set -euo pipefail
cd "$(dirname "$0")"

deps/install.sh build run

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKIREVO_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

# Until a settings file is in force, the demo's settings are put there: its
# fare and announcement folders and a sound on every event. The tool writes
# the paths of this checkout, so the file works from build/.
if [ ! -e build/KirevoVoz4.in4 ]; then
  build/kirevo-in4 make demo/KirevoVoz4.in4.txt build/KirevoVoz4.in4
fi

# The demo folder is the working folder, so that the empty fare folder of
# a first run finds the demo route there.
cd demo
exec ../build/KirevoVoz4 "$@"
