#!/usr/bin/env bash
# The bench: glider against the reference in turns, in a private Xvfb under openbox, then glider
# natively on a private headless sway as many times. Installs what it needs, builds optimised,
# measures, and writes bench/out/table.md and the plot bench/out/tick-intervals.png.
# `bench/run.sh [PAIRS] [SECONDS]`, 5 pairs of 60 s by default.
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-5}
seconds=${2:-60}

scripts/install-deps.sh --test --also gnuplot-nox

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DGLIDER_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target glider reference glider_bench wayland_bench
out=bench/out
mkdir -p "$out"
{
  echo "Command: bench/run.sh $pairs $seconds, on $(nproc) cores, $(date -u +%Y-%m-%d)"
  echo
  build/bench/bench/glider_bench build/bench/glider build/bench/bench/reference \
    assets/picture.jpg "$pairs" "$seconds" "$out"
  echo
  build/bench/bench/wayland_bench "$pairs" "$seconds"
} | tee "$out/table.md"
gnuplot -e "out='$out'" bench/tick-intervals.gp
echo "wrote $out/table.md and $out/tick-intervals.png"
