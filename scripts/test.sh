#!/usr/bin/env bash
# The test command: installs what the tests need, lints every source (scripts/lint.sh: format and
# clang-tidy), builds glider for Windows and twice for Linux (optimised, and a debug build under
# AddressSanitizer and UndefinedBehaviorSanitizer; each with both the X11 and the Wayland
# backend) and runs every test of each, the heavy ones included
# (end-to-end under each window manager and on Wayland, the build around another picture, the
# Debian package with lintian), with warnings as errors.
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

# Format and static analysis first: a finding fails the run before the long builds.
scripts/lint.sh

# The Windows program, cross-built: its unit tests run under Wine, and its end-to-end tests in
# the optimised build's run, which drives it the same way as the X11 program.
win32_exe=""
if [[ ${#builds[@]} -gt 1 ]]; then
  echo "== win32 build"
  cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DGLIDER_WERROR=ON >/dev/null
  cmake --build build/win32 -j "$jobs"
  echo "== win32 tests"
  ctest --test-dir build/win32 --output-on-failure -j "$jobs"
  win32_exe=$PWD/build/win32/glider.exe
fi

for build in "${builds[@]}"; do
  flags=(-DBUILD_TESTING=ON -DGLIDER_HEAVY_TESTS=ON -DGLIDER_WERROR=ON -DGLIDER_X11=ON
         -DGLIDER_WAYLAND=ON -DGLIDER_COCOA=ON)
  if [[ $build == release ]]; then
    flags+=(-DCMAKE_BUILD_TYPE=Release -DGLIDER_SANITIZE=OFF -DGLIDER_WIN32_EXE="$win32_exe")
  else
    flags+=(-DCMAKE_BUILD_TYPE=Debug -DGLIDER_SANITIZE=ON -DGLIDER_WIN32_EXE=)
  fi
  echo "== $build build"
  cmake -S . -B "build/$build" "${flags[@]}" >/dev/null
  cmake --build "build/$build" -j "$jobs"
  echo "== $build tests"
  ctest --test-dir "build/$build" --output-on-failure -j "$jobs" "${selection[@]}"
done
