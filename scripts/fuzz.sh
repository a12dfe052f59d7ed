#!/usr/bin/env bash
# Fuzzes the built-in picture's path (record reader and JPEG decoder) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer: `scripts/fuzz.sh [SECONDS]`, 600 by default.
# New inputs that reach new code are merged into fuzz/corpus, which the test command replays.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

scripts/install-deps.sh --also clang-14 libclang-rt-14-dev

out=build/fuzz
mkdir -p "$out/found"
clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Isrc fuzz/picture_fuzzer.cpp src/platform/asset_record.cpp src/platform/jpeg_decoder.cpp \
  -ljpeg -o "$out/picture_fuzzer"
"$out/picture_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  "$out/found" fuzz/corpus
"$out/picture_fuzzer" -merge=1 fuzz/corpus "$out/found"
