#!/usr/bin/env bash
# Runs a test program that drives the Cocoa backend's GNUstep build, around GNUstep's ways:
# - GNUstep reads and writes its defaults under the user's home: a temporary one here
#   (HOME and GNUSTEP_USER_ROOT), never the user's;
# - it maps an application icon window of its own: its defaults say GSSuppressAppIcon, since
#   the program takes no arguments (and a bare one would open GNUstep's document machinery);
# - it starts a daemon (gdnc) that outlives the program: once the tests are done, every process
#   still running whose environment names this temporary home, which only what the tests
#   started can have, is stopped by its PID.
#   with_gnustep.sh COMMAND [ARGUMENT...]
set -uo pipefail
home=$(mktemp -d /tmp/glider-gnustep-XXXXXX)
root=$home/GNUstep
mkdir -p "$root/Defaults"
printf '{\n  GSSuppressAppIcon = YES;\n}\n' >"$root/Defaults/NSGlobalDomain.plist"

# The PIDs of the processes whose environment names the temporary home. This script's own does
# not: only the command's has it.
left_over() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "GNUSTEP_USER_ROOT=$root"; then
      echo "$pid"
    fi
  done
}

HOME=$home GNUSTEP_USER_ROOT=$root "$@"
status=$?
for pid in $(left_over); do
  kill "$pid" 2>/dev/null || true
done
for _ in $(seq 50); do
  [[ -z $(left_over) ]] && break
  sleep 0.1
done
for pid in $(left_over); do
  kill -KILL "$pid" 2>/dev/null || true
done
rm -rf "$home"
exit "$status"
