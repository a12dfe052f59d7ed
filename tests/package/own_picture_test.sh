#!/usr/bin/env bash
# The build around another picture: a good one gives a program whose window takes its size, and
# whose quick tests pass; one the program cannot show fails the build with one clear message.
#   own_picture_test.sh SOURCE_DIR MAKE_TEST_PICTURES
set -euo pipefail
source_dir=$1
make_pictures=$2
work=$(mktemp -d /tmp/glider-picture-test-XXXXXX)
xvfb=""
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$make_pictures" "$work"

build() {  # build PICTURE DIR [TESTING]: configures and builds the program around PICTURE
  cmake -S "$source_dir" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING="${3:-OFF}" \
    -DGLIDER_PICTURE="$1" >/dev/null
  if [[ "${3:-OFF}" == ON ]]; then
    cmake --build "$2" -j "$(nproc)"
  else
    cmake --build "$2" -j "$(nproc)" --target glider
  fi
}

for bad in progressive cmyk; do
  if build "$work/$bad.jpg" "$work/build-$bad" >"$work/$bad.log" 2>&1; then
    echo "FAIL: the build took the $bad picture"
    exit 1
  fi
  grep -q "glider: $work/$bad.jpg cannot be the picture: picture: " "$work/$bad.log" || {
    echo "FAIL: no clear message for the $bad picture:"
    cat "$work/$bad.log"
    exit 1
  }
  echo "ok: the $bad picture is refused: $(grep -o 'cannot be the picture: .*' "$work/$bad.log")"
done

build "$work/good.jpg" "$work/build-good" ON >"$work/good.log" 2>&1 || {
  cat "$work/good.log"
  exit 1
}
# Nothing of the quick suite may hold on to the shipped picture's bytes.
if ! ctest --test-dir "$work/build-good" -LE heavy -j "$(nproc)" --output-on-failure \
  >"$work/quick.log" 2>&1; then
  cat "$work/quick.log"
  echo "FAIL: the quick tests of the build around a 320 x 200 picture"
  exit 1
fi
echo "ok: around a 320 x 200 picture, $(grep 'tests passed' "$work/quick.log")"
exec 3< <(Xvfb -displayfd 1 -screen 0 800x600x24 -nolisten tcp -noreset 2>/dev/null)
xvfb=$!
read -r -t 10 number <&3
# Up once it answers (-noreset: the probe's leaving must not reset it).
for _ in $(seq 1 500); do
  DISPLAY=":$number" xwininfo -root >/dev/null 2>&1 && break
  sleep 0.02
done
DISPLAY=":$number" "$work/build-good/glider" &
glider=$!
size=""
for _ in $(seq 1 500); do
  # The window exists, at its design-time size, before Load has sized it and it is shown.
  size=$(DISPLAY=":$number" xwininfo -name Form1 2>/dev/null |
    awk '/Width:/ {w=$2} /Height:/ {h=$2} /Map State: IsViewable/ {shown=1}
         END {if (w && shown) print w "x" h}' || true)
  [[ -n "$size" ]] && break
  sleep 0.02
done
kill "$glider"
wait "$glider" || true
if [[ "$size" != "320x200" ]]; then
  echo "FAIL: the window of the program built around a 320 x 200 picture is '$size'"
  exit 1
fi
echo "ok: built around a 320 x 200 picture, the window is $size"
