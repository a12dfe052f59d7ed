#!/usr/bin/env bash
# The layers' include rule, as the compiler applies it: a one-line source in a layer's folder,
# compiled with that layer's include directories, includes a header. Allowed headers compile;
# any other is not found. Then what the compiler cannot refuse, checked in the sources.
#   include_rule_test.sh CXX SOURCE_DIR INCLUDES_DIR "TARGET FOLDER HEADER yes|no"...
# INCLUDES_DIR/TARGET.includes lists the target's include directories, one a line.
set -uo pipefail
cxx=$1
src=$2/src
includes_dir=$3
shift 3
work=$(mktemp -d /tmp/glider-include-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
for case in "$@"; do
  read -r target folder header allowed <<<"$case"
  flags=(-std=c++20 -fsyntax-only -iquote "$src/$folder")
  while IFS= read -r dir; do
    [[ -n $dir ]] && flags+=(-I "$dir")
  done <"$includes_dir/$target.includes"
  echo "#include \"$header\"" >"$work/probe.cpp"
  if (cd "$work" && "$cxx" "${flags[@]}" probe.cpp) >"$work/out" 2>&1; then
    result=yes
  elif grep -q "$header: No such file or directory" "$work/out"; then
    result=no
  else
    result="an error of another kind"
  fi
  if [[ $result == "$allowed" ]]; then
    verb=$([[ $allowed == yes ]] && echo includes || echo "cannot include")
    echo "ok: $target ($folder/) $verb $header"
  else
    echo "FAIL: $target ($folder/) including $header: expected $allowed, got $result"
    sed 's/^/    /' "$work/out" | head -5
    failures=$((failures + 1))
  fi
done
# What include directories cannot stop, read from the sources themselves: a quoted path that
# climbs out of its folder, and the logic including any system header but the C++ library's
# (those have neither a folder nor an extension: <cstdint>, not <X11/Xlib.h> or <windows.h>).
while IFS= read -r line; do
  echo "FAIL: an include climbs out of its folder: $line"
  failures=$((failures + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*\.\./' "$src")
while IFS= read -r line; do
  echo "FAIL: the logic includes a system header: $line"
  failures=$((failures + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*[./][^>]*>' "$src/window")
exit $((failures > 0))
