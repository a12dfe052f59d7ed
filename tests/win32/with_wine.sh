#!/usr/bin/env bash
# Runs a test program that drives Windows programs under Wine, with a Wine prefix and a wineserver
# of its own for the whole run (the program starts its own private X servers). Without a display
# wineboot complains of what it cannot show, and says so in its status; the prefix is made all
# the same. Its server, which remembers that no desktop could be shown, is let go before the one
# the tests share starts. Wine's helpers keep standard output open: theirs goes to a file. Of
# Wine's own messages only its errors are let through (none in a run that goes well): a program's
# standard error, and so a failing test's message, then says what Wine could not do.
# GLIDER_E2E_WINE tells the tests that they run under Wine, in this prefix.
# A Wine process maps a page of its own at a fixed address (0x7ffe0000) as it starts. Its loader
# stands at a fixed address too, and the kernel begins the loader's heap at a random place up to
# a gigabyte past it: where the heap covers that page the process ends at once, with status 1
# ("failed to map the shared user data"): here once in about 6,000 starts, and never in 30,000
# with the address space laid out the same at every start, the heap right after the loader. So
# Wine and the tests run that way, where the system lets them. A Wine server left by a run that
# was killed goes first: the wait for the server below would never end.
#   with_wine.sh PREFIX COMMAND [ARGUMENT...]
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all,err+all GLIDER_E2E_WINE=1
shift
log="$WINEPREFIX.log"
mkdir -p "$WINEPREFIX"
wineserver -k </dev/null >>"$log" 2>&1 || true
fixed=(setarch "$(uname -m)" --addr-no-randomize)
if ! "${fixed[@]}" true 2>/dev/null; then
  echo "with_wine.sh: the address space cannot be laid out the same here; a Wine start may fail" >&2
  fixed=()
fi
"${fixed[@]}" wineboot --init </dev/null >>"$log" 2>&1 || true
wineserver -w </dev/null >>"$log" 2>&1
[[ -d "$WINEPREFIX/drive_c/windows/system32" ]] || { cat "$log"; exit 1; }
wineserver -p </dev/null >>"$log" 2>&1
trap 'wineserver -k </dev/null >>"$log" 2>&1 || true' EXIT
"${fixed[@]}" "$@"
