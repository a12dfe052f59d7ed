#!/usr/bin/env bash
# The test command: installs what the tests need, lints every source (scripts/lint.sh: format and
# clang-tidy), checks that the macOS build generates and compiles in strict POSIX
# (scripts/check-darwin.sh), builds glider for Windows and twice for Linux (optimised, and a
# debug build under AddressSanitizer and UndefinedBehaviorSanitizer; each with both the X11 and
# the Wayland backend) and runs every test of each, the heavy ones included (end-to-end under
# each window manager and on Wayland, the build around another picture, the Debian package with
# lintian, the release made twice), with warnings as errors. Each stage's wall time is printed
# as it ends, and all of them in one line at the end.
#   scripts/test.sh                       everything
#   scripts/test.sh --long                the soak instead: ten minutes of gliding
#                                         (GLIDER_SOAK_SECONDS to change)
#   scripts/test.sh --repeat N [CTEST...] the end-to-end tests of the optimised build (Windows
#                                         and GNUstep programs included; not the package and
#                                         release tests), each up to N times until it fails,
#                                         as many at once as there are CPUs: the proof that a
#                                         fix holds under load; CTEST narrows them (-R, -L)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/test.sh [--long | --repeat N [CTEST_ARGUMENT...]]" >&2
  exit 2
}

mode=all
repeat_args=()
case "${1:-}" in
  "") ;;
  --long) mode=long ;;
  --repeat)
    [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage
    mode=repeat
    repeat_args=(--repeat "until-fail:$2" "${@:3}")
    ;;
  *) usage ;;
esac

# The CPUs this process may use: nproc honours the affinity mask (taskset -c 0,1 gives 2).
jobs=$(nproc)
started=$SECONDS
stage_name=""
stage_started=0
times=()

# Each stage's time when it ends; on the way out, all of them and how the run ended.
begin() {
  stage_name=$1
  stage_started=$SECONDS
  echo "== $stage_name"
}
end() {
  times+=("$stage_name $((SECONDS - stage_started)) s")
  echo "== $stage_name: $((SECONDS - stage_started)) s"
  stage_name=""
}
summary() {
  local status=$? line
  line=$(printf '%s, ' "${times[@]}")
  line=${line%, }
  if [[ $status -eq 0 ]]; then
    echo "test.sh: green in $((SECONDS - started)) s on $jobs CPUs (${line:-no stage})"
  else
    echo "test.sh: RED in ${stage_name:-setup} after $((SECONDS - started)) s on $jobs CPUs" \
      "(${line:-no stage finished})"
  fi
}
trap summary EXIT

begin "setup"
scripts/install-deps.sh --test
end

# Format and static analysis first: a finding fails the run before the long builds.
if [[ $mode == all ]]; then
  begin "lint"
  scripts/lint.sh
  end
  # The macOS build, which no machine here can make: CMake generates it, and what it compiles
  # is strict POSIX.
  begin "darwin configure"
  scripts/check-darwin.sh
  end
fi

# build NAME CMAKE_ARGUMENT...: configures and builds build/NAME, warnings as errors.
build() {
  local name=$1
  shift
  begin "$name build"
  cmake -S . -B "build/$name" -DBUILD_TESTING=ON -DGLIDER_WERROR=ON "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  end
}
# run_tests NAME CTEST_ARGUMENT...
run_tests() {
  local name=$1
  shift
  begin "$name tests"
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" "$@"
  end
}

linux=(-DGLIDER_HEAVY_TESTS=ON -DGLIDER_X11=ON -DGLIDER_WAYLAND=ON -DGLIDER_COCOA=ON)
release=(-DCMAKE_BUILD_TYPE=Release -DGLIDER_SANITIZE=OFF)

if [[ $mode == long ]]; then
  build release "${linux[@]}" "${release[@]}" -DGLIDER_WIN32_EXE=
  run_tests release -L soak --verbose
  exit 0
fi

# The Windows program, cross-built: its unit tests run under Wine, and its end-to-end tests in
# the optimised build's run, which drives it the same way as the X11 program.
build win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
if [[ $mode == all ]]; then
  run_tests win32
fi
build release "${linux[@]}" "${release[@]}" -DGLIDER_WIN32_EXE="$PWD/build/win32/glider.exe"
if [[ $mode == repeat ]]; then
  run_tests release -L heavy -LE "soak|package|release" "${repeat_args[@]}"
  exit 0
fi
run_tests release -LE soak
build asan "${linux[@]}" -DCMAKE_BUILD_TYPE=Debug -DGLIDER_SANITIZE=ON -DGLIDER_WIN32_EXE=
run_tests asan -LE soak
