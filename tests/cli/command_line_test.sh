#!/usr/bin/env bash
# The program's command line, run for real with no window system in reach (DISPLAY and
# WAYLAND_DISPLAY unset, an empty runtime directory, so no default socket of the user's either):
# --help and --version answer with status 0, anything else is refused by name with status 2, and
# so none of them can have tried to open a display, which fails with 1.
# The help's usage lines are the man page's SYNOPSIS, and each option of its OPTIONS is in the help.
#   command_line_test.sh GLIDER MANPAGE
set -uo pipefail
glider=$1
manpage=$2
work=$(mktemp -d /tmp/glider-cli-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

run() {  # run ARGS...: sets status, out, err
  env -u DISPLAY -u WAYLAND_DISPLAY -u GLIDER_BACKEND XDG_RUNTIME_DIR="$work/runtime" \
    "$glider" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# The man page's words with the roff taken out: "\-" is "-", font requests go.
roff_text() { sed -e 's/\\-/-/g' -e 's/^\.[BI]R\? //' -e '/^\./d'; }
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH/p' "$manpage" | roff_text)
options=$(sed -n '/^\.SH OPTIONS/,/^\.SH/p' "$manpage" | grep -A1 '^\.TP' | grep '^\.B' | roff_text)
header_version=$(sed -n 's/^\.TH .*"glider \([^"]*\)".*/\1/p' "$manpage")

run --version
[[ $status -eq 0 && $out == "glider 1.01" && -z $err ]] ||
  fail "--version: status $status, out '$out', err '$err'"
[[ $out == "glider $header_version" ]] ||
  fail "--version says '$out', the man page 'glider $header_version'"

run --help
[[ $status -eq 0 && -z $err ]] || fail "--help: status $status, err '$err'"
usage=$(sed -e '/^$/,$d' -e 's/^Usage: //' -e 's/^       //' <<<"$out")
[[ -n $synopsis && $usage == "$synopsis" ]] ||
  fail "--help's usage is not the man page's synopsis:"$'\n'"$usage"$'\n'"--- man page:" \
    $'\n'"$synopsis"
[[ -n $options ]] || fail "the man page lists no options"
for option in $options; do
  grep -q -- "^  $option " <<<"$out" || fail "--help does not list $option"
done

for wrong in --bogus -h picture.jpg --help=x; do
  run "$wrong"
  [[ $status -eq 2 && -z $out && $err == "glider: "*"'$wrong'"* && $(wc -l <"$work/err") -eq 1 ]] ||
    fail "$wrong: status $status, out '$out', err '$err'"
done

# An answer that cannot be written is an error, said on one line.
if [[ -w /dev/full ]]; then
  for option in --help --version; do
    env -u DISPLAY -u WAYLAND_DISPLAY "$glider" "$option" >/dev/full 2>"$work/err"
    status=$?
    [[ $status -eq 1 && $(cat "$work/err") == "glider: "* && $(wc -l <"$work/err") -eq 1 ]] ||
      fail "$option to a full disk: status $status, err '$(cat "$work/err")'"
  done
fi

# Without arguments it goes for the display, and fails without one: what the statuses above
# are told apart from.
run
[[ $status -eq 1 && $err == "glider: "* ]] ||
  fail "no arguments and no display: status $status, err '$err'"

[[ $failures -eq 0 ]] && echo "ok: --help, --version and wrong arguments answered without a display"
exit $((failures > 0))
