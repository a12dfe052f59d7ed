#!/usr/bin/env bash
# Fuzzes the built-in picture's path (record reader and JPEG decoder) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer: `scripts/fuzz.sh [SECONDS]`, 600 by default.
# New inputs that reach new code are merged into fuzz/corpus, which the test command replays.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

scripts/install-deps.sh --also clang-14 libclang-rt-14-dev

# The fuzz target is a target of the build like any other (GLIDER_FUZZ), built with clang.
out=build/fuzz
cmake -S . -B "$out" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DGLIDER_SANITIZE=ON -DGLIDER_FUZZ=ON \
  >/dev/null
cmake --build "$out" -j "$(nproc)" --target picture_fuzzer
mkdir -p "$out/found"
"$out/fuzz/picture_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 "$out/found" fuzz/corpus
"$out/fuzz/picture_fuzzer" -merge=1 fuzz/corpus "$out/found"
