#!/usr/bin/env bash
# The run command: installs what glider needs to build, builds it and starts it on $DISPLAY.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target glider
exec build/run/glider
