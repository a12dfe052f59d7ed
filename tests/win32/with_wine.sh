#!/usr/bin/env bash
# Runs a test program that drives Windows programs under Wine, with a Wine prefix and a wineserver
# of its own for the whole run (the program starts its own private X servers). Without a display
# wineboot complains of what it cannot show, and says so in its status; the prefix is made all
# the same. Its server, which remembers that no desktop could be shown, is let go before the one
# the tests share starts. Wine's helpers keep standard output open: theirs goes to a file. Of
# Wine's own messages only its errors are let through (none in a run that goes well): a program's
# standard error, and so a failing test's message, then says what Wine could not do.
# GLIDER_E2E_WINE tells the tests that they run under Wine, in this prefix.
#   with_wine.sh PREFIX COMMAND [ARGUMENT...]
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all,err+all GLIDER_E2E_WINE=1
shift
log="$WINEPREFIX.log"
mkdir -p "$WINEPREFIX"
wineboot --init </dev/null >>"$log" 2>&1 || true
wineserver -w </dev/null >>"$log" 2>&1
[[ -d "$WINEPREFIX/drive_c/windows/system32" ]] || { cat "$log"; exit 1; }
wineserver -p </dev/null >>"$log" 2>&1
trap 'wineserver -k </dev/null >>"$log" 2>&1 || true' EXIT
"$@"
