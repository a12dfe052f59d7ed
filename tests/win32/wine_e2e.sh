#!/usr/bin/env bash
# The end-to-end tests that make sense for the Windows program, run under Wine: in the same
# private X servers as the X11 program's, with no window manager (one that keeps windows on the
# screen would make Wine report the clamped place as the real one), and with a Wine prefix and a
# wineserver of their own for the whole run. Wine keeps the screen size of the first display its
# server saw, so only the tests on the full-size screen run here; and its imaging component
# decodes the picture with other rounding than libjpeg-turbo (up to 25 levels apart in places), so
# the pixel-exact comparison with the X11 program's decode is left out.
#   wine_e2e.sh E2E_TESTS GLIDER_EXE PREFIX
set -euo pipefail
e2e_tests=$1
glider_exe=$2
export WINEPREFIX=$3 WINEDEBUG=-all
log="$WINEPREFIX.log"
mkdir -p "$WINEPREFIX"
# Without a display wineboot complains of what it cannot show, and says so in its status; the
# prefix is made all the same. Its server, which remembers that no desktop could be shown, is
# let go before the one the tests share starts. Wine's helpers keep standard output open: theirs
# goes to a file.
wineboot --init </dev/null >>"$log" 2>&1 || true
wineserver -w </dev/null >>"$log" 2>&1
[[ -d "$WINEPREFIX/drive_c/windows/system32" ]] || { cat "$log"; exit 1; }
wineserver -p </dev/null >>"$log" 2>&1
trap 'wineserver -k </dev/null >>"$log" 2>&1 || true' EXIT

GLIDER_E2E_WM=none GLIDER_E2E_COMMAND="wine $glider_exe" "$e2e_tests" \
  --gtest_filter='Desktop.Appears*:Desktop.Glides*:Desktop.DragFollows*:Desktop.Thrown*:Desktop.StillClick*:Desktop.DoubleClick*:Desktop.WindowManagersClose*'
