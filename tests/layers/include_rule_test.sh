#!/usr/bin/env bash
# The layers' include rule, as the compiler applies it: a one-line source in a layer's folder,
# compiled with that layer's include directories, includes a header. Allowed headers compile;
# any other is not found.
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
exit $((failures > 0))
