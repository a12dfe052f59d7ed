#!/usr/bin/env bash
# The test command: installs what the tests need, builds glider twice (optimised, and a debug
# build under AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in both.
# With --long, it runs the soak instead: ten minutes of gliding (GLIDER_SOAK_SECONDS to change).
set -euo pipefail
cd "$(dirname "$0")/.."

selection=(-LE soak)
builds=(release asan)
if [[ "${1:-}" == "--long" ]]; then
  selection=(-L soak --verbose)
  builds=(release)
fi

scripts/install-deps.sh --test
jobs=$(nproc)

for build in "${builds[@]}"; do
  flags=(-DGLIDER_TESTS=ON -DGLIDER_X11=ON)
  if [[ $build == release ]]; then
    flags+=(-DCMAKE_BUILD_TYPE=Release -DGLIDER_SANITIZE=OFF)
  else
    flags+=(-DCMAKE_BUILD_TYPE=Debug -DGLIDER_SANITIZE=ON)
  fi
  echo "== $build build"
  cmake -S . -B "build/$build" "${flags[@]}" >/dev/null
  cmake --build "build/$build" -j "$jobs"
  echo "== $build tests"
  ctest --test-dir "build/$build" --output-on-failure -j "$jobs" "${selection[@]}"
done
