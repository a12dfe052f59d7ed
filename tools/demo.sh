#!/usr/bin/env bash
# Makes docs/demo.gif, the picture of glider the README shows: glider in a private Xvfb under
# openbox on a plain desktop, recorded while it glides, is dragged, thrown and glides on.
# Installs what it needs (ffmpeg, xdotool) and builds glider first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --also ffmpeg xdotool xvfb openbox x11-xserver-utils x11-utils
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target glider

work=$(mktemp -d /tmp/glider-demo-XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x640x24 -nolisten tcp -noreset 2>/dev/null)
pids+=($!)
read -r -t 10 number <&3
export DISPLAY=":$number"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
xsetroot -solid '#3b6e8f'

build/run/glider &
pids+=($!)
for _ in $(seq 1 200); do xdotool search --name '^Form1$' >/dev/null 2>&1 && break; sleep 0.05; done
ffmpeg -loglevel error -f x11grab -framerate 25 -video_size 1024x640 -i "$DISPLAY" -t 8 \
  "$work/demo.mkv" &
recorder=$!
pids+=("$recorder")
sleep 2.5
# Grab it by the middle, drag it up and to the left, let go: it glides on that way.
eval "$(xdotool search --name '^Form1$' getwindowgeometry --shell | head -n 4)"
xdotool mousemove $((X + 380)) $((Y + 280)) mousedown 1
for step in $(seq 1 25); do
  xdotool mousemove $((X + 380 - step * 6)) $((Y + 280 - step * 3))
  sleep 0.02
done
sleep 0.3
xdotool mouseup 1
wait "$recorder"
ffmpeg -loglevel error -y -i "$work/demo.mkv" \
  -vf "fps=10,scale=400:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=64[p];[b][p]paletteuse=dither=bayer" \
  docs/demo.gif
ls -l docs/demo.gif
