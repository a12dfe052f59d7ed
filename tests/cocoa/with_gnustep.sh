#!/usr/bin/env bash
# Runs a test program that drives the Cocoa backend's GNUstep build, around GNUstep's ways:
# - GNUstep reads and writes its defaults under the user's home: a temporary one here
#   (HOME and GNUSTEP_USER_ROOT), never the user's;
# - it keeps its per-user state (the message ports' names, the launched applications) in its
#   temporary folder, which it takes from TEMP or TMP (never TMPDIR), else /tmp/GNUstepSecure<uid>
#   that every run of the user shares: a private one here, in the temporary home, so that two
#   runs at once never see each other's program or daemon;
# - it maps an application icon window of its own: its defaults say GSSuppressAppIcon, since
#   the program takes no arguments (and a bare one would open GNUstep's document machinery);
# - its programs start a daemon (gdnc) when none answers, and race it while it starts up: it is
#   started here first, and the tests begin once it has registered its name. Once the tests are
#   done it is stopped, and so is every process still running whose environment names this
#   temporary home, which only what the tests started can have, by its PID;
# - the daemon logs to syslog and closes its standard error unless verbose: verbose here, to its
#   log in the temporary home, which a failed run shows (a client it dropped, a lost connection),
#   as it shows a daemon that ended before the tests did.
#   with_gnustep.sh COMMAND [ARGUMENT...]
set -uo pipefail
home=$(mktemp -d /tmp/glider-gnustep-XXXXXX)
root=$home/GNUstep
temp=$home/tmp
mkdir -p "$root/Defaults"
# GNUstep uses a temporary folder as it is only when the user alone may enter it.
mkdir -m 700 "$temp"
printf '{\n  GSSuppressAppIcon = YES;\n}\n' >"$root/Defaults/NSGlobalDomain.plist"
# What the daemon and the command run with. Not exported: this script's own helpers (tr, grep,
# sleep) must not have it.
gnustep=(env HOME="$home" GNUSTEP_USER_ROOT="$root" TEMP="$temp" TMP="$temp")

# The PIDs of the processes whose environment names the temporary home: only what this script
# started with it has it.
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

# gdnc's name, as GNUstep's name server files it: the name in base64.
gdnc_name=$temp/NSMessagePort/names/$(printf GDNCServer | base64)
"${gnustep[@]}" gdnc --no-fork --verbose -GSLogSyslog NO </dev/null >"$home/gdnc.log" 2>&1 &
gdnc_pid=$!
# A limit for a loaded machine, not a measurement.
started=$(date +%s%N)
deadline=$((SECONDS + 60))
while [[ ! -s $gdnc_name ]] && kill -0 "$gdnc_pid" 2>/dev/null && ((SECONDS < deadline)); do
  sleep 0.05
done
if [[ ! -s $gdnc_name ]]; then
  echo "with_gnustep.sh: gdnc did not register its name:" >&2
  cat "$home/gdnc.log" >&2
  status=1
else
  echo "with_gnustep.sh: gdnc ready in $((($(date +%s%N) - started) / 1000000)) ms" >&2
  "${gnustep[@]}" "$@"
  status=$?
  if ! kill -0 "$gdnc_pid" 2>/dev/null || ((status != 0)); then
    kill -0 "$gdnc_pid" 2>/dev/null || echo "with_gnustep.sh: gdnc ended before the tests did" >&2
    echo "with_gnustep.sh: the end of gdnc's log:" >&2
    tail -n 40 "$home/gdnc.log" | cut -c 1-240 >&2
  fi
fi

kill "$gdnc_pid" 2>/dev/null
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
wait "$gdnc_pid" 2>/dev/null
rm -rf "$home"
exit "$status"
